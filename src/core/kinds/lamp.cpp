/*
 * Turns a lamp record into a mesh. The record is read and written through a table of keyed, ranged
 * parameters. The shade's outer radius comes from a Catmull–Rom profile, then ribs and waves, and
 * each grid cell is tested against the hole pattern. buildLamp either evaluates every corner once
 * and lets sheet() walk the cells, or, with a tolerance, fills outer and inner corner arrays and
 * lets chooseSheetLines keep only some grid lines. Both paths add the base plate when lampBaseFits
 * allows it, then place the mesh on the bed.
 */
#include "core/kinds/lamp.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

#include "core/params/param_read.h"
#include "core/mesh/sheet.h"
#include "core/mesh/sparse_sheet.h"

namespace vt {

namespace {

constexpr double kTau = 2 * std::numbers::pi;

double degreesToRadians(double degrees) { return degrees * std::numbers::pi / 180; }

// x reduced into [0, m), also when fmod of a tiny negative x rounds up to m.
double wrapInto(double x, double m)
{
    double r = std::fmod(x, m);
    if (r < 0)
        r += m;
    // Example: x = −1e−20 and m = 2π; fmod returns −1e−20, and adding m rounds to exactly m, so 0
    // is returned instead of m.
    return r < m ? r : 0.0;
}

// The fractional part always lies in [0, 1), also for negative x: frac(−0.25) = 0.75.
double frac(double x) { return x - std::floor(x); }

} // namespace

std::optional<LampProfile> profilePreset(std::string_view name)
{
    // A linear search over the six presets; the first preset with an equal name wins.
    for (const ProfilePreset& preset : kProfilePresets)
        if (preset.name == name)
            return preset.factors;
    return std::nullopt;
}

namespace {

using La = LampParams;

// The order of the entries is the key order of the JSON map. The two depths are stored as
// fractions (0 … 0.25 and 0 … 0.2), although their sliders are labelled in percent.
constexpr std::array<Param<La>, 13> kLampTable{
    params::real("height", &La::height, 40, 300, params::slider("height", "mm", 0, 40, 300, 1)),
    params::real("diameter", &La::diameter, 40, 250, params::slider("diameter", "mm", 0, 40, 250, 1)),
    params::factors("profile", &La::profile, kProfileMin, kProfileMax, 1.0),
    params::real("twist", &La::twist, -360, 360, params::slider("twist", "°", 0, -360, 360, 5)),
    params::integer("ribs", &La::ribs, 0, 48, params::slider("ribs", "", 0, 0, 48, 1, 1, 48)),
    params::real("ribDepth", &La::ribDepth, 0, 0.25, params::slider("rib_depth", "%", 0, 0, 25, 1, 100)),
    params::integer("waves", &La::waves, 0, 16, params::slider("waves", "", 0, 0, 16, 1, 1, 16)),
    params::real("waveDepth", &La::waveDepth, 0, 0.2, params::slider("wave_depth", "%", 0, 0, 20, 1, 100)),
    params::real("wall", &La::wall, 0.8, 4, params::slider("wall", "mm", 1, 0.8, 4, 0.1)),
    params::choice<La, &La::pattern>("pattern", kHolePatternNames, "holes_"),
    params::real("holeSize", &La::holeSize, 2, 20, params::slider("hole_size", "mm", 0, 2, 20, 1)),
    params::choice<La, &La::base>("base", kLampBaseNames, "base_"),
    params::real("customHole", &La::customHole, 10, 120, params::slider("base_hole", "mm", 0, 10, 120, 1)),
};

} // namespace

std::span<const Param<LampParams>> LampParams::table()
{
    return kLampTable;
}

LampParams LampParams::fromJson(const Json& map)
{
    return params::read(map, table());
}

Json LampParams::toJson() const
{
    return params::write(*this, table());
}

double lampBaseHole(const LampParams& p)
{
    // Hole diameters in mm per holder. The return after the switch covers a value outside the
    // enumeration.
    switch (p.base) {
    case LampBase::none: return 0;
    case LampBase::e14: return 29;
    case LampBase::e27: return 40.5;
    case LampBase::led: return 39;
    case LampBase::custom: return p.customHole;
    }
    return 0;
}

double profileAt(std::span<const double> p, double t)
{
    const int n = static_cast<int>(p.size());
    if (n == 0)
        return 1.0;
    if (n == 1)
        return p[0];
    // A NaN height would index outside the list; treat it as the bottom.
    t = std::isnan(t) ? 0.0 : std::clamp(t, 0.0, 1.0);
    // b is the number of intervals between the factors. With six factors and t = 0.5, t·b = 2.5,
    // so s = 2 and u = 0.5, and the curve blends p[1] … p[4].
    const int b = n - 1;
    int s = static_cast<int>(std::floor(t * b));
    // At t = 1, floor gives b, which would need p[b + 1]. Stepping back one segment keeps s at n −
    // 2 with u = 1, which lands exactly on the last factor.
    if (s >= b)
        s = n - 2;
    // Clamping the index repeats the end factors, so s − 1 = −1 at the bottom reads p[0].
    auto at = [&](int i) { return p[static_cast<std::size_t>(std::clamp(i, 0, b))]; };
    const double p0 = at(s - 1), p1 = at(s), p2 = at(s + 1), p3 = at(s + 2);
    const double u = t * b - s;
    const double r = 0.5 * (2 * p1 + (p2 - p0) * u + (2 * p0 - 5 * p1 + 4 * p2 - p3) * u * u +
                            (3 * p1 - p0 - 3 * p2 + p3) * u * u * u);
    // At u = 0 the polynomial equals p1, so the curve passes through every factor. Between factors
    // it can overshoot, which the clamp bounds.
    return std::clamp(r, 0.1, 1.2);
}

double lampRadius(const LampParams& p, double theta, double t)
{
    double r = p.diameter / 2 * profileAt(p.profile, t);
    if (p.ribs > 0) {
        const double tau = degreesToRadians(p.twist);
        // The phase shifts by the twist angle times t, so the ribs turn through the full twist
        // from bottom to top.
        r *= 1 + p.ribDepth * std::cos(p.ribs * (theta - tau * t));
    }
    if (p.waves > 0)
        r *= 1 + p.waveDepth * std::sin(p.waves * 2 * std::numbers::pi * t);
    // The floor keeps the inner face, at r − wall, at least 3 mm from the axis.
    return std::max(r, p.wall + 3);
}

bool lampBaseFits(const LampParams& p)
{
    if (p.base == LampBase::none)
        return true;
    // cos reaches −1 between ribs, so the narrowest radius is 1 − ribDepth times the profile. The
    // waves are zero at the bottom and are left out.
    const double valley = p.ribs >= 1 ? 1 - p.ribDepth : 1.0;
    const double bottom = p.diameter / 2 * profileAt(p.profile, 0) * valley;
    // Example: diameter 120, vase bottom factor 0.55, no ribs, wall 1.6, e27. Then 20.25 + 4 =
    // 24.25 < 33 − 1.6 = 31.4, so the base fits.
    return lampBaseHole(p) / 2 + 4 < bottom - p.wall;
}


LampGrid lampGrid(const LampParams& p, double cell)
{
    assert(cell > 0 && std::isfinite(cell));
    // Example: diameter 120 and cell 2 give round(188.5) = 188 columns; height 160 gives 80 rows.
    const double columns = std::round(std::numbers::pi * p.diameter / cell);
    const double rows = std::round(p.height / cell);
    return {static_cast<int>(std::max(24.0, columns)), static_cast<int>(std::max(6.0, rows))};
}

bool isHole(const LampParams& p, const LampGrid& grid, int i, int j)
{
    if (p.pattern == HolePattern::none)
        return false;
    // The test samples the cell's centre, half a row above its lower corner row.
    const double t = (j + 0.5) / grid.rows;
    const double z = t * p.height;
    const double margin = std::max(p.holeSize, 8.0);
    if (z < margin || z > p.height - margin)
        return false;
    // This is the centre angle minus the twist reached at this height, so the pattern turns with
    // the ribs. It is wrapped into [0, 2π) so that u stays non-negative.
    const double phi = wrapInto((i + 0.5) * kTau / grid.columns - degreesToRadians(p.twist) * t, kTau);
    const double pitch = 2 * p.holeSize;
    // The pattern repeats a whole number of times around the shade, so it closes at the seam.
    // Example: holeSize 6 gives pitch 12, and with diameter 120, repeats = round(31.4) = 31.
    const double repeats = std::max(3.0, std::round(std::numbers::pi * p.diameter / pitch));
    const double u = phi * repeats / kTau;
    const double v = z / pitch;
    switch (p.pattern) {
    case HolePattern::none: return false;
    case HolePattern::grid: return frac(u) < 0.5 && frac(v) < 0.5;
    case HolePattern::bricks: {
        // In the bricks pattern, every odd pattern row is shifted by half a period.
        const bool oddRow = static_cast<long long>(std::floor(v)) % 2 != 0;
        return frac(u + (oddRow ? 0.5 : 0.0)) < 0.55 && frac(v) < 0.45;
    }
    // A diamond is the set of points whose taxicab distance from the period's centre is under
    // 0.28.
    case HolePattern::diamonds: return std::abs(frac(u) - 0.5) + std::abs(frac(v) - 0.5) < 0.28;
    // Slots are vertical strips, with no condition on v. Their ends keep 1.6 × margin from both
    // rims, a wider band than the other patterns keep.
    case HolePattern::slots: return frac(u) < 0.35 && z > 1.6 * margin && z < p.height - 1.6 * margin;
    // The stripes slant by one period around for every two periods up.
    case HolePattern::spiral: return frac(u + 0.5 * v) < 0.3;
    }
    return false;
}

namespace {

// The full mesh's vertices, grown into float bounds as Mesh::bounds() grows them.
struct FullBounds {
    // The bounds start inverted, so the first added point sets both the minimum and the maximum of
    // each axis.
    Bounds b{std::numeric_limits<float>::max(), std::numeric_limits<float>::max(),
             std::numeric_limits<float>::max(), std::numeric_limits<float>::lowest(),
             std::numeric_limits<float>::lowest(), std::numeric_limits<float>::lowest()};
    void add(const Vec3& p)
    {
        const float c[3] = {static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z)};
        for (std::size_t k = 0; k < 3; ++k) {
            b[k] = std::min(b[k], c[k]);
            b[k + 3] = std::max(b[k + 3], c[k]);
        }
    }
};

// The compact lamp: the full mesh's shade and plate over a subset of their
// grid lines. Corner positions are computed as the full mesh computes them,
// so every vertex is one of the full mesh's.
Mesh buildCompactLamp(const LampParams& p, const LampGrid& grid, double tolerance)
{
    const int columns = grid.columns;
    const int rows = grid.rows;
    // The tube wraps, so each corner row has `columns` corners; column 0 also closes the seam.
    // There are rows + 1 corner rows.
    const std::size_t corners = static_cast<std::size_t>(columns) * static_cast<std::size_t>(rows + 1);
    std::vector<Vec3> outer(corners), inner(corners);
    for (int j = 0; j <= rows; ++j)
        for (int i = 0; i < columns; ++i) {
            // These expressions match those of buildLamp's corner lambda term for term, so the
            // corners come out the same.
            const double theta = i * kTau / columns;
            const double r = lampRadius(p, theta, static_cast<double>(j) / rows);
            const double c = std::cos(theta), s = std::sin(theta);
            const double z = static_cast<double>(j) / rows * p.height;
            const std::size_t k = static_cast<std::size_t>(i + columns * j);
            outer[k] = Vec3{r * c, r * s, z};
            inner[k] = Vec3{(r - p.wall) * c, (r - p.wall) * s, z};
        }
    const CellMask mask = cleanMask(columns, rows, true, [&](int i, int j) { return !isHole(p, grid, i, j); });
    detail::SheetCorners used;
    Mesh mesh;
    // If markSheetCorners reports failure, the mesh is returned empty, before the plate is added.
    if (!detail::markSheetCorners(mask, columns, rows, true, used))
        return mesh;
    FullBounds bounds;
    // The bounds are grown from the grid corners whose used.index is 0, together with all plate
    // corners below. They are not taken from the compact mesh, so placeOnBed moves it exactly as
    // the full mesh would be moved.
    for (std::size_t k = 0; k < corners; ++k)
        if (used.index[k] == 0) {
            bounds.add(outer[k]);
            bounds.add(inner[k]);
        }
    sparseSheet(mesh, mask, columns, rows, true,
                chooseSheetLines(mask, columns, rows, true, outer, inner, tolerance), outer, inner);

    if (p.base != LampBase::none && lampBaseFits(p)) {
        // The plate as annulus() makes it, corner row 0 on the hole's edge.
        const int segments = std::max(columns / 2, 64);
        const double hole = std::max(lampBaseHole(p) / 2, 3.0);
        const std::size_t plateCorners = 2 * static_cast<std::size_t>(segments);
        std::vector<Vec3> top(plateCorners), bottom(plateCorners);
        for (int u = 0; u < segments; ++u) {
            const double theta = u * 2 * std::numbers::pi / segments;
            for (int v = 0; v <= 1; ++v) {
                // Corner row 0 lies on the hole's edge and row 1 at the middle of the wall. The
                // top sits at z = 2.4 and the bottom at 0.
                const double r = v == 0 ? hole : lampRadius(p, theta, 0) - p.wall / 2;
                const std::size_t k = static_cast<std::size_t>(u + segments * v);
                top[k] = Vec3{0 + r * std::cos(theta), 0 + r * std::sin(theta), 2.4};
                bottom[k] = Vec3{top[k].x, top[k].y, 0};
                bounds.add(top[k]);
                bounds.add(bottom[k]);
            }
        }
        // The mask is one fully solid row of `segments` cells, wrapped around, forming a closed
        // band from the hole to the wall.
        const CellMask solid(static_cast<std::size_t>(segments), 1);
        sparseSheet(mesh, solid, segments, 1, true,
                    chooseSheetLines(solid, segments, 1, true, top, bottom, tolerance), top, bottom);
    }
    mesh.placeOnBed(bounds.b);
    return mesh;
}

} // namespace

Mesh buildLamp(const LampParams& p, double cell, std::optional<double> compact)
{
    const LampGrid grid = lampGrid(p, cell);
    // The compact path builds its own corners and returns here; everything below is the full mesh.
    if (compact)
        return buildCompactLamp(p, grid, *compact);
    const int columns = grid.columns;
    const int rows = grid.rows;

    // The outer radius of every corner, computed once: the sheet asks each
    // corner for both faces, and the ribs make every corner's radius differ.
    std::vector<double> cosA(static_cast<std::size_t>(columns)), sinA(cosA.size());
    // Each column's cosine and sine are computed once and reused by every row.
    for (int i = 0; i < columns; ++i) {
        const double theta = i * kTau / columns;
        cosA[static_cast<std::size_t>(i)] = std::cos(theta);
        sinA[static_cast<std::size_t>(i)] = std::sin(theta);
    }
    std::vector<double> radius(static_cast<std::size_t>(columns) * static_cast<std::size_t>(rows + 1));
    for (int j = 0; j <= rows; ++j)
        for (int i = 0; i < columns; ++i)
            radius[static_cast<std::size_t>(i + columns * j)] = lampRadius(p, i * kTau / columns,
                                                                           static_cast<double>(j) / rows);

    // inset 0 gives the outer face and inset = wall gives the inner face, offset horizontally
    // along the radius.
    auto corner = [&](int i, int j, double inset) {
        const std::size_t k = static_cast<std::size_t>(i);
        const double r = radius[k + static_cast<std::size_t>(columns) * static_cast<std::size_t>(j)] - inset;
        return Vec3{r * cosA[k], r * sinA[k], static_cast<double>(j) / rows * p.height};
    };

    Mesh mesh;
    sheet(
        mesh, columns, rows, true, [&](int i, int j) { return !isHole(p, grid, i, j); },
        [&](int i, int j) { return corner(i, j, 0); }, [&](int i, int j) { return corner(i, j, p.wall); });

    if (p.base != LampBase::none && lampBaseFits(p)) {
        // The outer edge is at mid-wall, so the plate overlaps the shade's wall. The inner edge is
        // the hole radius, at least 3 mm, and the plate spans z = 0 … 2.4, as in the compact
        // branch.
        annulus(
            mesh, [&](double theta) { return lampRadius(p, theta, 0) - p.wall / 2; }, std::max(columns / 2, 64), 0,
            0, std::max(lampBaseHole(p) / 2, 3.0), 0, 2.4);
    }
    mesh.placeOnBed();
    return mesh;
}

} // namespace vt
