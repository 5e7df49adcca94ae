/*
 * Builds a closed tube of revolution as one shell. It first writes every outer ring, then every
 * inner ring, as runs of vertices. It then joins neighbouring rings of each profile with quads,
 * and closes both ends with quads between matching outer and inner rings. endShell() turns the
 * shell outward by its signed volume.
 */
#include "core/mesh/lathe.h"

#include <cmath>
#include <numbers>

namespace vt {

void lathe(Mesh& mesh, const Profile& outer, const Profile& inner, int segments, const Progress& progress)
{
    if (outer.size() < 2 || inner.size() < 2 || segments <= 0)
        return;
    mesh.beginShell();
    const std::size_t seg = static_cast<std::size_t>(segments);
    // Each vertex ends up owning one quad (two triangles): the bands give 2·(m+n)·segments
    // triangles and the two caps give 4·segments, which totals 2·(outer+inner)·segments.
    mesh.reserveMore((outer.size() + inner.size()) * seg, 2 * (outer.size() + inner.size()) * seg);

    // Rings are consecutive runs of `segments` vertices; ring k starts at first + k·segments.
    const std::size_t rings = outer.size() + inner.size();
    std::size_t ring = 0;
    auto makeRings = [&](const Profile& profile) {
        const std::int32_t first = mesh.vertexCount();
        for (const ProfilePoint& point : profile) {
            // `ring` is shared by both makeRings calls, so reports count 0 … rings−1 across outer
            // and inner together.
            progress.report(ring++, rings);
            for (int i = 0; i < segments; ++i) {
                // Angles start at 0 and never reach 2π; the seam closes through the modulo wrap of
                // i1 below rather than through a duplicate vertex.
                const double theta = i * 2 * std::numbers::pi / segments;
                const double r = point.radius(theta);
                mesh.addVertex(r * std::cos(theta), r * std::sin(theta), point.z);
            }
        }
        return first;
    };
    const std::int32_t o = makeRings(outer);
    const std::int32_t in = makeRings(inner);
    auto O = [&](std::size_t k, int i) { return o + static_cast<std::int32_t>(k * seg) + i; };
    auto I = [&](std::size_t k, int i) { return in + static_cast<std::int32_t>(k * seg) + i; };
    const std::size_t m = outer.size() - 1;
    const std::size_t n = inner.size() - 1;

    for (std::size_t k = 0; k < m; ++k)
        for (int i = 0; i < segments; ++i) {
            const int i1 = (i + 1) % segments;
            mesh.quad(O(k, i), O(k, i1), O(k + 1, i1), O(k + 1, i));
        }
    for (std::size_t k = 0; k < n; ++k)
        for (int i = 0; i < segments; ++i) {
            const int i1 = (i + 1) % segments;
            mesh.quad(I(k, i), I(k + 1, i), I(k + 1, i1), I(k, i1));
        }
    for (int i = 0; i < segments; ++i) {
        const int i1 = (i + 1) % segments;
        // Each cap edge runs opposite to the band edge it shares, e.g. O(0,i1)→O(0,i) here against
        // O(0,i)→O(0,i1) in band 0, so the surface stays consistently wound.
        mesh.quad(O(0, i), I(0, i), I(0, i1), O(0, i1));
        mesh.quad(O(m, i), O(m, i1), I(n, i1), I(n, i));
    }
    mesh.endShell();
    // The single-argument report marks completion once the shell is closed.
    progress.report(1.0);
}

} // namespace vt
