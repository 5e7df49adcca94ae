/*
 * Implements the non-template steps behind sheet(), plus annulus as a one-row wrapping sheet.
 * sheet() calls cleanMask, then markSheetCorners, which marks used corners with 0 and counts them.
 * It then writes an A/B vertex pair per marked corner, storing the A index in place of the 0.
 * Finally it calls emitSheetTriangles, which relies on each B vertex being its A index plus one.
 */
#include "core/mesh/sheet.h"

#include <cmath>
#include <numbers>

namespace vt {

void cleanMaskInPlace(CellMask& m, int nu, int nv, bool wrap)
{
    // Without wrap, the last column has no right neighbour, so windows stop at nu−2; with wrap,
    // column nu−1 pairs with column 0.
    const int lastU = wrap ? nu - 1 : nu - 2;
    // Filling one cell can leave a new diagonal-only pair beside it, so passes repeat until one
    // changes nothing.
    for (int pass = 0; pass < 8; ++pass) {
        bool changed = false;
        for (int v = 0; v + 1 < nv; ++v) {
            for (int u = 0; u <= lastU; ++u) {
                const int u1 = (u + 1) % nu;
                std::uint8_t& a = m[static_cast<std::size_t>(u + nu * v)];
                std::uint8_t& b = m[static_cast<std::size_t>(u1 + nu * v)];
                const std::uint8_t c = m[static_cast<std::size_t>(u + nu * (v + 1))];
                const std::uint8_t d = m[static_cast<std::size_t>(u1 + nu * (v + 1))];
                // In a 2×2 window the solid cells lie on one diagonal only; filling an empty cell
                // joins them along an edge.
                if (a && d && !b && !c) {
                    b = 1;
                    changed = true;
                } else if (b && c && !a && !d) {
                    a = 1;
                    changed = true;
                }
            }
        }
        if (!changed)
            break;
    }
}

namespace detail {

bool markSheetCorners(const CellMask& m, int nu, int nv, bool wrap, SheetCorners& corners)
{
    // Without wrap, a row of nu cells has nu+1 corners; with wrap, corner nu is corner 0, so there
    // are nu.
    corners.perRow = wrap ? nu : nu + 1;
    const int n = corners.perRow;
    // nv cell rows have nv+1 corner rows.
    corners.index.assign(static_cast<std::size_t>(n) * static_cast<std::size_t>(nv + 1), -1);
    bool any = false;
    // Marked corners hold 0 until their vertices are made.
    for (int v = 0; v < nv; ++v) {
        for (int u = 0; u < nu; ++u) {
            if (!m[static_cast<std::size_t>(u + nu * v)])
                continue;
            any = true;
            const int u1 = wrap ? (u + 1) % nu : u + 1;
            corners.index[static_cast<std::size_t>(u + n * v)] = 0;
            corners.index[static_cast<std::size_t>(u1 + n * v)] = 0;
            corners.index[static_cast<std::size_t>(u1 + n * (v + 1))] = 0;
            corners.index[static_cast<std::size_t>(u + n * (v + 1))] = 0;
        }
    }
    corners.used = 0;
    // Each corner counts once however many cells share it: two side-by-side cells mark 6 corners,
    // not 8.
    for (const std::int32_t mark : corners.index)
        corners.used += mark == 0 ? 1 : 0;
    return any;
}

void emitSheetTriangles(Mesh& mesh, const CellMask& m, int nu, int nv, bool wrap, const SheetCorners& corners)
{
    const int n = corners.perRow;
    auto solid = [&](int u, int v) { return m[static_cast<std::size_t>(u + nu * v)] != 0; };
    auto corner = [&](int u, int v) { return corners.index[static_cast<std::size_t>(u + n * v)]; };

    std::size_t triangles = 0;
    for (int v = 0; v < nv; ++v)
        for (int u = 0; u < nu; ++u)
            triangles += solid(u, v) ? 12 : 0; // faces plus at most four walls
    mesh.reserveMore(0, triangles);

    for (int v = 0; v < nv; ++v) {
        for (int u = 0; u < nu; ++u) {
            if (!solid(u, v))
                continue;
            const int u1 = wrap ? (u + 1) % nu : u + 1;
            const std::int32_t a00 = corner(u, v), a10 = corner(u1, v);
            const std::int32_t a11 = corner(u1, v + 1), a01 = corner(u, v + 1);
            // Each B vertex was added right after its A vertex.
            const std::int32_t b00 = a00 + 1, b10 = a10 + 1, b11 = a11 + 1, b01 = a01 + 1;

            // Face B is wound opposite to face A so the two faces point apart; endShell() then
            // decides which way is outward.
            mesh.tri(a00, a10, a11);
            mesh.tri(a00, a11, a01);
            mesh.tri(b00, b01, b11);
            mesh.tri(b00, b11, b10);

            // A wall goes only where the neighbour across the edge is empty or outside the grid,
            // so solid neighbours share no internal faces and the shell stays closed.
            if (!(v - 1 >= 0 && solid(u, v - 1))) {
                mesh.tri(a10, a00, b00);
                mesh.tri(a10, b00, b10);
            }
            // With wrap, column nu−1's right neighbour is column 0, so the seam gets no wall
            // between solid cells.
            const bool rightSolid = wrap ? solid((u + 1) % nu, v) : (u + 1 < nu && solid(u + 1, v));
            if (!rightSolid) {
                mesh.tri(a11, a10, b10);
                mesh.tri(a11, b10, b11);
            }
            if (!(v + 1 < nv && solid(u, v + 1))) {
                mesh.tri(a01, a11, b11);
                mesh.tri(a01, b11, b01);
            }
            const bool leftSolid = wrap ? solid((u - 1 + nu) % nu, v) : (u - 1 >= 0 && solid(u - 1, v));
            if (!leftSolid) {
                mesh.tri(a00, a01, b01);
                mesh.tri(a00, b01, b00);
            }
        }
    }
}

} // namespace detail

void annulus(Mesh& mesh, const std::function<double(double)>& radius, int segments, double cx, double cy,
             double r0, double z0, double z1)
{
    auto at = [&](int u, int v, double z) {
        const double theta = u * 2 * std::numbers::pi / segments;
        // Corner row 0 lies at r0 and row 1 at radius(θ), so the single cell row spans the ring;
        // face A is at z1 and face B at z0.
        const double r = v == 0 ? r0 : radius(theta);
        return Vec3{cx + r * std::cos(theta), cy + r * std::sin(theta), z};
    };
    // With every cell solid and wrap on, walls form only along the inner and outer rims.
    sheet(
        mesh, segments, 1, true, [](int, int) { return true; }, [&](int u, int v) { return at(u, v, z1); },
        [&](int u, int v) { return at(u, v, z0); });
}

} // namespace vt
