/*
 * Checks voxels, which adds to a mesh the surface of the filled cells of an nx × ny × nz grid,
 * asking a callback whether each cell is filled. Parameterised cases fix the vertex and triangle
 * counts, the edge rule the closedness check uses, and a volume equal to the cell count. Further
 * tests fix the exact vertex and triangle order, lattice scaling and z offset, empty and
 * non-positive grids, and which cells the callback is asked about.
 */
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "core/mesh/voxels.h"
#include "support/solid_check.h"

namespace vt {
namespace {

using test::EdgeRule;
using test::Triangle;
using test::triangleList;
using Cell = std::tuple<int, int, int>;

// A cell is filled exactly when it is in the set; the last two arguments default to 1 and 0.
Mesh voxelMesh(int nx, int ny, int nz, const std::set<Cell>& cells, double s = 1, double z0 = 0)
{
    Mesh m;
    voxels(m, nx, ny, nz, [&](int x, int y, int z) { return cells.count({x, y, z}) > 0; }, s, z0);
    return m;
}

struct VoxelCase {
    std::string name;
    int nx, ny, nz;
    std::set<Cell> cells;
    int vertices, triangles;
    // Cells that touch only along an edge or at a corner leave edges shared by more than two
    // triangles, so those cases use balanced instead of exactlyOnce.
    EdgeRule rule;
};

// gtest calls this to name a failing case instead of dumping its bytes.
void PrintTo(const VoxelCase& c, std::ostream* os) { *os << c.name; }

class VoxelCounts : public ::testing::TestWithParam<VoxelCase> {};

TEST_P(VoxelCounts, ClosedSurfaceOfTheFilledCells)
{
    const VoxelCase& c = GetParam();
    const Mesh m = voxelMesh(c.nx, c.ny, c.nz, c.cells);
    EXPECT_EQ(m.vertexCount(), c.vertices);
    EXPECT_EQ(m.triangleCount(), c.triangles);
    EXPECT_TRUE(test::isClosedSolid(m, c.rule));
    // With cells of side 1, each filled cell adds 1 to the volume.
    EXPECT_DOUBLE_EQ(test::signedVolume(m), static_cast<double>(c.cells.size()));
}

std::set<Cell> block(int n)
{
    std::set<Cell> cells;
    for (int z = 0; z < n; ++z)
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x)
                cells.insert({x, y, z});
    return cells;
}

// Two cubes side by side share 4 lattice points and one face, giving 16 − 4 = 12 vertices and 12 −
// 2 = 10 squares, or 20 triangles. Edge contact shares 2 points (14 vertices) and corner contact
// shares 1 (15). The staircase's 6 cells expose 24 squares. Each exposed unit square gives two
// triangles, and coplanar squares are not merged.
INSTANTIATE_TEST_SUITE_P(
    Voxels, VoxelCounts,
    ::testing::ValuesIn(std::vector<VoxelCase>{
        {"singleCube", 1, 1, 1, {{0, 0, 0}}, 8, 12, EdgeRule::exactlyOnce},
        {"oneCellOfAGrid", 3, 3, 3, {{1, 2, 1}}, 8, 12, EdgeRule::exactlyOnce},
        {"twoSideBySideAlongX", 2, 1, 1, {{0, 0, 0}, {1, 0, 0}}, 12, 20, EdgeRule::exactlyOnce},
        {"twoStackedAlongZ", 1, 1, 2, {{0, 0, 0}, {0, 0, 1}}, 12, 20, EdgeRule::exactlyOnce},
        // The shared vertical edge carries two faces on each side.
        {"touchingAlongAnEdge", 2, 2, 1, {{0, 0, 0}, {1, 1, 0}}, 14, 24, EdgeRule::balanced},
        {"touchingAlongAnEdgeAcrossLayers", 1, 2, 2, {{0, 0, 0}, {0, 1, 1}}, 14, 24, EdgeRule::balanced},
        {"touchingAtACorner", 2, 2, 2, {{0, 0, 0}, {1, 1, 1}}, 15, 24, EdgeRule::balanced},
        // 4³ lattice points less the 2³ inside; 6 sides of 9 faces.
        {"fullBlock", 3, 3, 3, block(3), 56, 108, EdgeRule::exactlyOnce},
        {"staircase", 3, 1, 3, {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {1, 0, 1}, {2, 0, 1}, {2, 0, 2}}, 26, 48,
         EdgeRule::exactlyOnce},
    }),
    [](const auto& info) { return info.param.name; });

TEST(Voxels, SingleCubeFacesInOrder)
{
    // The cell side is 2, so the cube spans 0 to 2 on each axis and its volume is 8.
    const Mesh m = voxelMesh(1, 1, 1, {{0, 0, 0}}, 2, 0);
    // Vertices in first use: bottom (0,0,0) (0,2,0) (2,2,0) (2,0,0), then the top's four.
    const std::vector<float> expected{0, 0, 0, 0, 2, 0, 2, 2, 0, 2, 0, 0, 0, 0, 2, 2, 0, 2, 2, 2, 2, 0, 2, 2};
    // Positions come flattened as x, y, z for each vertex.
    EXPECT_EQ(std::vector<float>(m.positions().begin(), m.positions().end()), expected);
    // Bottom, then top, then the four sides; each square is two triangles that share its first
    // corner.
    EXPECT_EQ(triangleList(m), (std::vector<Triangle>{{0, 1, 2},
                                                      {0, 2, 3},
                                                      {4, 5, 6},
                                                      {4, 6, 7},
                                                      {0, 4, 7},
                                                      {0, 7, 1},
                                                      {3, 2, 6},
                                                      {3, 6, 5},
                                                      {0, 3, 5},
                                                      {0, 5, 4},
                                                      {1, 7, 6},
                                                      {1, 6, 2}}));
    EXPECT_TRUE(test::isClosedSolid(m));
    EXPECT_DOUBLE_EQ(test::signedVolume(m), 8);
}

TEST(Voxels, LatticeHeightsFollowZ0AndS)
{
    // block(10) also holds cells outside the 2 × 3 footprint, but only in-grid cells are asked
    // about, so the whole 2 × 3 × 10 grid is filled.
    const Mesh m = voxelMesh(2, 3, 10, block(10), 0.5, 2.1);
    EXPECT_TRUE(test::isClosedSolid(m));
    const Bounds b = m.bounds();
    // A cell side of 0.5 puts the top at 2.1 + 10·0.5 = 7.1 and the far x and y sides at 2·0.5 = 1
    // and 3·0.5 = 1.5.
    EXPECT_FLOAT_EQ(b[2], 2.1f);
    EXPECT_FLOAT_EQ(b[5], 7.1f);
    EXPECT_EQ(b[0], 0);
    EXPECT_EQ(b[3], 1);
    EXPECT_EQ(b[4], 1.5f);
    // The z values must hit exactly the 11 lattice heights 2.1 + k·0.5, rounded to float the same
    // way, with none missing.
    std::set<float> heights, lattice;
    for (std::size_t i = 2; i < m.positions().size(); i += 3)
        heights.insert(m.positions()[i]);
    for (int k = 0; k <= 10; ++k)
        lattice.insert(static_cast<float>(2.1 + k * 0.5));
    EXPECT_EQ(heights, lattice);
}

// A box already in the mesh must survive. All 4·3·2 = 24 cells are asked about, none is filled,
// and shellStart ends at 12, the box's triangle count.
TEST(Voxels, EmptyGridOpensAndClosesAnEmptyShell)
{
    Mesh m;
    m.box(0, 0, 0, 1, 1, 1);
    int calls = 0;
    voxels(
        m, 4, 3, 2,
        [&](int, int, int) {
            ++calls;
            return false;
        },
        1, 0);
    EXPECT_EQ(calls, 24);
    EXPECT_EQ(m.vertexCount(), 8);
    EXPECT_EQ(m.triangleCount(), 12);
    EXPECT_EQ(m.shellStart, 12);
}

TEST(Voxels, NonPositiveGridAddsNothingAndAsksNothing)
{
    // Each tuple here is a grid size with one side zero or negative.
    for (const auto& [nx, ny, nz] : {Cell{0, 2, 2}, Cell{2, 0, 2}, Cell{2, 2, 0}, Cell{-1, 2, 2}}) {
        Mesh m;
        int calls = 0;
        voxels(
            m, nx, ny, nz,
            [&](int, int, int) {
                ++calls;
                return true;
            },
            1, 0);
        EXPECT_EQ(calls, 0) << nx << " × " << ny << " × " << nz;
        EXPECT_EQ(m.vertexCount(), 0) << nx << " × " << ny << " × " << nz;
    }
}

TEST(Voxels, AsksOnlyInsideTheGridOncePerCellAndNeighbour)
{
    // An L of three cells in a 3 × 2 × 2 grid.
    const std::set<Cell> cells{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}};
    std::map<Cell, int> asked;
    Mesh m;
    voxels(
        m, 3, 2, 2,
        [&](int x, int y, int z) {
            // Every query must stay inside the grid, even for neighbours of cells on its border.
            EXPECT_TRUE(x >= 0 && x < 3 && y >= 0 && y < 2 && z >= 0 && z < 2) << x << ", " << y << ", " << z;
            ++asked[{x, y, z}];
            return cells.count({x, y, z}) > 0;
        },
        1, 0);
    int total = 0;
    for (const auto& [cell, count] : asked)
        total += count;
    // 12 cells once each, plus the in-grid neighbours of the filled ones: 3 + 4 + 4.
    EXPECT_EQ(total, 12 + 11);
    // The 3 cells have 18 faces; each of the 2 shared pairs removes 2 of them, leaving 14 squares.
    EXPECT_EQ(m.triangleCount(), 2 * 14);
    EXPECT_TRUE(test::isClosedSolid(m));
}

} // namespace
} // namespace vt
