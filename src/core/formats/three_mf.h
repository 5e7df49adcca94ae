#pragma once
// 3MF packages: one ZIP file holding every printed piece of a design as a
// named mesh object in millimetres, the pieces laid out side by side, with a
// title, the program's name and version, the creation date and a 256 × 256
// thumbnail. The package holds `[Content_Types].xml`, `_rels/.rels`,
// `3D/3dmodel.model` (the core 3MF namespace, deflated) and
// `Metadata/thumbnail.png` (stored as it is). A package that asks for full
// infill or holds parts on several filament slots also carries the slicers'
// own configuration parts, both read beside the model and ignored by any other
// reader: `Metadata/Slic3r_PE_model.config` (PrusaSlicer, and the slicers that
// read its files) and `Metadata/model_settings.config` (Bambu Studio,
// OrcaSlicer). Each names every object's parts as ranges of its triangles,
// with the filament slot (extruder) each part prints with.
//
// Each object is its mesh as built: the same vertices, shared by their
// triangles, and the same triangles, so it is the same closed, outward solid
// the STL file of that piece holds. Numbers are written by std::to_chars: the
// shortest text that reads back as the same float, never a decimal comma.
//
// The model's XML is made and deflated in segments, on as many threads as
// the options allow, and only its deflated form is kept until the package is
// written, so a mesh of millions of triangles never has its whole text in
// memory. The segments' cut points follow the meshes alone: the package is
// the same byte for byte whatever the number of threads.
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/mesh/mesh.h"
#include "core/render/raster.h"
#include "core/render/render.h"
#include "core/formats/staged_file.h"
#include "core/work/progress.h"

namespace vt {

inline constexpr char kThreeMfCoreNamespace[] = "http://schemas.microsoft.com/3dmanufacturing/core/2015/02";
inline constexpr int kThumbnailSize = 256;   // pixels, square
inline constexpr double kLayoutGap = 10;     // mm between pieces laid side by side
inline constexpr int kDefaultDeflateLevel = 1;

// A part of an object printed in one filament: the next `triangles`
// triangles of the object's mesh (parts follow each other in order), named
// (UTF-8) and put on the slicer's filament slot `extruder`, counted from 1.
struct ThreeMfPart {
    std::string name;
    std::size_t triangles = 0;
    int extruder = 1;
};

// One printed piece: its mesh (placed on the bed: centred on x and y, lowest
// point on z = 0), its name (UTF-8; escaped when written) and how many to
// print. Without parts the whole mesh is one part, named as the object, on
// slot 1; with them, their triangles add up to the mesh's (asserted).
struct ThreeMfObject {
    const Mesh* mesh = nullptr;
    std::string name;
    int copies = 1;
    std::vector<ThreeMfPart> parts{};
};

// One printed copy of an object, moved by (x, y) mm on the bed.
struct ThreeMfItem {
    std::size_t object = 0;
    double x = 0, y = 0;
};

// Every copy of every object, in order, laid side by side in rows (kLayoutGap
// apart) so that no two footprints overlap, the whole layout centred on the
// origin as a single piece is. A layout of one item leaves it where it is.
std::vector<ThreeMfItem> layOutOnBed(const std::vector<ThreeMfObject>& objects);

// What a package holds; `items` as layOutOnBed gives them, or any other.
struct ThreeMfPackage {
    std::string title;        // the design's name
    std::string application;  // the program and its version
    std::string creationDate; // YYYY-MM-DD
    std::vector<ThreeMfObject> objects;
    std::vector<ThreeMfItem> items;
    std::string thumbnailPng; // the PNG file; empty: no thumbnail
    // Ask the slicers to fill every object whole (100 %, a solid pattern)
    // whatever their own infill: light through a piece must follow its
    // thickness alone.
    bool solidInfill = false;
};

// Whether writeThreeMf adds the slicers' configuration parts: full infill is
// asked for or some object has parts.
bool hasSlicerConfig(const ThreeMfPackage& package);

// The texts of the slicers' configuration parts for `package`.
std::string prusaModelConfig(const ThreeMfPackage& package);
std::string bambuModelSettings(const ThreeMfPackage& package);

struct ThreeMfOptions {
    int deflateLevel = kDefaultDeflateLevel; // zlib's 1 (fastest) … 9 (smallest)
    int threads = 0;                         // threads making and deflating the XML; 0: one per core
    // Hears of the model's text as it is made and compressed; a stop asked
    // ends the writing with the temporary file removed, and writeThreeMf then
    // throws Cancelled.
    Progress progress{};
};

// The program's name and version, for the package's metadata.
std::string applicationName();
// Today's date (UTC), YYYY-MM-DD.
std::string todayDate();

// A thumbnail looks at the pieces as the viewer does (the lit view for
// lithophanes), a little smaller, so that nothing near the camera is cut off.
inline constexpr double kThumbnailZoom = 0.85;

// The items seen as `view` says, drawn by the viewer's renderer over its
// background, kThumbnailSize square.
RgbaImage drawThumbnail(const std::vector<ThreeMfObject>& objects, const std::vector<ThreeMfItem>& items,
                        const ViewDescription& view);

// Text as XML character data or attribute value: "&", "<", ">", '"' and "'"
// become entities; well-formed UTF-8 passes through; every character XML 1.0
// cannot carry (C0 controls but tab, LF and CR; U+FFFE, U+FFFF) and every byte
// that is not UTF-8 becomes U+FFFD.
std::string xmlEscaped(std::string_view text);

// Writes the package into `file` (opened here, finished, not committed), the
// same way writeStl does: nothing but the temporary file is ever written, and
// on failure it is removed. A mesh with a coordinate that is not a finite
// number is refused before anything is written. Returns the error's text.
[[nodiscard]] std::optional<std::string> writeThreeMf(const ThreeMfPackage& package, StagedFile& file,
                                                      const ThreeMfOptions& options = {});

// The same, committed to `path` once complete.
[[nodiscard]] std::optional<std::string> writeThreeMf(const ThreeMfPackage& package,
                                                      const std::filesystem::path& path,
                                                      const ThreeMfOptions& options = {});

} // namespace vt
