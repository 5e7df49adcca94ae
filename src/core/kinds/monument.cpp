#include "core/kinds/monument.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cmath>

#include "core/params/param_read.h"
#include "core/mesh/sheet.h"
#include "core/photo/subject_mask.h"
#include "core/mesh/compact_voxels.h"
#include "core/mesh/voxels.h"

namespace vt {
namespace {

double usableAspect(double aspect) { return std::isfinite(aspect) && aspect > 0 ? aspect : 1.0; }

// Runs of consecutive subject cells in one row of a silhouette, and their cell count.
struct RowRuns {
    int runs = 0;
    int cells = 0;
};

RowRuns rowRuns(const Silhouette& s, int row)
{
    RowRuns r;
    bool prev = false;
    for (int x = 0; x < s.width; ++x) {
        const bool in = s.inside(x, row);
        r.runs += in && !prev ? 1 : 0;
        r.cells += in ? 1 : 0;
        prev = in;
    }
    return r;
}

int commonCells(const Silhouette& s, int rowA, int rowB)
{
    int n = 0;
    for (int x = 0; x < s.width; ++x)
        n += s.inside(x, rowA) && s.inside(x, rowB) ? 1 : 0;
    return n;
}

// Each layer of the carved solid is the product of a front row and a side row,
// so its exposed faces and its pieces can be counted from the rows alone. The
// mesh is sized once from these counts instead of doubling while it grows.
struct SurfaceCount {
    std::size_t faces = 0;
    std::size_t vertexBound = 0;
};

SurfaceCount countSurface(const Silhouette& front, const Silhouette& side)
{
    SurfaceCount c;
    std::size_t pieces = 0;
    const int rows = front.height;
    for (int row = 0; row < rows; ++row) {
        const RowRuns a = rowRuns(front, row);
        const RowRuns b = rowRuns(side, row);
        const std::size_t area = static_cast<std::size_t>(a.cells) * static_cast<std::size_t>(b.cells);
        if (area == 0)
            continue;
        pieces += static_cast<std::size_t>(a.runs) * static_cast<std::size_t>(b.runs);
        c.faces += 2 * static_cast<std::size_t>(a.runs) * static_cast<std::size_t>(b.cells);
        c.faces += 2 * static_cast<std::size_t>(b.runs) * static_cast<std::size_t>(a.cells);
        // Top and bottom faces: the part of this layer not covered by the layer above / below.
        for (const int other : {row - 1, row + 1}) {
            const std::size_t shared = other < 0 || other >= rows
                ? 0
                : static_cast<std::size_t>(commonCells(front, row, other)) *
                    static_cast<std::size_t>(commonCells(side, row, other));
            c.faces += area - shared;
        }
    }
    // A closed quad surface of genus g has V = F + 2 − 2g per piece; shared
    // vertices where the surface touches itself only lower the count.
    c.vertexBound = c.faces + 2 * pieces;
    return c;
}

// The subject mask of a photo on a grid of at most 480 cells on its long side,
// with the subject's box (the whole grid when nothing was found).
struct Subject {
    Mask mask;
    int gw = 0, gh = 0;
    MaskBounds box;

    int boxWidth() const { return box.x1 - box.x0; }
    int boxHeight() const { return box.y1 - box.y0; }
    // Columns of the silhouette at `rows` rows.
    int columns(int rows) const
    {
        return std::max(1, static_cast<int>(std::round(static_cast<double>(rows) * boxWidth() / boxHeight())));
    }
};

Subject findSubject(const Pixels& pixels, double tolerance)
{
    const int longSide = std::max(pixels.w(), pixels.h());
    const double k = longSide > 480 ? 480.0 / longSide : 1.0;
    Subject s;
    s.gw = std::max(8, static_cast<int>(std::round(pixels.w() * k)));
    s.gh = std::max(8, static_cast<int>(std::round(pixels.h() * k)));
    s.mask = figureMask(pixels, s.gh, s.gw, tolerance);
    s.box = maskBounds(s.mask, s.gw, s.gh).value_or(MaskBounds{0, 0, s.gw, s.gh});
    return s;
}

Silhouette resample(const Subject& s, int rows)
{
    const int R = std::max(rows, 4);
    const int n = s.columns(R);
    const int bw = s.boxWidth(), bh = s.boxHeight();
    Silhouette out{n, R, std::vector<std::uint8_t>(static_cast<std::size_t>(n) * static_cast<std::size_t>(R))};
    std::vector<int> column(static_cast<std::size_t>(n));
    for (int j = 0; j < n; ++j)
        column[static_cast<std::size_t>(j)] =
            s.box.x0 + std::clamp(static_cast<int>(std::floor((j + 0.5) * bw / n)), 0, bw - 1);
    for (int i = 0; i < R; ++i) {
        const int y = s.box.y0 + std::clamp(static_cast<int>(std::floor((i + 0.5) * bh / R)), 0, bh - 1);
        for (int j = 0; j < n; ++j)
            out.cells[static_cast<std::size_t>(i) * static_cast<std::size_t>(n) + static_cast<std::size_t>(j)] =
                s.mask[static_cast<std::size_t>(y) * static_cast<std::size_t>(s.gw) +
                       static_cast<std::size_t>(column[static_cast<std::size_t>(j)])] != 0;
    }
    return out;
}

} // namespace

namespace {

using M = MonumentParams;

constexpr std::array<Param<M>, 7> kMonumentTable{
    params::choice<M, &M::mode>("mode", kMonumentModeNames, "mon_"),
    params::real("height", &M::height, 40, 250, params::slider("height", "mm", 0, 40, 250, 1)),
    params::real("depth", &M::depth, 0.3, 3, params::slider("mon_depth", "%", 0, 30, 300, 5, 100)),
    params::flag("base", &M::base),
    params::real("baseT", &M::baseT, 1.2, 6, params::slider("base_thick", "mm", 1, 1.2, 6, 0.1)),
    // Labelled "Background removal (front)" with two photos.
    params::real("tolerance", &M::tolerance, 0.04, 0.5, params::slider("tolerance", "%", 0, 4, 50, 1, 100)),
    params::real("tolerance2", &M::tolerance2, 0.04, 0.5, params::slider("mon_tol_side", "%", 0, 4, 50, 1, 100)),
};

} // namespace

std::span<const Param<MonumentParams>> MonumentParams::table()
{
    return kMonumentTable;
}

MonumentParams MonumentParams::fromJson(const Json& map)
{
    return params::read(map, table());
}

MonumentSize monumentSize(const MonumentParams& p, std::optional<double> sideAspect, double frontAspect)
{
    MonumentSize size;
    const double f = usableAspect(frontAspect);
    size.width = f * p.height;
    size.depth = p.mode == MonumentMode::twoPhotos && sideAspect ? usableAspect(*sideAspect) * p.height
                                                                  : f * p.height * p.depth;
    size.height = p.height + (p.base ? p.baseT : 0.0);
    return size;
}

Silhouette silhouette(const Pixels& pixels, int rows, double tolerance)
{
    return resample(findSubject(pixels, tolerance), rows);
}

Silhouette stretch(const Silhouette& s, int width)
{
    const int n = std::max(width, 1);
    if (n == s.width)
        return s;
    Silhouette out{n, s.height, std::vector<std::uint8_t>(static_cast<std::size_t>(n) * static_cast<std::size_t>(std::max(s.height, 0)))};
    if (s.width <= 0)
        return out; // nothing to sample: an empty view
    std::vector<int> source(static_cast<std::size_t>(n));
    for (int j = 0; j < n; ++j)
        source[static_cast<std::size_t>(j)] =
            std::clamp(static_cast<int>(std::floor((j + 0.5) * s.width / n)), 0, s.width - 1);
    for (int row = 0; row < s.height; ++row)
        for (int j = 0; j < n; ++j)
            out.cells[static_cast<std::size_t>(row) * static_cast<std::size_t>(n) + static_cast<std::size_t>(j)] =
                s.inside(source[static_cast<std::size_t>(j)], row) ? 1 : 0;
    return out;
}

Silhouette clean(const Silhouette& s)
{
    Silhouette out = s;
    cleanMaskInPlace(out.cells, s.width, s.height, false);
    return out;
}

Mesh carveMonument(const MonumentParams& p, const Silhouette& front, const Silhouette& side, double cell, bool compact,
                   const Progress& progress)
{
    assert(front.height == side.height);
    const int nx = front.width, ny = side.width, nz = front.height;
    Mesh mesh;
    if (nx <= 0 || ny <= 0 || nz <= 0)
        return mesh;
    const SurfaceCount count = compact ? SurfaceCount{} : countSurface(front, side);
    if (!compact)
        mesh.reserveMore(count.vertexBound + 8, 2 * count.faces + 12); // + the plate's box

    const std::uint8_t* f = front.cells.data();
    const std::uint8_t* s = side.cells.data();
    auto filled = [&](int x, int y, int z) {
        const std::size_t row = static_cast<std::size_t>(nz - 1 - z);
        return f[row * static_cast<std::size_t>(nx) + static_cast<std::size_t>(x)] != 0 &&
               s[row * static_cast<std::size_t>(ny) + static_cast<std::size_t>(y)] != 0;
    };
    // The model sinks 0.4 mm into the plate so the two fuse when printed.
    const double z0 = p.base ? p.baseT - 0.4 : 0.0;
    if (compact) {
        compactVoxels(mesh, nx, ny, nz, filled, cell, z0);
    } else {
        voxels(mesh, nx, ny, nz, filled, cell, z0, progress);
        assert(static_cast<std::size_t>(mesh.triangleCount()) == 2 * count.faces);
        assert(static_cast<std::size_t>(mesh.vertexCount()) <= count.vertexBound);
    }
    if (mesh.empty())
        return mesh;
    if (p.base) {
        const Bounds b = mesh.bounds();
        mesh.box(b[0] - 3, b[1] - 3, 0, b[3] + 3, b[4] + 3, p.baseT);
    }
    mesh.placeOnBed();
    return mesh;
}

Json MonumentParams::toJson() const
{
    return params::write(*this, table());
}

Mesh buildMonument(const MonumentParams& p, const Pixels& front, const std::optional<Pixels>& side, double cell,
                   bool compact, const Progress& progress)
{
    assert(cell > 0 && std::isfinite(cell));
    const Subject frontSubject = findSubject(front, p.tolerance);
    std::optional<Subject> sideSubject;
    if (p.mode == MonumentMode::twoPhotos && side)
        sideSubject = findSubject(*side, p.tolerance2);
    progress.report(0.05);

    // Columns follow the rows, so a layer's cells grow with the square of the
    // layer count and the grid with its cube: past a limit, take fewer, taller layers.
    auto widths = [&](int rows) {
        const int nx = frontSubject.columns(rows);
        const int ny = sideSubject ? sideSubject->columns(rows)
                                   : std::max(1, static_cast<int>(std::round(nx * p.depth)));
        return std::pair{nx, ny};
    };
    // The factor by which both widths must shrink for `rows` layers to fit (1 when they do).
    auto excess = [&](int rows) {
        const auto [nx, ny] = widths(rows);
        const double layer = static_cast<double>(nx) * ny;
        return std::max({1.0, std::sqrt(layer / kMaxMonumentLayerCells),
                         std::sqrt(layer * rows / kMaxMonumentVoxels)});
    };
    const int wanted = static_cast<int>(std::round(p.height / cell));
    int nz = std::max(8, wanted);
    if (excess(nz) > 1) {
        nz = std::max(8, static_cast<int>(nz / std::pow(excess(nz), 2.0 / 3.0)));
        while (nz > 8 && excess(nz) > 1)
            --nz;
    }

    Silhouette f = clean(resample(frontSubject, nz));
    Silhouette s = sideSubject ? resample(*sideSubject, nz) : stretch(f, widths(nz).second);
    if (const double shrink = excess(nz); shrink > 1) {
        // Even the fewest layers hold too many cells: narrow both views alike.
        f = clean(stretch(f, static_cast<int>(f.width / shrink)));
        s = stretch(s, static_cast<int>(s.width / shrink));
    }
    s = clean(s);
    // Layers that are not simply height / cell (at least 8, or fewer for the
    // limit) share the height evenly, so the model keeps the height asked for.
    return carveMonument(p, f, s, nz == wanted ? cell : p.height / nz, compact, progress.part(0.1, 1));
}

} // namespace vt
