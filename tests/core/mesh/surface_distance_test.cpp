/*
 * Checks distanceToTriangle against distances worked out by hand for each region around a
 * triangle. Also checks largestDeviation, which gives the farthest any vertex of the first mesh
 * lies from the second mesh's triangles, or infinity when a vertex has no triangle within the
 * reach.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/mesh/surface_distance.h"

namespace vt {
namespace {

TEST(DistanceToTriangle, NearestOfFaceEdgeOrCorner)
{
    // A right triangle in z = 0 with legs 4 and 3, so its long edge bc is 5 long and lies on 3x +
    // 4y = 12.
    const Vec3 a{0, 0, 0}, b{4, 0, 0}, c{0, 3, 0};
    struct Case {
        const char* name;
        Vec3 p;
        double expected;
    };
    // For the point beyond bc the distance is (3·4 + 4·3 − 12)/5 = 12/5; beyond edge ab, (2, −1,
    // 1) is nearest to (2, 0, 0), at √(1 + 1).
    const Case cases[] = {
        {"above the face", {1, 1, 2}, 2},
        {"on the face", {1, 1, 0}, 0},
        {"beyond edge ab", {2, -1, 1}, std::sqrt(2.0)},
        {"beyond edge ac", {-3, 1, 0}, 3},
        {"beyond the long edge bc", {4, 3, 0}, 12.0 / 5},
        {"beyond corner a", {-1, -1, 0}, std::sqrt(2.0)},
        {"beyond corner b", {5, -1, 0}, std::sqrt(2.0)},
        {"beyond corner c", {0, 5, 1}, std::sqrt(5.0)},
    };
    for (const Case& k : cases) {
        EXPECT_NEAR(distanceToTriangle(k.p, a, b, c), k.expected, 1e-12) << k.name;
        // Turning the corners must not change the result.
        EXPECT_NEAR(distanceToTriangle(k.p, c, a, b), k.expected, 1e-12) << k.name << ", corners turned";
    }
    // A triangle with no area is its longest edge.
    EXPECT_NEAR(distanceToTriangle({1, 1, 0}, a, b, {2, 0, 0}), 1, 1e-12);
    // A triangle shrunk to one point measures to that point: from (1, 1, 0) to the origin is √2.
    EXPECT_NEAR(distanceToTriangle({1, 1, 0}, a, a, a), std::sqrt(2.0), 1e-12);
}

// A 10 × 10 square at height dz, split along the diagonal from vertex 0 to vertex 2; vertex 4
// belongs to no triangle.
Mesh twoTriangles(double dz)
{
    Mesh m;
    m.addVertex(0, 0, dz);
    m.addVertex(10, 0, dz);
    m.addVertex(10, 10, dz);
    m.addVertex(0, 10, dz);
    m.addVertex(5, 5, dz); // on the diagonal: a vertex that is no corner
    m.tri(0, 1, 2);
    m.tri(0, 2, 3);
    return m;
}

TEST(LargestDeviation, FarthestVertexWithinReach)
{
    const Mesh base = twoTriangles(0);
    // Vertex 4 lies on the shared diagonal, so it too measures 0.
    EXPECT_NEAR(largestDeviation(base, base, 0.1), 0, 1e-12);
    EXPECT_NEAR(largestDeviation(twoTriangles(0.05), base, 0.1), 0.05, 1e-6);
    // An offset of 0.5 is beyond the reach of 0.1, so the result is only required to exceed that
    // reach.
    EXPECT_GT(largestDeviation(twoTriangles(0.5), base, 0.1), 0.1);
    Mesh lone;
    lone.addVertex(40, 40, 40);
    EXPECT_EQ(largestDeviation(lone, base, 0.1), std::numeric_limits<double>::infinity());

    // Only the triangles near a vertex count, wherever they lie in the mesh.
    Mesh far = twoTriangles(0);
    // A small triangle far from the square. Probe vertex 0 sits 0.01 above it and probe vertex 1
    // sits 0.02 below the square, so the larger, 0.02, is expected.
    const std::int32_t v = far.addVertex(1000, 1000, 1000);
    far.tri(v, far.addVertex(1001, 1000, 1000), far.addVertex(1000, 1001, 1000));
    Mesh probe;
    probe.addVertex(1000.2, 1000.2, 1000.01);
    probe.addVertex(3, 7, -0.02);
    EXPECT_NEAR(largestDeviation(probe, far, 0.1), 0.02, 1e-6);
}

} // namespace
} // namespace vt
