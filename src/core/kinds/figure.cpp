#include "core/kinds/figure.h"

#include <algorithm>
#include <cassert>
#include <cmath>

#include "core/mesh/compact_sheet.h"
#include "core/params/param_read.h"
#include "core/mesh/sheet.h"
#include "core/photo/subject_mask.h"

namespace vt {

namespace {

using F = FigureParams;

constexpr std::array<Param<F>, 9> kFigureTable{
    params::choice<F, &F::mode>("mode", kFigureModeNames, "fig_"),
    // Labelled "Height" while the figure stands.
    params::real("size", &F::size, 25, 250, params::slider("size", "mm", 0, 25, 250, 1)),
    params::real("relief", &F::relief, 0, 6, params::slider("relief", "mm", 1, 0, 6, 0.1)),
    params::real("base", &F::base, 1.2, 6, params::slider("base_thick", "mm", 1, 1.2, 6, 0.1)),
    params::real("tolerance", &F::tolerance, 0.04, 0.5, params::slider("tolerance", "%", 0, 4, 50, 1, 100)),
    params::flag("removeBg", &F::removeBg),
    params::real("brightness", &F::brightness, -0.5, 0.5, params::slider("brightness", "", 2, -0.5, 0.5, 0)),
    params::real("contrast", &F::contrast, 0.5, 2, params::slider("contrast", "", 2, 0.5, 2, 0)),
    params::flag("invert", &F::invert),
};

} // namespace

std::span<const Param<FigureParams>> FigureParams::table()
{
    return kFigureTable;
}

FigureParams FigureParams::fromJson(const Json& map)
{
    return params::read(map, table());
}

Json FigureParams::toJson() const
{
    return params::write(*this, table());
}

} // namespace vt

namespace vt {
namespace {

std::size_t at(int column, int row, int columns)
{
    return static_cast<std::size_t>(row) * static_cast<std::size_t>(columns) + static_cast<std::size_t>(column);
}

// The inscribed disc of a C × N grid.
Mask discMask(int columns, int rows)
{
    Mask m(static_cast<std::size_t>(columns) * static_cast<std::size_t>(rows));
    for (int y = 0; y < rows; ++y) {
        for (int x = 0; x < columns; ++x) {
            const double dx = (x + 0.5) / columns - 0.5, dy = (y + 0.5) / rows - 0.5;
            m[at(x, y, columns)] = dx * dx + dy * dy <= 0.25 ? 1 : 0;
        }
    }
    return m;
}

// Column (in cells, fractional) over which the key ring hangs: the mean of the
// top row's subject cells. When that mean falls into a gap of the row (two
// ears, two towers) the ring would hang in the air and print as a loose part,
// so it moves to the top row's subject cell nearest to the mean.
double ringColumn(const Mask& mask, int columns, int topRow)
{
    double sum = 0;
    int count = 0;
    for (int x = 0; x < columns; ++x) {
        if (mask[at(x, topRow, columns)]) {
            sum += x;
            ++count;
        }
    }
    if (count == 0)
        return columns / 2.0;
    const double mean = sum / count;
    const int near = std::clamp(static_cast<int>(std::round(mean)), 0, columns - 1);
    if (mask[at(near, topRow, columns)])
        return mean;
    int best = -1;
    for (int x = 0; x < columns; ++x)
        if (mask[at(x, topRow, columns)] && (best < 0 || std::abs(x - mean) < std::abs(best - mean)))
            best = x;
    return best;
}

} // namespace

double figureHeight(const FigureParams& p, double lum) { return p.base + p.relief * p.tone().level(lum); }

Mesh buildFigure(const FigureParams& p, const Pixels& pixels, double cell, std::optional<double> compact,
                 const Progress& progress)
{
    assert(cell > 0 && std::isfinite(cell));
    double a = pixels.aspect();
    if (!(a > 0) || !std::isfinite(a))
        a = 1;

    double W = p.size, H = p.size;
    if (p.mode == FigureMode::stand) {
        W = p.size * a;
    } else if (p.mode == FigureMode::keychain) {
        if (a >= 1)
            H = p.size / a;
        else
            W = p.size * a;
    }
    const int C = std::max(8, static_cast<int>(std::round(W / cell)));
    const int N = std::max(8, static_cast<int>(std::round(H / cell)));

    // Photo window: the whole photo, or for the medal its largest centred square.
    double uL = 0, uR = 1, vT = 0, vB = 1;
    if (p.mode == FigureMode::medal) {
        if (a > 1) {
            uL = (1 - 1 / a) / 2;
            uR = uL + 1 / a;
        } else {
            vT = (1 - a) / 2;
            vB = vT + a;
        }
    }

    Mask mask;
    if (p.mode == FigureMode::medal)
        mask = discMask(C, N);
    else if (p.removeBg)
        mask = figureMask(pixels, N, C, p.tolerance);
    else
        mask.assign(static_cast<std::size_t>(C) * static_cast<std::size_t>(N), 1);

    // The medal's rim: corners of cells within k of the disc's edge stand at full height.
    int k = 0;
    Mask distance;
    if (p.mode == FigureMode::medal) {
        k = std::max(1, static_cast<int>(std::round(2 / (W / C))));
        distance = edgeDistance(mask, C, N, k + 1);
    }
    auto onRim = [&](int j, int i) {
        for (int y = std::max(i - 1, 0); y <= std::min(i, N - 1); ++y)
            for (int x = std::max(j - 1, 0); x <= std::min(j, C - 1); ++x)
                if (const int d = distance[at(x, y, C)]; d >= 1 && d <= k)
                    return true;
        return false;
    };
    const double top = p.base + p.relief;
    auto height = [&](int j, int i) {
        if (k > 0 && onRim(j, i))
            return top;
        return figureHeight(p, pixels.lum(uL + j * (uR - uL) / C, vT + i * (vB - vT) / N));
    };
    // Row 0 at the top; a standing figure rises in the x–z plane with its relief towards −y.
    const bool standing = p.mode == FigureMode::stand;
    auto place = [&](int j, int i, double z) {
        const double x = W * j / C, y = H - i * H / N;
        return standing ? Vec3{x, -z, y} : Vec3{x, y, z};
    };

    auto solid = [&](int u, int v) { return mask[at(u, v, C)] != 0; };
    Mesh mesh;
    if (compact)
        compactSheet(mesh, C, N, false, solid, height, place, CompactOptions{.tolerance = *compact, .progress = progress});
    else
        sheet(
            mesh, C, N, false, solid, [&](int j, int i) { return place(j, i, height(j, i)); },
            [&](int j, int i) { return place(j, i, 0); });
    if (mesh.empty())
        return mesh;

    const MaskBounds extent = *maskBounds(mask, C, N);
    if (p.mode == FigureMode::stand) {
        // A slab 5 mm wider than the figure on each side, 28 mm deep around its
        // middle thickness, reaching 1.2 mm up into the figure's lowest edge.
        const double b = H - extent.y1 * H / N;
        const double mid = -top / 2;
        mesh.box(W * extent.x0 / C - 5, mid - 14, b - 4, W * extent.x1 / C + 5, mid + 14, b + 1.2);
    } else if (p.mode == FigureMode::keychain) {
        // The ring's centre 3.025 mm above the top edge: it overlaps the figure
        // by 2.475 mm and its 2.6 mm hole stays just clear of it.
        const double w = ringColumn(mask, C, extent.y0);
        annulus(
            mesh, [](double) { return 5.5; }, 48, W * (w + 0.5) / C, H - extent.y0 * H / N + 3.025, 2.6, 0,
            p.base);
    }
    mesh.placeOnBed();
    return mesh;
}

} // namespace vt
