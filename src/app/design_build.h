#pragma once
// The one path from a design to what the jobs build and write, shared by the
// editor and the command-line program: the request with its cropped photos,
// the file-safe names of the printed parts, the viewer's starting look, and
// the preview picture.
#include <QImage>
#include <QString>

#include <map>
#include <optional>
#include <string>

#include "core/build/build_job.h"
#include "core/build/design.h"
#include "core/photo/image_tools.h"
#include "core/params/json.h"
#include "core/render/raster.h"
#include "core/render/render.h"
#include "l10n/strings.h"

namespace vt {

class AppState;
class Files;

// The longest side photos are decoded at: kEditSide for editing and previews,
// kExportSide for an export.
int photoSide(bool forExport);

// The model part of a request: the kind, its parameter map, and each photo
// cropped by its rectangle (Pixels::crop). Lamps and fixtures are made without
// photos, so theirs are left out whatever is given.
BuildRequest buildRequest(DesignKind kind, const Json& params, const std::optional<Pixels>& photo,
                          const CropRect& crop, const std::optional<Pixels>& photo2, const CropRect& crop2);
// The same for a design and its photos decoded uncropped.
BuildRequest buildRequest(const Design& design, const std::optional<Pixels>& photo,
                          const std::optional<Pixels>& photo2);

// Gives `request` the settings every build of this user follows: the
// filament's light through 1 mm and the filaments of colour lithophanes.
void applySettings(BuildRequest& request, const AppState& state);

// The name of each fixture part key (kFixturePartKeys) in file names: its
// translation ("part_" + key) with accents taken off and made file-safe, the
// key itself when nothing usable is left.
std::map<std::string, std::string> partFileNames(const Tr& tr);

// Makes `request` an export into folder `dir`: the base file name is the
// design's name made file-safe ("Vitrelle" when nothing is left), the title
// (of a 3MF package) the name as it is, and the parts are named in tr's language.
void setExportTarget(BuildRequest& request, const std::string& dir, const std::string& designName, const Tr& tr);

// A saved design's photos, decoded uncropped at `side` through the files'
// cache. `unreadable` says which named photo could not be decoded first, and
// why ("path: reason"; that photo is then none); a photo the design does not
// name is none without failing. Lamps and fixtures load nothing.
struct DesignPhotos {
    std::optional<Pixels> photo, photo2;
    std::optional<QString> unreadable;
};
DesignPhotos loadDesignPhotos(Files& files, const Design& design, int side);

// Paints preview frames: the background of the look, then the model as
// `settings` show it. Keeps its scratch arrays and image between frames.
class PreviewPainter {
public:
    const RgbaImage& paint(const PreviewData& data, const RenderSettings& settings);

private:
    Renderer renderer_;
    FramePainter painter_;
};

// A copy of the picture as a Qt image (RGBA, 8 bits per channel).
QImage toQImage(const RgbaImage& image);

} // namespace vt
