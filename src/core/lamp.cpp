/*
 * Turns lamp-shade settings into a printable mesh. fromJson and toJson carry the settings through
 * a parameter map. buildLamp sizes a cell grid with lampGrid and samples the outer radius at every
 * grid corner from lampRadius, which combines the spline profile, ribs and waves. It hands the
 * sheet builder an outer face and an inner face one wall apart, leaving out the cells that isHole
 * marks. When a base is chosen and lampBaseFits passes, it adds a ring at the bottom and then
 * places the mesh on the bed.
 */
#include "core/lamp.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <numbers>
#include <vector>

#include "core/param_read.h"
#include "core/sheet.h"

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
    return r < m ? r : 0.0;
}

double frac(double x) { return x - std::floor(x); }

} // namespace

std::optional<LampProfile> profilePreset(std::string_view name)
{
    for (const ProfilePreset& preset : kProfilePresets)
        if (preset.name == name)
            return preset.factors;
    return std::nullopt;
}

LampParams LampParams::fromJson(const Json& map)
{
    using namespace params;
    const LampParams d;
    LampParams p;
    p.height = readReal(map, "height", d.height, 40, 300);
    p.diameter = readReal(map, "diameter", d.diameter, 40, 250);
    // The profile is taken only as a whole. A missing list, or one of another length, keeps the
    // default. In an accepted list, a non-numeric or non-finite entry becomes 1 and every other
    // entry is clamped to 0.15 … 1.
    if (const Json* list = entry(map, "profile"); list && list->is_array() && list->size() == p.profile.size()) {
        for (std::size_t i = 0; i < p.profile.size(); ++i) {
            const Json& e = (*list)[i];
            const double x = e.is_number() ? e.get<double>() : NAN;
            p.profile[i] = std::isfinite(x) ? std::clamp(x, 0.15, 1.0) : 1.0;
        }
    }
    p.twist = readReal(map, "twist", d.twist, -360, 360);
    p.ribs = readInt(map, "ribs", d.ribs, 0, 48);
    p.ribDepth = readReal(map, "ribDepth", d.ribDepth, 0, 0.25);
    p.waves = readInt(map, "waves", d.waves, 0, 16);
    p.waveDepth = readReal(map, "waveDepth", d.waveDepth, 0, 0.2);
    p.wall = readReal(map, "wall", d.wall, 0.8, 4.0);
    p.pattern = readEnum(map, "pattern", kHolePatternNames, d.pattern);
    p.holeSize = readReal(map, "holeSize", d.holeSize, 2, 20);
    p.base = readEnum(map, "base", kLampBaseNames, d.base);
    p.customHole = readReal(map, "customHole", d.customHole, 10, 120);
    return p;
}

Json LampParams::toJson() const
{
    Json j = Json::object();
    j["height"] = height;
    j["diameter"] = diameter;
    j["profile"] = Json::array();
    for (const double f : profile)
        j["profile"].push_back(f);
    j["twist"] = twist;
    j["ribs"] = ribs;
    j["ribDepth"] = ribDepth;
    j["waves"] = waves;
    j["waveDepth"] = waveDepth;
    j["wall"] = wall;
    j["pattern"] = std::string(holePatternName(pattern));
    j["holeSize"] = holeSize;
    j["base"] = std::string(lampBaseName(base));
    j["customHole"] = customHole;
    return j;
}

double lampBaseHole(const LampParams& p)
{
    switch (p.base) {
    case LampBase::none: return 0;
    case LampBase::e14: return 29;
    case LampBase::e27: return 40.5;
    case LampBase::led: return 39;
    case LampBase::custom: return p.customHole;
    }
    return 0;
}

// A Catmull-Rom spline through the factors, spaced evenly from the bottom (t = 0) to the top (t =
// 1). An empty list gives 1 and a single entry gives a constant.
double profileAt(std::span<const double> p, double t)
{
    const int n = static_cast<int>(p.size());
    if (n == 0)
        return 1.0;
    if (n == 1)
        return p[0];
    // A NaN height would index outside the list; treat it as the bottom.
    t = std::isnan(t) ? 0.0 : std::clamp(t, 0.0, 1.0);
    const int b = n - 1;
    int s = static_cast<int>(std::floor(t * b));
    // At t = 1 the segment would start past the last point, so the last segment is used with u =
    // 1, which yields the last factor exactly.
    if (s >= b)
        s = n - 2;
    // End points stand in for missing neighbours. Example: with 5 factors and t = 0.6, b = 4 and
    // t·b = 2.4, so s = 2 and u = 0.4; the curve runs from p[2] to p[3], shaped by p[1] and p[4].
    auto at = [&](int i) { return p[static_cast<std::size_t>(std::clamp(i, 0, b))]; };
    const double p0 = at(s - 1), p1 = at(s), p2 = at(s + 1), p3 = at(s + 2);
    const double u = t * b - s;
    const double r = 0.5 * (2 * p1 + (p2 - p0) * u + (2 * p0 - 5 * p1 + 4 * p2 - p3) * u * u +
                            (3 * p1 - p0 - 3 * p2 + p3) * u * u * u);
    return std::clamp(r, 0.1, 1.2);
}

double lampRadius(const LampParams& p, double theta, double t)
{
    // The rib phase shifts by the twist from bottom to top, so a twist of 90 turns the ribs a
    // quarter round over the full height.
    double r = p.diameter / 2 * profileAt(p.profile, t);
    if (p.ribs > 0) {
        const double tau = degreesToRadians(p.twist);
        r *= 1 + p.ribDepth * std::cos(p.ribs * (theta - tau * t));
    }
    if (p.waves > 0)
        r *= 1 + p.waveDepth * std::sin(p.waves * 2 * std::numbers::pi * t);
    // The floor of wall + 3 keeps the inner face at least 3 mm from the axis.
    return std::max(r, p.wall + 3);
}

bool lampBaseFits(const LampParams& p)
{
    if (p.base == LampBase::none)
        return true;
    // Tests the narrowest bottom radius, which is a rib valley when ribs are on; the waves add
    // nothing at t = 0. Example: diameter 100, bottom factor 1, ribDepth 0.1 and wall 2 give an
    // inner radius of 43. E27 needs 40.5/2 + 4 = 24.25, so it fits.
    const double valley = p.ribs >= 1 ? 1 - p.ribDepth : 1.0;
    const double bottom = p.diameter / 2 * profileAt(p.profile, 0) * valley;
    return lampBaseHole(p) / 2 + 4 < bottom - p.wall;
}


LampGrid lampGrid(const LampParams& p, double cell)
{
    assert(cell > 0 && std::isfinite(cell));
    // Example: diameter 100, height 150 and cell 2 give 157 columns × 75 rows.
    const double columns = std::round(std::numbers::pi * p.diameter / cell);
    const double rows = std::round(p.height / cell);
    return {static_cast<int>(std::max(24.0, columns)), static_cast<int>(std::max(6.0, rows))};
}

bool isHole(const LampParams& p, const LampGrid& grid, int i, int j)
{
    if (p.pattern == HolePattern::none)
        return false;
    const double t = (j + 0.5) / grid.rows;
    const double z = t * p.height;
    const double margin = std::max(p.holeSize, 8.0);
    if (z < margin || z > p.height - margin)
        return false;
    // The angle is taken back by the twist at this height, so the holes turn with the ribs.
    const double phi = wrapInto((i + 0.5) * kTau / grid.columns - degreesToRadians(p.twist) * t, kTau);
    const double pitch = 2 * p.holeSize;
    // A whole number of repeats around, at least 3, lets the pattern meet itself at the seam.
    const double repeats = std::max(3.0, std::round(std::numbers::pi * p.diameter / pitch));
    const double u = phi * repeats / kTau;
    const double v = z / pitch;
    // Each case tests where the cell centre falls within its pitch. Bricks shift odd rows by half
    // a pitch. Diamonds use the distance |du| + |dv| from the centre. Slots stay within wider
    // margins. Spiral is a band slanting half a repeat per pitch of height.
    switch (p.pattern) {
    case HolePattern::none: return false;
    case HolePattern::grid: return frac(u) < 0.5 && frac(v) < 0.5;
    case HolePattern::bricks: {
        const bool oddRow = static_cast<long long>(std::floor(v)) % 2 != 0;
        return frac(u + (oddRow ? 0.5 : 0.0)) < 0.55 && frac(v) < 0.45;
    }
    case HolePattern::diamonds: return std::abs(frac(u) - 0.5) + std::abs(frac(v) - 0.5) < 0.28;
    case HolePattern::slots: return frac(u) < 0.35 && z > 1.6 * margin && z < p.height - 1.6 * margin;
    case HolePattern::spiral: return frac(u + 0.5 * v) < 0.3;
    }
    return false;
}

Mesh buildLamp(const LampParams& p, double cell)
{
    const LampGrid grid = lampGrid(p, cell);
    const int columns = grid.columns;
    const int rows = grid.rows;

    // The outer radius of every corner, computed once: the sheet asks each
    // corner for both faces, and the ribs make every corner's radius differ.
    std::vector<double> cosA(static_cast<std::size_t>(columns)), sinA(cosA.size());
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

    auto corner = [&](int i, int j, double inset) {
        const std::size_t k = static_cast<std::size_t>(i);
        const double r = radius[k + static_cast<std::size_t>(columns) * static_cast<std::size_t>(j)] - inset;
        return Vec3{r * cosA[k], r * sinA[k], static_cast<double>(j) / rows * p.height};
    };

    Mesh mesh;
    sheet(
        mesh, columns, rows, true, [&](int i, int j) { return !isHole(p, grid, i, j); },
        [&](int i, int j) { return corner(i, j, 0); }, [&](int i, int j) { return corner(i, j, p.wall); });

    // A base whose hole would leave less than 4 mm inside the wall is skipped; no ring is added.
    if (p.base != LampBase::none && lampBaseFits(p)) {
        annulus(
            mesh, [&](double theta) { return lampRadius(p, theta, 0) - p.wall / 2; }, std::max(columns / 2, 64), 0,
            0, std::max(lampBaseHole(p) / 2, 3.0), 0, 2.4);
    }
    mesh.placeOnBed();
    return mesh;
}

} // namespace vt
