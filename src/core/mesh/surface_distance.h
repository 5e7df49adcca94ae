#pragma once
// Distances from points to triangles and to a mesh's surface: how far a
// lighter mesh departs from the full one it stands in for.
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "core/mesh/mesh.h"

namespace vt {

// The exact distance from p to the triangle abc (to its face, an edge or a
// corner, whichever is nearest). A degenerate triangle counts as its edges.
double distanceToTriangle(const Vec3& p, const Vec3& a, const Vec3& b, const Vec3& c);

// The distance from p to the segment ab.
double distanceToSegment(const Vec3& p, const Vec3& a, const Vec3& b);

// Nearest-surface queries on one mesh, answered from its triangles near the
// point: triangles are filed in cubes of the space their bounds, widened by
// `reach`, overlap.
class SurfaceDistance {
public:
    SurfaceDistance(const Mesh& mesh, double reach);
    // The distance from p to the nearest triangle, when one lies within
    // `reach`; otherwise some value above `reach` (infinity when none is near).
    double operator()(const Vec3& p) const;

private:
    std::int64_t key(const Vec3& p) const;
    const Mesh& mesh_;
    double reach_ = 0;
    double cube_ = 1;
    std::unordered_map<std::int64_t, std::vector<std::int32_t>> cubes_;
};

// The largest distance from a vertex of `from` to the surface of `to`, or
// infinity when some vertex has no triangle of `to` within `reach`.
double largestDeviation(const Mesh& from, const Mesh& to, double reach);

} // namespace vt
