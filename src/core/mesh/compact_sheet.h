#pragma once
// Compact relief sheets: the closed solid sheet() builds, with far fewer
// triangles. The relief face (face A) follows the full grid within a
// tolerance of depth: grid points are added one at a time where the surface
// departs most (greedy insertion into a constrained Delaunay triangulation)
// until no grid point of the relief is farther than the tolerance. The back
// (face B, depth 0) takes only the outline's corners, and every wall is one
// polygon per straight stretch of the outline (the relief's edge above, the
// back's edge below), so plane parts cost as few triangles as keep the solid
// closed and nothing meets at a T-junction.
//
// All the planning happens on integer corner coordinates (u, v) of the grid,
// where the orientation and in-circle tests are exact; the caller maps
// (u, v, depth) to 3-D afterwards, as for sheet().
#include <array>
#include <cstdint>
#include <span>
#include <type_traits>
#include <vector>

#include "core/mesh/mesh.h"
#include "core/mesh/sheet.h"
#include "core/work/progress.h"

namespace vt {

struct CompactOptions {
    double tolerance = 0.02; // largest depth error at any grid point (same unit as the depths)
    // When positive, no triangle spans more than this many columns: a sheet
    // bent along u keeps every chord within the tolerance of its arc.
    int columnStep = 0;
    // The relief is planned in strips along v, each on its own: 0 picks the
    // number from the grid's size. The result depends on the strips alone,
    // never on the threads that plan them.
    int strips = 0;
    int threads = 0; // threads planning the strips; 0: one per core
    // Hears of the planning, which takes the time on a noisy relief.
    Progress progress{};
};

// Largest grid side planned compactly; beyond it the exact integer tests
// could overflow, and compactSheet() falls back to the full grid.
inline constexpr int kMaxCompactSide = 16384;

// The 2-D plan of a compact sheet. Corner u lies in [0, nu] (in [0, nu) when
// wrapping: the seam's corners are shared), v in [0, nv]. Triangles index
// `vertices` and wind so that the solid, once mapped like sheet()'s faces,
// is consistently oriented: the front counter-clockwise in (u, v), the back
// the other way, the walls accordingly.
struct CompactPlan {
    struct Vertex {
        std::int32_t u = 0, v = 0;
        bool back = false; // depth 0 (face B) rather than the relief (face A)
    };
    using Triangle = std::array<std::int32_t, 3>;
    std::vector<Vertex> vertices;
    std::vector<Triangle> front;
    std::vector<Triangle> back;
    std::vector<Triangle> walls;
};

// Plans a sheet over a cleaned mask (nu × nv cells, entry u + nu·v, see
// cleanMask) whose corner depths are `depth`, entry u + perRow·v with perRow
// nu when wrapping, else nu + 1; only corners of solid cells are read.
// Depths must be positive. An empty mask gives an empty plan.
CompactPlan planCompactSheet(const CellMask& mask, int nu, int nv, bool wrap, std::span<const float> depth,
                             const CompactOptions& options);

// Adds the compact sheet as one closed, outward-facing shell, like sheet():
//   mask(u, v) -> bool                  once per cell
//   depth(u, v) -> double               once per used corner, positive
//   at(u, v, depth) -> Vec3             the point at that depth under corner (u, v)
//   lightOf(u, v) -> double             per vertex; omitted, every vertex gets -1
// Face A is at(u, v, depth(u, v)), face B at(u, v, 0).
template <typename MaskFn, typename DepthFn, typename AtFn, typename LightFn = NoLight>
void compactSheet(Mesh& mesh, int nu, int nv, bool wrap, MaskFn&& mask, DepthFn&& depth, AtFn&& at,
                  const CompactOptions& options, LightFn&& lightOf = NoLight{})
{
    if (nu <= 0 || nv <= 0)
        return;
    const CellMask m = cleanMask(nu, nv, wrap, mask);
    detail::SheetCorners corners;
    if (!detail::markSheetCorners(m, nu, nv, wrap, corners))
        return;
    const std::size_t perRow = static_cast<std::size_t>(corners.perRow);
    std::vector<float> depths(corners.index.size(), 0.0f);
    for (int v = 0; v <= nv; ++v)
        for (int u = 0; u < corners.perRow; ++u) {
            const std::size_t k = static_cast<std::size_t>(u) + perRow * static_cast<std::size_t>(v);
            if (corners.index[k] == 0)
                depths[k] = static_cast<float>(depth(u, v));
        }
    auto light = [&](int u, int v) {
        if constexpr (std::is_same_v<std::decay_t<LightFn>, NoLight>)
            return double(kNoLight);
        else
            return double(lightOf(u, v));
    };
    auto depthAt = [&](int u, int v) {
        return double(depths[static_cast<std::size_t>(u) + perRow * static_cast<std::size_t>(v)]);
    };
    if (nu > kMaxCompactSide || nv > kMaxCompactSide) {
        sheet(
            mesh, nu, nv, wrap, [&](int u, int v) { return m[static_cast<std::size_t>(u + nu * v)] != 0; },
            [&](int u, int v) { return at(u, v, depthAt(u, v)); }, [&](int u, int v) { return at(u, v, 0.0); },
            light);
        return;
    }
    const CompactPlan plan = planCompactSheet(m, nu, nv, wrap, depths, options);
    mesh.beginShell();
    const std::int32_t base = mesh.vertexCount();
    mesh.reserveMore(plan.vertices.size(), plan.front.size() + plan.back.size() + plan.walls.size());
    for (const CompactPlan::Vertex& p : plan.vertices)
        mesh.addVertex(at(p.u, p.v, p.back ? 0.0 : depthAt(p.u, p.v)), light(p.u, p.v));
    for (const auto* part : {&plan.front, &plan.back, &plan.walls})
        for (const CompactPlan::Triangle& t : *part)
            mesh.tri(base + t[0], base + t[1], base + t[2]);
    mesh.endShell();
}

} // namespace vt
