#pragma once
// The two background jobs: a preview returns compact copies of the mesh's
// buffers; an export writes one binary STL file per printed piece. Both pick
// the generator by the design's kind and derive the model's resolution from a
// cell budget. Requests and results are plain data: the photos share their
// immutable bytes, everything else is copied, so a job shares nothing mutable
// with the thread that sent it.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/build/design.h"
#include "core/kinds/colour_litho.h"
#include "core/photo/image_tools.h"
#include "core/params/json.h"
#include "core/mesh/mesh.h"
#include "core/photo/filament.h"
#include "core/photo/tone_model.h"
#include "core/render/render.h"
#include "core/work/progress.h"

namespace vt {

inline constexpr double kPreviewCells = 20000;
inline constexpr double kExportCells = 320000;
inline constexpr double kPreviewVoxels = 400000;
inline constexpr double kExportVoxels = 12000000;

// How the solids of an export are meshed: the full grid (exact counts), or
// compact, where plane parts take as few triangles as keep the solid closed
// and the relief follows the full grid within `tolerance` mm of thickness.
enum class MeshDetail { full, compact };

inline constexpr double kDefaultTolerance = 0.02; // mm
inline constexpr double kMinTolerance = 0.005;
inline constexpr double kMaxTolerance = 0.2;

// The file an export writes: one binary STL per printed piece, or one 3MF
// package holding every piece.
enum class FileFormat { stl, threeMf };

// The user's choices for exported files; the defaults write what every
// earlier version wrote.
struct FileOptions {
    MeshDetail mesh = MeshDetail::full;
    double tolerance = kDefaultTolerance; // mm, compact only; kMinTolerance … kMaxTolerance
    FileFormat format = FileFormat::stl;
};

struct BuildRequest {
    DesignKind kind = DesignKind::litho; // a value outside the enumeration fails the job
    Json params;                     // the design's parameter map; anything but an object fails
    std::optional<Pixels> pixels;    // the first photo, already cropped
    std::optional<Pixels> pixels2;   // the second photo, already cropped
    std::string dir;                 // export only: the folder the files go into
    std::string base;                // export only: the base file name
    std::map<std::string, std::string> names; // export only: part key -> display name (made file-safe again)
    std::string title;               // export only: the design's name as the user wrote it (a 3MF package's title)
    bool previewBudget = false;      // export only: build at the preview budget (quick drafts)
    FileOptions files;               // export only: mesh detail and file format
    double lightPerMm = kDefaultLightPerMm; // the filament's light through 1 mm (lithophanes' tone and light values)
    bool wedge = false;              // export only: the filament test strip instead of the design
    // Export only: where the job tells how far it got and hears a stop; none
    // when nobody watches. Shared with the thread that waits, never copied.
    std::shared_ptr<JobControl> control;
    std::vector<Filament> filaments; // a colour lithophane's filaments; empty (or without a white one) for the defaults
    bool colourCard = false;         // export only: the colour card of `filaments` instead of the design
};

struct PreviewData {
    std::vector<float> positions;        // x, y, z per vertex
    std::vector<std::int32_t> triangles; // three indices per triangle
    std::vector<float> light;            // one light value per vertex, -1 for none
    Bounds bounds{};
    // A colour lithophane's colours, one per triangle as 0xFFRRGGBB; empty
    // for every other design. Lit: the colour its cell lets through by the
    // stack model (ColourPlate::light, sRGB). Unlit: its filament's swatch.
    std::vector<std::uint32_t> litColors;
    std::vector<std::uint32_t> partColors;
};

// One printed piece. A 3MF export writes one package holding every piece:
// each part then names that one file.
struct ExportedPart {
    std::string path;  // full path of the written file
    std::string file;  // its name: base + suffix + ".stl", or base + ".3mf" for a package
    std::string part;  // the fixture part key, empty for a single-piece design
    int copies = 1;    // how many to print
    Bounds bounds{};   // as written, standing on the bed
    int slot = 0;      // a colour part's filament slot, counted from 1 in the filaments' order; 0 for none
};

// Why an export wrote nothing usable. The caller decides on this, never on the text.
enum class ExportFailure {
    none,           // every piece was written
    nothingToPrint, // no piece had a triangle; no file was made (the text is "empty")
    badRequest,     // the request names no kind, carries no parameter map or no folder
    failed,         // a generator or a file write failed; the text says why
    cancelled,      // a stop was asked; no file of this export is left (the text is "cancelled")
};

struct ExportResult {
    std::vector<ExportedPart> parts;
    std::uint64_t bytes = 0;          // of every file written together
    std::optional<std::string> error; // the text shown in parentheses after "export_failed"; none on success
    ExportFailure failure = ExportFailure::none;
    FileFormat format = FileFormat::stl;

    Bounds bounds() const { return parts.empty() ? Bounds{} : parts.front().bounds; }
    // The full paths of the files written, each once, in the parts' order:
    // one per part for STL, the one package for 3MF.
    std::vector<std::string> files() const;
};

// "stl" or "3mf": the format's name on the command line, in reports and as the file extension.
const char* fileFormatName(FileFormat format);
std::optional<FileFormat> fileFormatFromName(std::string_view name);

// The 2 × 2 light grey image that stands in for a missing photo.
const Pixels& blank();

// Cell edge (mm) of a figure for the preview or the export cell budget; aspect is the photo's w / h.
double figureCell(const struct FigureParams& p, double aspect, bool preview);

// Voxel edge (mm) of a monument for the preview or the export voxel budget.
double monumentCell(const struct MonumentParams& p, const Pixels& pixels, const std::optional<Pixels>& pixels2,
                    bool preview);

// Builds the kind's model at the preview or the export budget; `lightPerMm`
// is the filament's light through 1 mm. A colour lithophane is every
// filament's solid of buildFilamentMeshes (default filaments) in one mesh. Throws std::invalid_argument for a
// value outside the enumeration. `files.mesh` compact meshes the relief
// sheets of lithophanes and figures within `files.tolerance` (clamped to its
// range), keeps a lamp's grid lines only where needed to stay within that
// tolerance, and merges a monument's coplanar voxel faces (the same solid
// exactly); the other kinds keep their meshes. `progress` follows the builders
// that take long (monuments' voxels, compact sheets).
Mesh buildMesh(DesignKind kind, const Json& params, const std::optional<Pixels>& pixels, bool preview,
               const std::optional<Pixels>& pixels2, double lightPerMm = kDefaultLightPerMm,
               const FileOptions& files = {}, const Progress& progress = {});

// The pieces of a colour lithophane (LithoParams::colour()), one per filament
// of `filaments` (the defaults when empty or without a white one) in the
// order they are printed from the bed up, each named after its filament;
// none for any other design. The filaments' solids together make the plate
// and share their faces where they touch, so they are placed together: each
// piece keeps the position it has in the plate.
std::optional<std::vector<FilamentMesh>> buildFilamentMeshes(DesignKind kind, const Json& params,
                                                                    const std::optional<Pixels>& pixels, bool preview,
                                                                    const std::vector<Filament>& filaments);

// The filaments a colour lithophane is built with for `filaments`: those
// given, or the defaults when empty, too many or without a white one.
const std::vector<Filament>& colourFilaments(const std::vector<Filament>& filaments);

// How the viewer first shows a kind: turned by -0.3 rad for lithophanes and
// -0.5 for the others; tilted 0.9 rad for a figure lying flat (keychain,
// medal), 0.15 for a fixture and 0.3 otherwise; against a light for
// lithophanes only. A colour lithophane lies on its viewed face, so it is
// seen from below (tilted kColourPlatePitch, not turned), the picture upright.
inline constexpr double kColourPlatePitch = -1.25;
ViewDescription startingView(DesignKind kind, const Json& params);

// Throws (std::exception) on a bad request or a generator's failure. A colour
// lithophane is built with the request's filaments and carries its colours.
PreviewData previewJob(const BuildRequest& request);

// Never throws: every failure becomes `error`. Part names and the base name are
// made file-safe again here, so no request can write outside its folder.
// Writes one STL file per piece, or with FileFormat::threeMf one package
// "<base>.3mf" holding every piece (see core/formats/three_mf.h). A colour
// lithophane's pieces are its filaments' solids, each part keyed by the
// filament's name ("<base>_<name>.stl") and carrying its slot; in a 3MF
// package they are the parts of one object, each on its slot. Every
// lithophane's package (and the test strip's) asks the slicer for full infill.
// A wedge request writes the test strip as its single piece, whatever its
// kind and parameters; a colour card request writes the card of its
// filaments, one piece per filament on its slot, as a colour lithophane's.
// With a `control`, the fraction rises to 1 as the pieces are built and
// written, and a stop asked at any point ends the job as `cancelled` within a
// few milliseconds of work, with every temporary file removed and no file of
// this export written.
ExportResult exportJob(const BuildRequest& request);

} // namespace vt
