/*
 * Measures how far points lie from triangles and from a mesh's surface. SurfaceDistance files each
 * triangle's index under every cube that its bounding box, widened by the reach, overlaps. A query
 * tests only the triangles filed under the cube holding the point, each with distanceToTriangle.
 * largestDeviation builds one such index over the target mesh and takes the worst distance over
 * the other mesh's vertices.
 */
#include "core/mesh/surface_distance.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace vt {
namespace {

Vec3 sub(const Vec3& a, const Vec3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
double dot(const Vec3& a, const Vec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
double length(const Vec3& a) { return std::sqrt(dot(a, a)); }
Vec3 along(const Vec3& a, const Vec3& d, double s) { return {a.x + d.x * s, a.y + d.y * s, a.z + d.z * s}; }

// Vertex i's coordinates, read as three consecutive entries of the flat positions array.
Vec3 vertex(const Mesh& mesh, std::int32_t i)
{
    const auto pos = mesh.positions();
    const std::size_t k = 3 * static_cast<std::size_t>(i);
    return {pos[k], pos[k + 1], pos[k + 2]};
}

// 21 bits per axis: cubes a million apart share a key, which costs only time.
std::int64_t pack(std::int64_t x, std::int64_t y, std::int64_t z)
{
    // Masking keeps the low 21 bits of each signed cube index, so negative indices pack too. Keys
    // that collide only add triangles to a query.
    return (x & 0x1fffff) | (y & 0x1fffff) << 21 | (z & 0x1fffff) << 42;
}

} // namespace

double distanceToSegment(const Vec3& p, const Vec3& a, const Vec3& b)
{
    const Vec3 d = sub(b, a);
    const double dd = dot(d, d);
    // s is p's projection onto the line ab, clamped to the segment; a zero-length segment measures
    // to a.
    const double s = dd > 0 ? std::clamp(dot(sub(p, a), d) / dd, 0.0, 1.0) : 0.0;
    return length(sub(p, along(a, d, s)));
}

double distanceToTriangle(const Vec3& p, const Vec3& a, const Vec3& b, const Vec3& c)
{
    // The nearest point by the triangle's Voronoi regions (corners, edges, face).
    const Vec3 ab = sub(b, a), ac = sub(c, a), ap = sub(p, a);
    const double d1 = dot(ab, ap), d2 = dot(ac, ap);
    if (d1 <= 0 && d2 <= 0)
        return length(ap);
    const Vec3 bp = sub(p, b);
    const double d3 = dot(ab, bp), d4 = dot(ac, bp);
    if (d3 >= 0 && d4 <= d3)
        return length(bp);
    // vc is proportional to c's barycentric weight; when it is not positive and p projects between
    // a and b, the edge ab is nearest.
    const double vc = d1 * d4 - d3 * d2;
    if (vc <= 0 && d1 >= 0 && d3 <= 0)
        return distanceToSegment(p, a, b);
    const Vec3 cp = sub(p, c);
    const double d5 = dot(ab, cp), d6 = dot(ac, cp);
    if (d6 >= 0 && d5 <= d6)
        return length(cp);
    const double vb = d5 * d2 - d1 * d6;
    if (vb <= 0 && d2 >= 0 && d6 <= 0)
        return distanceToSegment(p, a, c);
    const double va = d3 * d6 - d5 * d4;
    if (va <= 0 && d4 - d3 >= 0 && d5 - d6 >= 0)
        return distanceToSegment(p, b, c);
    const double sum = va + vb + vc;
    if (!(sum > 0)) // degenerate: no face, only edges
        return std::min({distanceToSegment(p, a, b), distanceToSegment(p, b, c), distanceToSegment(p, a, c)});
    // v and w are the barycentric weights of b and c, so q = a + v·ab + w·ac is p's projection
    // onto the face.
    const double v = vb / sum, w = vc / sum;
    const Vec3 q = along(along(a, ab, v), ac, w);
    return length(sub(p, q));
}

SurfaceDistance::SurfaceDistance(const Mesh& mesh, double reach) : mesh_(mesh), reach_(reach)
{
    const auto tri = mesh.triangles();
    // Cubes about as large as a typical triangle, never below the reach.
    double extent = 0;
    // Each triangle adds its largest coordinate span from a to b or from a to c. Example: reach
    // 0.5 and an average span of 3 give cubes of edge 3. A triangle spanning x 1 … 4 is widened to
    // 0.5 … 4.5 and files in cube columns 0 and 1.
    for (std::size_t t = 0; t < tri.size(); t += 3) {
        const Vec3 a = vertex(mesh, tri[t]), b = vertex(mesh, tri[t + 1]), c = vertex(mesh, tri[t + 2]);
        extent += std::max({std::abs(a.x - b.x), std::abs(a.y - b.y), std::abs(a.z - b.z), std::abs(a.x - c.x),
                            std::abs(a.y - c.y), std::abs(a.z - c.z)});
    }
    const double triangles = static_cast<double>(tri.size() / 3);
    // The 1e-3 floor keeps the cube edge above zero when the reach is zero and the spans are zero;
    // an empty mesh uses 1.
    cube_ = std::max({2 * reach, triangles > 0 ? extent / triangles : 1.0, 1e-3});
    for (std::size_t t = 0; t < tri.size(); t += 3) {
        const Vec3 a = vertex(mesh, tri[t]), b = vertex(mesh, tri[t + 1]), c = vertex(mesh, tri[t + 2]);
        auto cell = [&](double lo) { return static_cast<std::int64_t>(std::floor(lo / cube_)); };
        const std::int64_t x0 = cell(std::min({a.x, b.x, c.x}) - reach), x1 = cell(std::max({a.x, b.x, c.x}) + reach);
        const std::int64_t y0 = cell(std::min({a.y, b.y, c.y}) - reach), y1 = cell(std::max({a.y, b.y, c.y}) + reach);
        const std::int64_t z0 = cell(std::min({a.z, b.z, c.z}) - reach), z1 = cell(std::max({a.z, b.z, c.z}) + reach);
        // Every cube the widened box touches gets the triangle, so any triangle within reach of a
        // point is filed under that point's own cube.
        for (std::int64_t x = x0; x <= x1; ++x)
            for (std::int64_t y = y0; y <= y1; ++y)
                for (std::int64_t z = z0; z <= z1; ++z)
                    cubes_[pack(x, y, z)].push_back(static_cast<std::int32_t>(t / 3));
    }
}

std::int64_t SurfaceDistance::key(const Vec3& p) const
{
    const auto x = static_cast<std::int64_t>(std::floor(p.x / cube_));
    const auto y = static_cast<std::int64_t>(std::floor(p.y / cube_));
    const auto z = static_cast<std::int64_t>(std::floor(p.z / cube_));
    return pack(x, y, z);
}

double SurfaceDistance::operator()(const Vec3& p) const
{
    const auto found = cubes_.find(key(p));
    double best = std::numeric_limits<double>::infinity();
    // No triangle is filed here, so none lies within reach.
    if (found == cubes_.end())
        return best;
    const auto tri = mesh_.triangles();
    for (const std::int32_t t : found->second) {
        const std::size_t k = 3 * static_cast<std::size_t>(t);
        best = std::min(best, distanceToTriangle(p, vertex(mesh_, tri[k]), vertex(mesh_, tri[k + 1]),
                                                 vertex(mesh_, tri[k + 2])));
    }
    return best;
}

double largestDeviation(const Mesh& from, const Mesh& to, double reach)
{
    const SurfaceDistance distance(to, reach);
    double worst = 0;
    // Only the vertices of `from` are measured, not points inside its triangles; a mesh with no
    // vertices gives 0.
    for (std::int32_t i = 0; i < from.vertexCount(); ++i)
        worst = std::max(worst, distance(vertex(from, i)));
    return worst;
}

} // namespace vt
