#pragma once
// Closed solids around the z axis. Radians from +x towards +y; millimetres.
#include <cmath>
#include <functional>
#include <numbers>
#include <vector>

#include "core/mesh/mesh.h"
#include "core/mesh/sheet.h"
#include "core/work/progress.h"

namespace vt {

// One point of a profile of revolution: a height and a radius that may vary with the angle.
struct ProfilePoint {
    double z = 0;
    std::function<double(double theta)> radius;
};
using Profile = std::vector<ProfilePoint>;

// A circle of radius r, as a profile radius function.
inline std::function<double(double)> constantRadius(double r)
{
    return [r](double) { return r; };
}

// A thick-walled tube between an outer and an inner profile, `segments` vertices
// per ring, with end caps joining first to first and last to last. Profiles of
// fewer than two points add nothing. Adds (outer + inner points) × segments
// vertices and twice that many triangles; the radius functions are called once
// per vertex. An inner radius of 0 gives a solid body. `progress` hears of
// every ring made.
void lathe(Mesh& mesh, const Profile& outer, const Profile& inner, int segments, const Progress& progress = {});

// A slab on a polar grid between radii r0 and r1, its faces at heights bottom(θ, r)
// and top(θ, r). Cells whose centre fails `solid` are holes. Adds nothing when
// rings or segments is not positive or no cell is solid.
template <typename BottomFn, typename TopFn, typename SolidFn>
void polarSlab(Mesh& mesh, BottomFn&& bottom, TopFn&& top, int rings, int segments, double r0, double r1,
               SolidFn&& solid);

template <typename BottomFn, typename TopFn>
void polarSlab(Mesh& mesh, BottomFn&& bottom, TopFn&& top, int rings, int segments, double r0, double r1)
{
    polarSlab(mesh, bottom, top, rings, segments, r0, r1, [](double, double) { return true; });
}

template <typename BottomFn, typename TopFn, typename SolidFn>
void polarSlab(Mesh& mesh, BottomFn&& bottom, TopFn&& top, int rings, int segments, double r0, double r1,
               SolidFn&& solid)
{
    if (rings <= 0 || segments <= 0)
        return;
    auto rad = [&](int j) { return r0 + (r1 - r0) * j / rings; };
    auto at = [&](int i, int j, auto&& height) {
        const double theta = i * 2 * std::numbers::pi / segments;
        const double r = rad(j);
        return Vec3{r * std::cos(theta), r * std::sin(theta), height(theta, r)};
    };
    auto cellSolid = [&](int i, int j) {
        const double theta = (i + 0.5) * 2 * std::numbers::pi / segments;
        return static_cast<bool>(solid(theta, (rad(j) + rad(j + 1)) / 2));
    };
    sheet(
        mesh, segments, rings, true, cellSolid, [&](int i, int j) { return at(i, j, top); },
        [&](int i, int j) { return at(i, j, bottom); });
}

} // namespace vt
