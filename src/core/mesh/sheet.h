#pragma once
// Relief sheets: a grid of nu × nv cells, a mask of solid cells and two
// position callbacks (face A and face B) become one closed, outward-facing
// shell, with walls along every border between a solid cell and an empty one
// or the grid's edge. With `wrap` the first direction closes on itself (a tube).
//
// Callbacks are template parameters so the hot loops pay no indirect call:
//   mask(u, v) -> bool          once per cell
//   faceA(u, v), faceB(u, v)    -> Vec3, once per used corner (u < nu when wrapping)
//   lightOf(u, v) -> double     once per used corner; omitted, every vertex gets -1
// Vertices come in pairs A then B, corner by corner, row by row.
#include <cstdint>
#include <functional>
#include <type_traits>
#include <vector>

#include "core/mesh/mesh.h"

namespace vt {

using CellMask = std::vector<std::uint8_t>;

// Fills one of the two empty cells beside every pair of solid cells that touch
// only at a corner (at most 8 passes), so no vertex is shared at a bare corner.
// `mask` holds nu × nv entries, entry u + nu·v; cells are only ever added.
void cleanMaskInPlace(CellMask& mask, int nu, int nv, bool wrap);

template <typename MaskFn>
CellMask cleanMask(int nu, int nv, bool wrap, MaskFn&& mask)
{
    CellMask m(static_cast<std::size_t>(nu > 0 && nv > 0 ? nu * nv : 0));
    for (int v = 0; v < nv; ++v)
        for (int u = 0; u < nu; ++u)
            m[static_cast<std::size_t>(u + nu * v)] = mask(u, v) ? 1 : 0;
    cleanMaskInPlace(m, nu, nv, wrap);
    return m;
}

struct NoLight {};

namespace detail {

// The used corners of a cleaned mask, as indices into the A vertex pairs.
struct SheetCorners {
    int perRow = 0;                       // nu when wrapping, else nu + 1
    std::vector<std::int32_t> index;      // A-vertex index per corner, -1 when unused
    std::size_t used = 0;
};

// Marks the corners of the solid cells; false when no cell is solid.
bool markSheetCorners(const CellMask& m, int nu, int nv, bool wrap, SheetCorners& corners);
// Faces and walls of every solid cell, with the vertices already made.
void emitSheetTriangles(Mesh& mesh, const CellMask& m, int nu, int nv, bool wrap, const SheetCorners& corners);

} // namespace detail

template <typename MaskFn, typename FaceAFn, typename FaceBFn, typename LightFn = NoLight>
void sheet(Mesh& mesh, int nu, int nv, bool wrap, MaskFn&& mask, FaceAFn&& faceA, FaceBFn&& faceB,
           LightFn&& lightOf = NoLight{})
{
    if (nu <= 0 || nv <= 0)
        return;
    const CellMask m = cleanMask(nu, nv, wrap, mask);
    detail::SheetCorners corners;
    if (!detail::markSheetCorners(m, nu, nv, wrap, corners))
        return;
    mesh.beginShell();
    mesh.reserveMore(corners.used * 2, 0);
    for (int v = 0; v <= nv; ++v) {
        for (int u = 0; u < corners.perRow; ++u) {
            std::int32_t& slot = corners.index[static_cast<std::size_t>(u + corners.perRow * v)];
            if (slot < 0)
                continue;
            double light = kNoLight;
            if constexpr (!std::is_same_v<std::decay_t<LightFn>, NoLight>)
                light = lightOf(u, v);
            const Vec3 a = faceA(u, v);
            const Vec3 b = faceB(u, v);
            slot = mesh.addVertex(a, light);
            mesh.addVertex(b, light);
        }
    }
    detail::emitSheetTriangles(mesh, m, nu, nv, wrap, corners);
    mesh.endShell();
}

// A flat ring around the vertical axis through (cx, cy): between radius r0 and
// radius(θ), from z0 to z1, in `segments` equal angular steps. r0 = 0 gives a disc.
void annulus(Mesh& mesh, const std::function<double(double)>& radius, int segments, double cx, double cy,
             double r0, double z0, double z1);

} // namespace vt
