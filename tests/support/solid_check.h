#pragma once
// The one closed-solid checker every builder and generator test uses.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

#include "core/mesh/mesh.h"

namespace vt::test {

enum class EdgeRule {
    // Every directed edge a→b occurs once and is matched by exactly one b→a
    // (sheets, solids of revolution, boxes).
    exactlyOnce,
    // The counts of a→b and b→a are equal: voxel surfaces may touch themselves
    // along an edge, where two faces pairs share it.
    balanced,
};

// Indices in range, no triangle naming a vertex twice, every shell's directed edges matched by their reverse
// (shells are the groups of triangles connected through shared vertices), and
// a positive signed volume for each shell. The failure message names the
// first offending edge, shell or index.
::testing::AssertionResult isClosedSolid(const Mesh& mesh, EdgeRule rule = EdgeRule::exactlyOnce);

// Signed volume of the whole mesh (sum over triangles of a·(b×c) / 6).
double signedVolume(const Mesh& mesh);

// How many times the mesh winds around p (the sum of its triangles' solid
// angles over 4π): about 1 inside a closed outward solid, about 0 outside,
// whatever the triangles' shapes; p must not lie on the surface.
double windingNumber(const Mesh& mesh, const Vec3& p);

// Whether `other` winds around the same points as `reference` does: at
// midpoints between the coordinates `reference`'s vertices take on each axis
// (so never on one of its axis-aligned faces), one outside each end, about
// `points` of them spread evenly. Meant for surfaces of voxels and boxes.
::testing::AssertionResult insideAlike(const Mesh& reference, const Mesh& other, int points = 2000);

// Centred in X and Y (|min + max| within tolerance) with its lowest point on z = 0.
::testing::AssertionResult standsOnBed(const Mesh& mesh, double tolerance = 1e-3);

using Triangle = std::array<std::int32_t, 3>;

// The mesh's triangles as index triples, in mesh order (readable in failure messages).
std::vector<Triangle> triangleList(const Mesh& mesh);

// Vertex i's stored position, widened to double.
Vec3 vertexAt(const Mesh& mesh, std::int32_t i);

} // namespace vt::test
