#pragma once
// The closed surface of a set of columns standing on an nu × nv grid of
// cells: cell (u, v) holds the levels [lo, hi) (none when hi ≤ lo), cell
// (u, v) spanning x0 + u·dx … x0 + (u + 1)·dx and y0 + v·dy … y0 + (v + 1)·dy,
// level l spanning z = l·dz … (l + 1)·dz. It is the boundary of the union of
// the cells' unit blocks: a quad on every block face with no block behind it,
// walls one level high, so every edge runs between lattice points and is met
// by its reverse. Lattice points are shared, also where two columns touch only
// along an edge or at a corner (the surface then touches itself there, and
// each directed edge is balanced by its reverse rather than met once).
//
// interval(u, v) -> std::pair<int, int> {lo, hi} is called once per cell;
// levels must lie in 0 … 32767.
#include <cstdint>
#include <utility>
#include <vector>

#include "core/mesh/mesh.h"

namespace vt {

struct ColumnGrid {
    int nu = 0, nv = 0;
    double x0 = 0, y0 = 0, dx = 1, dy = 1, dz = 1;
};

namespace detail {
// The surface of the columns whose intervals are given per cell (entry u + nu·v).
void emitColumns(Mesh& mesh, const ColumnGrid& grid, const std::vector<std::int16_t>& lo,
                 const std::vector<std::int16_t>& hi);
} // namespace detail

template <typename IntervalFn>
void columns(Mesh& mesh, const ColumnGrid& grid, IntervalFn&& interval)
{
    if (grid.nu <= 0 || grid.nv <= 0)
        return;
    const std::size_t cells = static_cast<std::size_t>(grid.nu) * static_cast<std::size_t>(grid.nv);
    std::vector<std::int16_t> lo(cells), hi(cells);
    for (int v = 0; v < grid.nv; ++v)
        for (int u = 0; u < grid.nu; ++u) {
            const std::pair<int, int> span = interval(u, v);
            const std::size_t i = static_cast<std::size_t>(u) + static_cast<std::size_t>(grid.nu) * v;
            lo[i] = static_cast<std::int16_t>(span.first);
            hi[i] = static_cast<std::int16_t>(std::max(span.first, span.second));
        }
    detail::emitColumns(mesh, grid, lo, hi);
}

} // namespace vt
