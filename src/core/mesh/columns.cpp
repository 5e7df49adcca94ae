/*
 * Builds the closed surface of stacked unit blocks in two passes. The first pass finds, for each
 * lattice corner, the span of levels its up to four cells reach, and lays out a slot range per
 * corner by prefix sums. The second pass walks the cells and emits bottom, top and one-level side
 * quads, creating each vertex lazily in its slot so that neighbouring columns share lattice
 * points.
 */
#include "core/mesh/columns.h"

#include <algorithm>
#include <limits>

namespace vt::detail {

void emitColumns(Mesh& mesh, const ColumnGrid& g, const std::vector<std::int16_t>& lo,
                 const std::vector<std::int16_t>& hi)
{
    const int nu = g.nu, nv = g.nv;
    auto cell = [&](int u, int v) { return static_cast<std::size_t>(u) + static_cast<std::size_t>(nu) * v; };
    // Cells outside the grid count as empty, so the outer sides of border cells always get walls.
    auto filled = [&](int u, int v, int level) {
        if (u < 0 || v < 0 || u >= nu || v >= nv)
            return false;
        const std::size_t i = cell(u, v);
        return level >= lo[i] && level < hi[i];
    };

    // Each lattice corner keeps a run of vertex slots from the lowest to the
    // highest level any of its four cells reaches, filled when first used.
    const int perRow = nu + 1;
    const std::size_t corners = static_cast<std::size_t>(perRow) * static_cast<std::size_t>(nv + 1);
    std::vector<std::int16_t> bottom(corners, std::numeric_limits<std::int16_t>::max());
    std::vector<std::uint32_t> offset(corners + 1, 0);
    for (int v = 0; v <= nv; ++v)
        for (int u = 0; u <= nu; ++u) {
            // A column [lo, hi) uses levels lo … hi, top face included. Example: cells [2, 5) and
            // [0, 3) at one corner give low 0, high 5 and 6 slots; a corner with no non-empty cell
            // gets none.
            int low = std::numeric_limits<int>::max(), high = -1;
            for (int cv = v - 1; cv <= v; ++cv)
                for (int cu = u - 1; cu <= u; ++cu) {
                    if (cu < 0 || cv < 0 || cu >= nu || cv >= nv)
                        continue;
                    const std::size_t i = cell(cu, cv);
                    if (hi[i] <= lo[i])
                        continue;
                    low = std::min<int>(low, lo[i]);
                    high = std::max<int>(high, hi[i]);
                }
            const std::size_t c = static_cast<std::size_t>(u) + static_cast<std::size_t>(perRow) * v;
            if (high >= 0)
                bottom[c] = static_cast<std::int16_t>(low);
            // As a prefix sum, offset[c] is corner c's first slot and offset[corners] the total.
            offset[c + 1] = offset[c] + static_cast<std::uint32_t>(high >= 0 ? high - low + 1 : 0);
        }
    std::vector<std::int32_t> slots(offset[corners], -1);
    auto vertex = [&](int u, int v, int level) {
        const std::size_t c = static_cast<std::size_t>(u) + static_cast<std::size_t>(perRow) * v;
        // Any level used at a corner lies within its low … high, so this index stays in range; -1
        // marks a vertex not yet made.
        std::int32_t& slot = slots[offset[c] + static_cast<std::size_t>(level - bottom[c])];
        if (slot < 0)
            slot = mesh.addVertex(g.x0 + u * g.dx, g.y0 + v * g.dy, level * g.dz);
        return slot;
    };
    auto quad = [&](std::array<int, 3> a, std::array<int, 3> b, std::array<int, 3> c, std::array<int, 3> d) {
        mesh.quad(vertex(a[0], a[1], a[2]), vertex(b[0], b[1], b[2]), vertex(c[0], c[1], c[2]),
                  vertex(d[0], d[1], d[2]));
    };

    mesh.beginShell();
    for (int v = 0; v < nv; ++v)
        for (int u = 0; u < nu; ++u) {
            const std::size_t i = cell(u, v);
            const int l0 = lo[i], l1 = hi[i];
            if (l1 <= l0)
                continue;
            // The bottom runs clockwise seen from above and the top counter-clockwise, so each
            // faces away from the block.
            quad({u, v, l0}, {u, v + 1, l0}, {u + 1, v + 1, l0}, {u + 1, v, l0});
            quad({u, v, l1}, {u + 1, v, l1}, {u + 1, v + 1, l1}, {u, v + 1, l1});
            // Walls are emitted level by level, only where the neighbour lacks that level. A [0,
            // 3) column beside a [1, 2) one gets walls on that side at levels 0 and 2 only.
            for (int l = l0; l < l1; ++l) {
                const int t = l + 1;
                if (!filled(u - 1, v, l))
                    quad({u, v, l}, {u, v, t}, {u, v + 1, t}, {u, v + 1, l});
                if (!filled(u + 1, v, l))
                    quad({u + 1, v, l}, {u + 1, v + 1, l}, {u + 1, v + 1, t}, {u + 1, v, t});
                if (!filled(u, v - 1, l))
                    quad({u, v, l}, {u + 1, v, l}, {u + 1, v, t}, {u, v, t});
                if (!filled(u, v + 1, l))
                    quad({u, v + 1, l}, {u, v + 1, t}, {u + 1, v + 1, t}, {u + 1, v + 1, l});
            }
        }
    mesh.endShell();
}

} // namespace vt::detail
