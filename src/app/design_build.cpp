/*
 * Turns a design and its decoded photos into a BuildRequest in stages. buildRequest fills in the
 * kind, the parameters and the cropped photos. applySettings adds the user's light and filament
 * settings. setExportTarget adds the folder and the names when the build is written to disk.
 * loadDesignPhotos supplies the uncropped photos that buildRequest crops, and PreviewPainter with
 * toQImage turn preview data into a picture Qt can show.
 */
#include "app/design_build.h"

#include "app/app_state.h"
#include "app/files.h"
#include "core/build/design_photos.h"
#include "core/kinds/figure.h"
#include "core/formats/file_names.h"
#include "core/kinds/fixture_parts.h"

namespace vt {

int photoSide(bool forExport)
{
    return forExport ? kExportSide : kEditSide;
}

BuildRequest buildRequest(DesignKind kind, const Json& params, const std::optional<Pixels>& photo,
                          const CropRect& crop, const std::optional<Pixels>& photo2, const CropRect& crop2)
{
    BuildRequest request;
    request.kind = kind;
    request.params = params;
    if (usesPhoto(kind)) {
        if (photo)
            request.pixels = photo->crop(crop);
        if (photo2)
            request.pixels2 = photo2->crop(crop2);
    }
    return request;
}

BuildRequest buildRequest(const Design& design, const std::optional<Pixels>& photo,
                          const std::optional<Pixels>& photo2)
{
    return buildRequest(design.kind, design.params, photo, design.crop, photo2, design.crop2);
}

void applySettings(BuildRequest& request, const AppState& state)
{
    request.lightPerMm = state.lightPerMm();
    request.filaments = state.filaments();
}

std::map<std::string, std::string> partFileNames(const Tr& tr)
{
    std::map<std::string, std::string> names;
    for (const std::string_view key : kFixturePartKeys)
        names.emplace(key, safeFileName(asciiName(tr("part_" + std::string(key))), key));
    return names;
}

void setExportTarget(BuildRequest& request, const std::string& dir, const std::string& designName, const Tr& tr)
{
    request.dir = dir;
    request.base = safeFileName(designName, "Vitrelle");
    request.title = designName;
    request.names = partFileNames(tr);
}

DesignPhotos loadDesignPhotos(Files& files, const Design& design, int side)
{
    DesignPhotos photos;
    if (!usesPhoto(design.kind))
        return photos;
    // Only the first failure is recorded: photo2's error is kept only when photo loaded fine. An
    // empty name returns before any load, so it never sets unreadable.
    auto load = [&](const std::string& image) -> std::optional<Pixels> {
        if (image.empty())
            return std::nullopt;
        const QString name = QString::fromStdString(image);
        LoadedPhoto loaded = files.loadPhoto(name, side);
        if (!loaded.pixels && !photos.unreadable)
            photos.unreadable = loaded.error;
        return std::move(loaded.pixels);
    };
    photos.photo = load(design.image);
    photos.photo2 = load(design.image2);
    return photos;
}

const RgbaImage& PreviewPainter::paint(const PreviewData& data, const RenderSettings& settings)
{
    // The renderer draws the model first and painter_ then composes the frame at the settings'
    // size. The returned picture belongs to painter_, so toQImage copies it when it must outlive
    // later frames.
    return painter_.paint(settings.width, settings.height, settings.lit, renderer_.render(previewOf(data), settings));
}

QImage toQImage(const RgbaImage& image)
{
    // The QImage only wraps the RGBA buffer, with 4 bytes per pixel per row (a 100-wide image has
    // 400-byte rows). copy() detaches it so the result outlives image.
    return QImage(reinterpret_cast<const uchar*>(image.pixels.data()), image.width, image.height, image.width * 4,
                  QImage::Format_ARGB32)
        .copy();
}

} // namespace vt
