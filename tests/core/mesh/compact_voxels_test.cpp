#include <gtest/gtest.h>

#include <array>
#include <random>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "core/mesh/compact_voxels.h"
#include "core/mesh/voxels.h"
#include "support/solid_check.h"

namespace vt {
namespace {

using test::EdgeRule;
using Cell = std::tuple<int, int, int>;

struct Grid {
    int nx, ny, nz;
    std::set<Cell> cells;

    bool filled(int x, int y, int z) const { return cells.count({x, y, z}) > 0; }
};

// Odd sizes and an offset base, so a position error cannot hide behind unit cells.
constexpr double kEdge = 0.75;
constexpr double kBase = 1.25;

Mesh fullMesh(const Grid& g)
{
    Mesh m;
    voxels(m, g.nx, g.ny, g.nz, [&](int x, int y, int z) { return g.filled(x, y, z); }, kEdge, kBase);
    return m;
}

Mesh compactMesh(const Grid& g)
{
    Mesh m;
    compactVoxels(m, g.nx, g.ny, g.nz, [&](int x, int y, int z) { return g.filled(x, y, z); }, kEdge, kBase);
    return m;
}

Grid box(int nx, int ny, int nz)
{
    Grid g{nx, ny, nz, {}};
    for (int z = 0; z < nz; ++z)
        for (int y = 0; y < ny; ++y)
            for (int x = 0; x < nx; ++x)
                g.cells.insert({x, y, z});
    return g;
}

Grid without(Grid g, const std::vector<Cell>& cells)
{
    for (const Cell& c : cells)
        g.cells.erase(c);
    return g;
}

// Cells of a 3-D checkerboard: every pair of filled neighbours touches along an edge only.
Grid checkerboard(int n)
{
    Grid g{n, n, n, {}};
    for (int z = 0; z < n; ++z)
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x)
                if ((x + y + z) % 2 == 0)
                    g.cells.insert({x, y, z});
    return g;
}

// A stepped pyramid: each layer a smaller square centred on the one below,
// so every wall ends in the middle of the terrace under it.
Grid ziggurat(int layers)
{
    const int n = 2 * layers - 1;
    Grid g{n, n, layers, {}};
    for (int z = 0; z < layers; ++z)
        for (int y = z; y < n - z; ++y)
            for (int x = z; x < n - z; ++x)
                g.cells.insert({x, y, z});
    return g;
}

// Cells filled at random, then every empty cell the outside cannot reach
// (through faces) filled too: an inner cavity would be a second surface that
// faces inward, which no builder makes.
Grid randomGrid(unsigned seed, int nx, int ny, int nz, double fill)
{
    std::mt19937 rng(seed);
    std::bernoulli_distribution on(fill);
    Grid g{nx, ny, nz, {}};
    for (int z = 0; z < nz; ++z)
        for (int y = 0; y < ny; ++y)
            for (int x = 0; x < nx; ++x)
                if (on(rng))
                    g.cells.insert({x, y, z});
    std::set<Cell> outside;
    std::vector<Cell> todo{{-1, -1, -1}};
    outside.insert(todo.front());
    while (!todo.empty()) {
        const auto [x, y, z] = todo.back();
        todo.pop_back();
        for (const auto& [dx, dy, dz] : std::vector<Cell>{{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}}) {
            const Cell c{x + dx, y + dy, z + dz};
            const auto [cx, cy, cz] = c;
            if (cx < -1 || cy < -1 || cz < -1 || cx > nx || cy > ny || cz > nz || g.cells.count(c) || outside.count(c))
                continue;
            outside.insert(c);
            todo.push_back(c);
        }
    }
    for (int z = 0; z < nz; ++z)
        for (int y = 0; y < ny; ++y)
            for (int x = 0; x < nx; ++x)
                if (!outside.count({x, y, z}))
                    g.cells.insert({x, y, z});
    return g;
}

struct CompactCase {
    std::string name;
    Grid grid;
    EdgeRule rule;
};

void PrintTo(const CompactCase& c, std::ostream* os) { *os << c.name; }

class CompactVoxels : public ::testing::TestWithParam<CompactCase> {};

// Closed and outward, with every directed edge balanced: a T-junction (a
// corner inside another triangle's edge) leaves that edge unmatched.
TEST_P(CompactVoxels, ClosedOutwardAndNoLargerThanTheFullSurface)
{
    const CompactCase& c = GetParam();
    const Mesh full = fullMesh(c.grid), compact = compactMesh(c.grid);
    ASSERT_TRUE(test::isClosedSolid(full, c.rule)) << "the fixture itself";
    EXPECT_TRUE(test::isClosedSolid(compact, c.rule));
    EXPECT_LE(compact.triangleCount(), full.triangleCount());
    EXPECT_LE(compact.vertexCount(), full.vertexCount());
}

TEST_P(CompactVoxels, VolumeIsTheCellsExactly)
{
    const CompactCase& c = GetParam();
    const double volume = static_cast<double>(c.grid.cells.size()) * kEdge * kEdge * kEdge;
    EXPECT_NEAR(test::signedVolume(compactMesh(c.grid)), volume, 1e-9 * volume + 1e-9);
}

// Inside every filled cell and outside every empty one, including a ring of
// cells around the grid: at the centre and near each corner, where a crack
// or a misplaced face would show first.
TEST_P(CompactVoxels, InsideExactlyWhereTheGridIsFilled)
{
    const CompactCase& c = GetParam();
    const Mesh m = compactMesh(c.grid);
    const std::array<double, 2> near{0.08, 0.92};
    for (int z = -1; z <= c.grid.nz; ++z) {
        for (int y = -1; y <= c.grid.ny; ++y) {
            for (int x = -1; x <= c.grid.nx; ++x) {
                const double expected = c.grid.filled(x, y, z) ? 1 : 0;
                std::vector<std::array<double, 3>> at{{0.5, 0.5, 0.5}};
                for (const double a : near)
                    for (const double b : near)
                        for (const double d : near)
                            at.push_back({a, b, d});
                for (const auto& [fx, fy, fz] : at) {
                    const Vec3 p{(x + fx) * kEdge, (y + fy) * kEdge, kBase + (z + fz) * kEdge};
                    ASSERT_NEAR(test::windingNumber(m, p), expected, 1e-6)
                        << "cell (" << x << ", " << y << ", " << z << ") at (" << fx << ", " << fy << ", " << fz << ")";
                }
            }
        }
    }
}

// Every corner is a lattice point of the full surface, at the same float position.
TEST_P(CompactVoxels, VerticesAreLatticePointsOfTheFullSurface)
{
    const CompactCase& c = GetParam();
    const Mesh full = fullMesh(c.grid), compact = compactMesh(c.grid);
    std::set<std::array<float, 3>> lattice;
    for (std::size_t i = 0; i < full.positions().size(); i += 3)
        lattice.insert({full.positions()[i], full.positions()[i + 1], full.positions()[i + 2]});
    for (std::size_t i = 0; i < compact.positions().size(); i += 3)
        EXPECT_TRUE(lattice.count({compact.positions()[i], compact.positions()[i + 1], compact.positions()[i + 2]}))
            << "vertex " << i / 3;
}

INSTANTIATE_TEST_SUITE_P(
    Fixtures, CompactVoxels,
    ::testing::ValuesIn(std::vector<CompactCase>{
        {"singleCube", {1, 1, 1, {{0, 0, 0}}}, EdgeRule::exactlyOnce},
        {"oneCellOfAGrid", {3, 3, 3, {{1, 2, 1}}}, EdgeRule::exactlyOnce},
        {"block", box(4, 3, 5), EdgeRule::exactlyOnce},
        {"lShape", {3, 3, 2, {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {0, 1, 0}, {0, 2, 0}, {0, 0, 1}, {1, 0, 1}, {0, 1, 1}}},
         EdgeRule::exactlyOnce},
        {"staircase", {3, 1, 3, {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {1, 0, 1}, {2, 0, 1}, {2, 0, 2}}},
         EdgeRule::exactlyOnce},
        {"ziggurat", ziggurat(4), EdgeRule::exactlyOnce},
        {"tunnelThroughABlock", without(box(3, 4, 3), {{1, 0, 1}, {1, 1, 1}, {1, 2, 1}, {1, 3, 1}}),
         EdgeRule::exactlyOnce},
        {"ringAroundAHole", without(box(3, 3, 1), {{1, 1, 0}}), EdgeRule::exactlyOnce},
        {"notchInAWall", without(box(5, 1, 3), {{2, 0, 2}}), EdgeRule::exactlyOnce},
        {"touchingAlongAnEdge", {2, 2, 1, {{0, 0, 0}, {1, 1, 0}}}, EdgeRule::balanced},
        {"touchingAlongAnEdgeAcrossLayers", {1, 2, 2, {{0, 0, 0}, {0, 1, 1}}}, EdgeRule::balanced},
        {"touchingAtACorner", {2, 2, 2, {{0, 0, 0}, {1, 1, 1}}}, EdgeRule::balanced},
        // Two slabs whose merged faces meet the touching edge's ends inside their outlines.
        {"slabsTouchingAlongAnEdge",
         {4, 2, 2, {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {0, 1, 1}, {1, 1, 1}, {2, 1, 1}, {3, 1, 1}, {1, 0, 1}}},
         EdgeRule::balanced},
        {"checkerboard", checkerboard(4), EdgeRule::balanced},
        {"randomDense", randomGrid(1, 6, 5, 4, 0.7), EdgeRule::balanced},
        {"randomHalf", randomGrid(2, 6, 6, 5, 0.5), EdgeRule::balanced},
        {"randomSparse", randomGrid(3, 7, 5, 5, 0.3), EdgeRule::balanced},
    }),
    [](const auto& info) { return info.param.name; });

TEST(CompactVoxels, ABoxIsTwoTrianglesASide)
{
    const Mesh m = compactMesh(box(7, 4, 9));
    EXPECT_EQ(m.vertexCount(), 8);
    EXPECT_EQ(m.triangleCount(), 12);
    EXPECT_TRUE(test::isClosedSolid(m));
    const Bounds b = m.bounds();
    EXPECT_EQ(b, (Bounds{0, 0, 1.25f, 7 * 0.75f, 4 * 0.75f, static_cast<float>(kBase + 9 * kEdge)}));
}

TEST(CompactVoxels, EmptyGridAddsNothingAndKeepsWhatIsThere)
{
    Mesh m;
    m.box(0, 0, 0, 1, 1, 1);
    compactVoxels(m, 4, 3, 2, [](int, int, int) { return false; }, 1, 0);
    compactVoxels(m, 0, 3, 2, [](int, int, int) { return true; }, 1, 0);
    EXPECT_EQ(m.vertexCount(), 8);
    EXPECT_EQ(m.triangleCount(), 12);
}

TEST(CompactVoxels, AppendsItsOwnShellAfterOthers)
{
    Mesh m;
    m.box(-5, -5, 0, -4, -4, 1);
    compactVoxels(m, 2, 1, 1, [](int, int, int) { return true; }, 1, 0);
    EXPECT_EQ(m.vertexCount(), 16);
    EXPECT_EQ(m.triangleCount(), 24);
    EXPECT_TRUE(test::isClosedSolid(m));
    EXPECT_NEAR(test::signedVolume(m), 3, 1e-9);
}

} // namespace
} // namespace vt
