#include "core/build/build_job.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <numbers>
#include <stdexcept>
#include <vector>

#include "core/build/design.h"
#include "core/kinds/colour_card.h"
#include "core/kinds/colour_litho.h"
#include "core/kinds/figure.h"
#include "core/formats/file_names.h"
#include "core/kinds/fixture.h"
#include "core/kinds/fixture_parts.h"
#include "core/kinds/lamp.h"
#include "core/kinds/litho.h"
#include "core/kinds/monument.h"
#include "core/formats/png_write.h"
#include "core/formats/stl.h"
#include "core/formats/three_mf.h"
#include "core/kinds/wedge.h"

namespace vt {
namespace {

// A photo of zero width counts as square, like a missing one.
double aspectOf(const std::optional<Pixels>& pixels)
{
    const double a = pixels ? pixels->aspect() : 1;
    return a > 0 ? a : 1;
}

DesignKind checkedKind(DesignKind kind)
{
    if (static_cast<std::size_t>(kind) >= kDesignKinds.size())
        throw std::invalid_argument("unknown kind: " + std::to_string(static_cast<int>(kind)));
    return kind;
}

const Json& paramsOf(const BuildRequest& request)
{
    if (!request.params.is_object())
        throw std::invalid_argument("the parameters are not a map");
    return request.params;
}

// The slot a filament is loaded in: its place in the list, from 1.
int slotOf(const std::vector<Filament>& filaments, const std::string& name)
{
    const auto it = std::find_if(filaments.begin(), filaments.end(), [&](const Filament& f) { return f.name == name; });
    return it == filaments.end() ? 0 : static_cast<int>(it - filaments.begin()) + 1;
}

// Writes export pieces one after another into the request's folder, each
// under a temporary name; commit() gives them their names together, so a
// failure part way leaves none of this export's files behind. A failure
// while writing leaves every older file as it was; a rename that fails after
// others succeeded takes those pieces away again, and with them the older
// files they had replaced.
class PieceWriter {
public:
    explicit PieceWriter(const BuildRequest& request) : request_(request)
    {
        if (request.dir.empty())
            throw std::invalid_argument("no export folder");
        base_ = safeFileName(request.base, "Vitrelle");
    }

    void write(const Mesh& mesh, const std::string& key, int copies, const Progress& progress)
    {
        if (mesh.empty())
            return;
        std::string suffix;
        if (!key.empty()) {
            const auto entry = request_.names.find(key);
            const std::string& name = entry != request_.names.end() ? entry->second : key;
            suffix.append("_").append(safeFileName(name, key));
            if (copies >= 2)
                suffix.append("_x").append(std::to_string(copies));
        }
        const std::string file = base_ + suffix + ".stl";
        const std::filesystem::path path = std::filesystem::path(request_.dir) / file;
        StagedFile& staged = staged_.emplace_back(path);
        if (const auto error = writeStl(mesh, staged, progress))
            throw std::runtime_error(*error);
        result.bytes += stlBytes(mesh);
        result.parts.push_back({path.string(), file, key, copies, mesh.bounds()});
    }

    // One file per filament, each part carrying its slot.
    void writeFilaments(std::vector<FilamentMesh>&& pieces, const std::vector<Filament>& filaments,
                        const Progress& progress)
    {
        const double share = 1.0 / static_cast<double>(std::max<std::size_t>(pieces.size(), 1));
        for (std::size_t i = 0; i < pieces.size(); ++i) {
            FilamentMesh& piece = pieces[i];
            const std::size_t before = result.parts.size();
            write(piece.mesh, piece.name, 1, progress.part(share * static_cast<double>(i), share * static_cast<double>(i + 1)));
            if (result.parts.size() > before)
                result.parts.back().slot = slotOf(filaments, piece.name);
        }
    }

    // Renames every written piece over its name. Should one rename fail, the
    // pieces already renamed are removed again: an export is whole or absent
    // (the older files those pieces replaced are not brought back).
    void commit(const Progress&)
    {
        for (StagedFile& file : staged_) {
            if (auto error = file.commit()) {
                for (StagedFile& done : staged_)
                    if (done.committed())
                        std::filesystem::remove(done.target(), ignored_);
                throw std::runtime_error(*error);
            }
        }
    }

    bool empty() const { return result.parts.empty(); }

    ExportResult result;

private:
    const BuildRequest& request_;
    // Uncommitted pieces remove their temporary files when the writer goes.
    std::vector<StagedFile> staged_;
    std::error_code ignored_;
    std::string base_;
};

// Gathers the pieces of an export and writes them as one 3MF package: each
// piece an object named as its STL file's suffix is, laid out beside the
// others, with a thumbnail of them all; like PieceWriter's files, the package
// takes its name only once complete.
class PackageWriter {
public:
    explicit PackageWriter(const BuildRequest& request) : request_(request)
    {
        if (request.dir.empty())
            throw std::invalid_argument("no export folder");
        base_ = safeFileName(request.base, "Vitrelle");
        result.format = FileFormat::threeMf;
    }

    // The package is written once every piece is here: see commit().
    void write(Mesh&& mesh, const std::string& key, int copies, const Progress&)
    {
        if (mesh.empty())
            return;
        // The name its STL file would carry after the base, the key when none is given.
        const auto entry = request_.names.find(key);
        const bool named = entry != request_.names.end() && !entry->second.empty();
        pieces_.push_back({std::move(mesh), named ? entry->second : key, key, copies, {}});
    }

    // The filaments' solids as the parts of one object: they make one plate
    // together, so they keep their places, and each part goes on its slot.
    void writeFilaments(std::vector<FilamentMesh>&& pieces, const std::vector<Filament>& filaments, const Progress&)
    {
        Piece plate{{}, "", "", 1, {}};
        for (const FilamentMesh& piece : pieces) {
            if (piece.mesh.empty())
                continue;
            plate.mesh.append(piece.mesh);
            plate.parts.push_back({piece.name, static_cast<std::size_t>(piece.mesh.triangleCount()),
                                   slotOf(filaments, piece.name)});
        }
        if (!plate.parts.empty())
            pieces_.push_back(std::move(plate));
    }

    void commit(const Progress& progress)
    {
        const std::string file = base_ + ".3mf";
        const std::filesystem::path path = std::filesystem::path(request_.dir) / file;
        ThreeMfPackage package;
        package.title = request_.title.empty() ? base_ : request_.title;
        package.application = applicationName();
        package.creationDate = todayDate();
        for (const Piece& piece : pieces_)
            package.objects.push_back(
                {&piece.mesh, piece.name.empty() ? package.title : piece.name, piece.copies, piece.parts});
        package.items = layOutOnBed(package.objects);
        package.solidInfill = request_.wedge || request_.colourCard || request_.kind == DesignKind::litho;
        package.thumbnailPng = encodePng(drawThumbnail(package.objects, package.items, thumbnailView()));
        progress.report(0.1);

        StagedFile staged(path);
        ThreeMfOptions options;
        options.progress = progress.part(0.1, 1);
        if (const auto error = writeThreeMf(package, staged, options))
            throw std::runtime_error(*error);
        if (const auto error = staged.commit())
            throw std::runtime_error(*error);
        std::error_code unknown;
        const auto size = std::filesystem::file_size(path, unknown);
        result.bytes = unknown ? 0 : size;
        for (const Piece& piece : pieces_) {
            if (piece.parts.empty())
                result.parts.push_back({path.string(), file, piece.key, piece.copies, piece.mesh.bounds()});
            for (const ThreeMfPart& part : piece.parts)
                result.parts.push_back({path.string(), file, part.name, piece.copies, piece.mesh.bounds(), part.extruder});
        }
    }

    bool empty() const { return pieces_.empty(); }

    ExportResult result;

private:
    struct Piece {
        Mesh mesh;
        std::string name; // the object's name; empty for a single-piece design
        std::string key;
        int copies;
        std::vector<ThreeMfPart> parts; // a colour plate's filaments; empty for a piece of one
    };

    // As the editor first shows the kind, except that a fixture's pieces lie
    // side by side on the bed, so they are seen from higher up than the
    // standing assembly.
    ViewDescription thumbnailView() const
    {
        ViewDescription view = startingView(request_.kind, request_.params);
        if (request_.kind == DesignKind::fixture)
            view.pitch = 0.6;
        view.zoom = kThumbnailZoom;
        return view;
    }

    const BuildRequest& request_;
    std::vector<Piece> pieces_;
    std::string base_;
};

// The share of an export's progress its building takes; the writing takes the rest.
constexpr double kBuildShare = 0.8;

// Builds the request's pieces into `writer` (PieceWriter or PackageWriter).
template <typename Writer>
ExportResult writeExport(Writer& writer, const BuildRequest& request, const Json& params)
{
    const Progress progress(request.control.get());
    const Progress building = progress.part(0, kBuildShare);
    const Progress writing = progress.part(kBuildShare, 1);
    progress.check();
    if (request.wedge) {
        writer.write(buildWedge(), "", 1, writing);
    } else if (request.colourCard) {
        const std::vector<Filament>& filaments = colourFilaments(request.filaments);
        writer.writeFilaments(buildColourCard(filaments), filaments, writing);
    } else if (auto pieces = buildFilamentMeshes(request.kind, params, request.pixels, request.previewBudget,
                                                  request.filaments)) {
        writer.writeFilaments(std::move(*pieces), colourFilaments(request.filaments), writing);
    } else if (request.kind == DesignKind::fixture) {
        // Each piece is written as soon as it is built: its share is the building's.
        const FixtureParams p = FixtureParams::fromJson(params);
        buildFixtureParts(
            p, [&](FixturePart&& piece) { writer.write(std::move(piece.mesh), piece.name, piece.copies, building.checkOnly()); },
            building);
    } else {
        writer.write(buildMesh(request.kind, params, request.pixels, request.previewBudget, request.pixels2,
                               request.lightPerMm, request.files, building),
                     "", 1, writing);
    }
    if (writer.empty())
        return ExportResult{{}, 0, "empty", ExportFailure::nothingToPrint, request.files.format};
    // A stop asked while the last piece was made still counts: nothing is committed.
    progress.check();
    writer.commit(writing);
    progress.report(1.0);
    return std::move(writer.result);
}

} // namespace

std::vector<std::string> ExportResult::files() const
{
    std::vector<std::string> paths;
    for (const ExportedPart& part : parts)
        if (std::find(paths.begin(), paths.end(), part.path) == paths.end())
            paths.push_back(part.path);
    return paths;
}

const char* fileFormatName(FileFormat format)
{
    return format == FileFormat::threeMf ? "3mf" : "stl";
}

std::optional<FileFormat> fileFormatFromName(std::string_view name)
{
    if (name == "stl")
        return FileFormat::stl;
    if (name == "3mf")
        return FileFormat::threeMf;
    return std::nullopt;
}

const Pixels& blank()
{
    static const Pixels grey(2, 2, std::vector<std::uint8_t>(16, 200));
    return grey;
}

double figureCell(const FigureParams& p, double aspect, bool preview)
{
    const double s = p.size;
    // A medal is the disc inscribed in size × size whatever the photo's shape, so
    // dividing by the aspect as for a keychain would overrun the budget.
    const double area = p.mode == FigureMode::stand  ? s * s * aspect
                        : p.mode == FigureMode::medal ? s * s
                                                      : s * s / std::max(aspect, 1 / aspect);
    return std::max(std::sqrt(area / (preview ? kPreviewCells : kExportCells)), 0.3);
}

double monumentCell(const MonumentParams& p, const Pixels& pixels, const std::optional<Pixels>& pixels2,
                    bool preview)
{
    const double a1 = aspectOf(pixels);
    const std::optional<double> a2 = pixels2 ? std::optional<double>(aspectOf(pixels2)) : std::nullopt;
    const MonumentSize size = monumentSize(p, a2, a1);
    const double volume = size.width * size.depth * p.height / (preview ? kPreviewVoxels : kExportVoxels);
    return std::max(std::cbrt(volume), 0.35);
}

namespace {

// The tolerance a compact export asks for, or none for the full grid.
std::optional<double> compactTolerance(const FileOptions& files)
{
    if (files.mesh != MeshDetail::compact)
        return std::nullopt;
    const double t = std::isfinite(files.tolerance) ? files.tolerance : kDefaultTolerance;
    return std::clamp(t, kMinTolerance, kMaxTolerance);
}

// The relief's cell edge (mm) for a cell budget.
double lithoCell(const LithoParams& p, double aspect, double budget)
{
    const double w = p.width;
    return std::max(std::sqrt(w * (w / aspect) / budget), 0.3);
}

// The solved plate of a colour lithophane at the preview or export budget,
// with the defaults standing in for filaments that cannot make one.
ColourPlate colourPlateFor(const LithoParams& p, const std::optional<Pixels>& pixels, bool preview,
                           const std::vector<Filament>& filaments)
{
    const double cell = lithoCell(p, aspectOf(pixels), preview ? kPreviewCells : kExportCells);
    return colourPlate(p, pixels ? *pixels : blank(), cell, colourFilaments(filaments));
}

std::uint32_t opaqueColor(double red, double green, double blue)
{
    auto byte = [](double x) { return static_cast<std::uint32_t>(std::lround(std::clamp(x, 0.0, 1.0) * 255)); };
    return 0xFF000000u | byte(red) << 16 | byte(green) << 8 | byte(blue);
}

// Every filament's solid in one mesh, and per triangle the colour of the cell
// it bounds: a point just inside the solid behind the triangle's middle names
// the cell, so a wall between two columns takes the colour of its own.
PreviewData colourPreview(const ColourPlate& plate)
{
    const double dx = plate.width / plate.columns, dy = plate.height / plate.rows;
    const double x0 = -plate.width / 2, y0 = -plate.height / 2;
    const double inset = 0.25 * std::min(dx, dy);
    std::vector<std::uint32_t> cellColor(static_cast<std::size_t>(plate.columns) * plate.rows);
    for (int v = 0; v < plate.rows; ++v)
        for (int u = 0; u < plate.columns; ++u) {
            const Rgb shown = srgbFromLinear(plate.light(u, v));
            cellColor[plate.cell(u, v)] = opaqueColor(shown[0], shown[1], shown[2]);
        }

    Mesh all;
    PreviewData data;
    const std::vector<FilamentMesh> pieces = colourMeshes(plate);
    for (std::size_t k = 0; k < pieces.size(); ++k) {
        const Mesh& mesh = pieces[k].mesh;
        const auto& swatch = plate.model.filaments[static_cast<std::size_t>(plate.stack[k])].colour;
        const std::uint32_t part = opaqueColor(swatch[0] / 255.0, swatch[1] / 255.0, swatch[2] / 255.0);
        const auto p = mesh.positions();
        const auto t = mesh.triangles();
        for (std::size_t i = 0; i + 2 < t.size(); i += 3) {
            double corner[3][3];
            for (int c = 0; c < 3; ++c)
                for (int axis = 0; axis < 3; ++axis)
                    corner[c][axis] = p[static_cast<std::size_t>(t[i + static_cast<std::size_t>(c)]) * 3 +
                                        static_cast<std::size_t>(axis)];
            double e1[3], e2[3];
            for (int axis = 0; axis < 3; ++axis) {
                e1[axis] = corner[1][axis] - corner[0][axis];
                e2[axis] = corner[2][axis] - corner[0][axis];
            }
            const double n[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2],
                                 e1[0] * e2[1] - e1[1] * e2[0]};
            const double length = std::max(std::hypot(n[0], n[1], n[2]), 1e-12);
            const double x = (corner[0][0] + corner[1][0] + corner[2][0]) / 3 - inset * n[0] / length;
            const double y = (corner[0][1] + corner[1][1] + corner[2][1]) / 3 - inset * n[1] / length;
            const int u = std::clamp(static_cast<int>(std::floor((x - x0) / dx)), 0, plate.columns - 1);
            const int v = std::clamp(static_cast<int>(std::floor((y - y0) / dy)), 0, plate.rows - 1);
            data.litColors.push_back(cellColor[plate.cell(u, v)]);
            data.partColors.push_back(part);
        }
        all.append(mesh);
    }
    const auto positions = all.positions();
    const auto triangles = all.triangles();
    const auto light = all.light();
    data.positions.assign(positions.begin(), positions.end());
    data.triangles.assign(triangles.begin(), triangles.end());
    data.light.assign(light.begin(), light.end());
    data.bounds = all.bounds();
    return data;
}

} // namespace

std::optional<std::vector<FilamentMesh>> buildFilamentMeshes(DesignKind kind, const Json& params,
                                                             const std::optional<Pixels>& pixels, bool preview,
                                                             const std::vector<Filament>& filaments)
{
    if (kind != DesignKind::litho || !params.is_object())
        return std::nullopt;
    const LithoParams p = LithoParams::fromJson(params);
    if (!p.colour())
        return std::nullopt;
    return colourMeshes(colourPlateFor(p, pixels, preview, filaments));
}

const std::vector<Filament>& colourFilaments(const std::vector<Filament>& filaments)
{
    const bool usable = reliefFilament(filaments) >= 0 && filaments.size() <= kMaxFilaments;
    return usable ? filaments : defaultFilaments();
}

Mesh buildMesh(DesignKind kind, const Json& params, const std::optional<Pixels>& pixels, bool preview,
               const std::optional<Pixels>& pixels2, double lightPerMm, const FileOptions& files,
               const Progress& progress)
{
    const double budget = preview ? kPreviewCells : kExportCells;
    const std::optional<double> compact = compactTolerance(files);
    const double a = aspectOf(pixels);
    const Pixels& photo = pixels ? *pixels : blank();
    switch (checkedKind(kind)) {
    case DesignKind::litho: {
        const LithoParams p = LithoParams::fromJson(params);
        if (p.colour()) {
            Mesh all;
            const auto pieces = buildFilamentMeshes(kind, params, pixels, preview, {});
            for (const FilamentMesh& piece : *pieces)
                all.append(piece.mesh);
            return all;
        }
        return buildLitho(p, photo, lithoCell(p, a, budget), lightPerMm, compact, progress);
    }
    case DesignKind::lamp: {
        const LampParams p = LampParams::fromJson(params);
        return buildLamp(p, std::max(std::sqrt(p.diameter * std::numbers::pi * p.height / budget), 1.0), compact);
    }
    case DesignKind::figure: {
        const FigureParams p = FigureParams::fromJson(params);
        return buildFigure(p, photo, figureCell(p, a, preview), compact, progress);
    }
    case DesignKind::fixture:
        return buildFixtureAssembly(FixtureParams::fromJson(params), preview);
    case DesignKind::monument: {
        const MonumentParams p = MonumentParams::fromJson(params);
        const std::optional<Pixels> side = p.mode == MonumentMode::twoPhotos ? pixels2 : std::nullopt;
        return buildMonument(p, photo, side, monumentCell(p, photo, side, preview), compact.has_value(), progress);
    }
    }
    throw std::invalid_argument("unknown kind");
}

ViewDescription startingView(DesignKind kind, const Json& params)
{
    const bool flatFigure = kind == DesignKind::figure && FigureParams::fromJson(params).mode != FigureMode::stand;
    ViewDescription view;
    view.yaw = kind == DesignKind::litho ? -0.3 : -0.5;
    view.pitch = flatFigure ? 0.9 : kind == DesignKind::fixture ? 0.15 : 0.3;
    view.lit = kind == DesignKind::litho;
    if (kind == DesignKind::litho && LithoParams::fromJson(params).colour()) {
        view.yaw = 0;
        view.pitch = kColourPlatePitch;
    }
    return view;
}

PreviewData previewJob(const BuildRequest& request)
{
    if (request.kind == DesignKind::litho) {
        const LithoParams p = LithoParams::fromJson(paramsOf(request));
        if (p.colour())
            return colourPreview(colourPlateFor(p, request.pixels, true, request.filaments));
    }
    const Mesh mesh =
        buildMesh(request.kind, paramsOf(request), request.pixels, true, request.pixels2, request.lightPerMm);
    const auto positions = mesh.positions();
    const auto triangles = mesh.triangles();
    const auto light = mesh.light();
    return PreviewData{{positions.begin(), positions.end()},
                       {triangles.begin(), triangles.end()},
                       {light.begin(), light.end()},
                       mesh.bounds(),
                       {},
                       {}};
}

ExportResult exportJob(const BuildRequest& request)
{
    try {
        checkedKind(request.kind);
        const Json& params = paramsOf(request);
        if (request.files.format == FileFormat::threeMf) {
            PackageWriter writer(request);
            return writeExport(writer, request, params);
        }
        PieceWriter writer(request);
        return writeExport(writer, request, params);
    } catch (const Cancelled& stop) {
        return ExportResult{{}, 0, stop.what(), ExportFailure::cancelled, request.files.format};
    } catch (const std::invalid_argument& failure) {
        return ExportResult{{}, 0, failure.what(), ExportFailure::badRequest, request.files.format};
    } catch (const std::exception& failure) {
        return ExportResult{{}, 0, failure.what(), ExportFailure::failed, request.files.format};
    } catch (...) {
        return ExportResult{{}, 0, "unknown failure", ExportFailure::failed, request.files.format};
    }
}

} // namespace vt
