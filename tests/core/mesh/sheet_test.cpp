#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/mesh/sheet.h"
#include "support/solid_check.h"

namespace vt {
namespace {

using test::Triangle;
using test::triangleList;
using Cells = std::set<std::pair<int, int>>; // (u, v) of the solid cells

// Corner (u, v) of a flat plate lies at (u, v), face A at z = 1 and face B at
// z = 0. A wrapped grid is bent into a tube instead, nu columns around: face A
// at radius 5, face B at radius 4, row v at height v.
Vec3 corner(int nu, bool wrap, int u, int v, bool faceA)
{
    if (!wrap)
        return {double(u), double(v), faceA ? 1.0 : 0.0};
    const double theta = u * 2 * std::numbers::pi / nu;
    const double r = faceA ? 5 : 4;
    return {r * std::cos(theta), r * std::sin(theta), double(v)};
}

Mesh grid(int nu, int nv, bool wrap, const Cells& cells)
{
    Mesh m;
    sheet(
        m, nu, nv, wrap, [&](int u, int v) { return cells.count({u, v}) > 0; },
        [&](int u, int v) { return corner(nu, wrap, u, v, true); },
        [&](int u, int v) { return corner(nu, wrap, u, v, false); });
    return m;
}

Cells everyCell(int nu, int nv)
{
    Cells cells;
    for (int v = 0; v < nv; ++v)
        for (int u = 0; u < nu; ++u)
            cells.insert({u, v});
    return cells;
}

struct SheetCase {
    std::string name;
    int nu, nv;
    bool wrap;
    Cells cells;
    int vertices, triangles;
};

void PrintTo(const SheetCase& c, std::ostream* os) { *os << c.name; }

class SheetCounts : public ::testing::TestWithParam<SheetCase> {};

TEST_P(SheetCounts, ClosedOutwardShellOfTheSolidCells)
{
    const SheetCase& c = GetParam();
    const Mesh m = grid(c.nu, c.nv, c.wrap, c.cells);
    EXPECT_EQ(m.vertexCount(), c.vertices);
    EXPECT_EQ(m.triangleCount(), c.triangles);
    EXPECT_TRUE(test::isClosedSolid(m));
    EXPECT_EQ(m.shellStart, m.triangleCount());
}

INSTANTIATE_TEST_SUITE_P(
    Sheet, SheetCounts,
    ::testing::ValuesIn(std::vector<SheetCase>{
        // 2 triangles per face and 2 per each of 4 walls.
        {"singleCell", 1, 1, false, {{0, 0}}, 8, 12},
        // 12 corners; 24 face triangles and 10 border edges of 2 wall triangles.
        {"fullGrid3x2", 3, 2, false, everyCell(3, 2), 24, 44},
        // One cell inside a larger grid uses only its own corners.
        {"oneCellOfMany", 4, 3, false, {{2, 1}}, 8, 12},
        // A 3 × 3 frame: 16 corners, 32 face triangles, 12 outer and 4 inner border edges.
        {"frameAroundHole", 3, 3, false, [] { auto c = everyCell(3, 3); c.erase({1, 1}); return c; }(), 32, 64},
        // The diagonal pair is joined by cleaning into an L of three cells (8 border edges).
        {"diagonalPairBecomesL", 2, 2, false, {{0, 0}, {1, 1}}, 16, 28},
        // Wrapping joins the last column to the first: walls only along the first and last rows.
        {"wrappedStrip", 4, 1, true, everyCell(4, 1), 16, 32},
        // A wrapped row with a gap is an open C: walls at both ends of the gap.
        {"wrappedWithGap", 4, 1, true, {{0, 0}, {1, 0}, {3, 0}}, 16, 28},
    }),
    [](const auto& info) { return info.param.name; });

struct EmptySheet {
    std::string name;
    int nu, nv;
    bool anySolid;
};

void PrintTo(const EmptySheet& c, std::ostream* os) { *os << c.name; }

class SheetAddsNothing : public ::testing::TestWithParam<EmptySheet> {};

TEST_P(SheetAddsNothing, NoShellIsBegun)
{
    const EmptySheet& c = GetParam();
    Mesh m;
    m.box(0, 0, 0, 1, 1, 1);
    m.addVertex(5, 5, 5);
    m.tri(0, 1, 8); // an open shell in progress must not be touched
    const auto before = triangleList(m);
    int masks = 0, corners = 0;
    sheet(
        m, c.nu, c.nv, false,
        [&](int, int) {
            ++masks;
            return c.anySolid;
        },
        [&](int, int) {
            ++corners;
            return Vec3{};
        },
        [&](int, int) { return Vec3{}; });
    EXPECT_EQ(triangleList(m), before);
    EXPECT_EQ(m.vertexCount(), 9);
    EXPECT_EQ(m.shellStart, 12);
    EXPECT_EQ(corners, 0);
    EXPECT_EQ(masks, c.nu > 0 && c.nv > 0 ? c.nu * c.nv : 0);
}

INSTANTIATE_TEST_SUITE_P(Sheet, SheetAddsNothing,
                         ::testing::ValuesIn(std::vector<EmptySheet>{
                             {"noColumns", 0, 3, true},
                             {"noRows", 3, 0, true},
                             {"negativeSizes", -2, -3, true},
                             {"maskFalseEverywhere", 3, 2, false},
                         }),
                         [](const auto& info) { return info.param.name; });

TEST(Sheet, SingleCellFacesAndWallsInOrder)
{
    const Mesh m = grid(1, 1, false, {{0, 0}});
    // Corners row by row, each as an A then a B vertex: 00 → 0/1, 10 → 2/3, 01 → 4/5, 11 → 6/7.
    const std::vector<float> expected{0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0, 0, 0, 1, 1, 0, 1, 0, 1, 1, 1, 1, 1, 0};
    EXPECT_EQ(std::vector<float>(m.positions().begin(), m.positions().end()), expected);
    EXPECT_EQ(triangleList(m), (std::vector<Triangle>{{0, 2, 6},
                                                      {0, 6, 4},
                                                      {1, 5, 7},
                                                      {1, 7, 3},
                                                      {2, 0, 1},
                                                      {2, 1, 3},
                                                      {6, 2, 3},
                                                      {6, 3, 7},
                                                      {4, 6, 7},
                                                      {4, 7, 5},
                                                      {0, 4, 5},
                                                      {0, 5, 1}}));
}

TEST(Sheet, FacesSwappedComeOutOutwardToo)
{
    Mesh up = grid(3, 2, false, everyCell(3, 2));
    Mesh down;
    sheet(
        down, 3, 2, false, [](int, int) { return true; },
        [](int u, int v) { return Vec3{double(u), double(v), 0}; },
        [](int u, int v) { return Vec3{double(u), double(v), 1}; });
    EXPECT_TRUE(test::isClosedSolid(down));
    EXPECT_DOUBLE_EQ(test::signedVolume(down), 6);
    EXPECT_DOUBLE_EQ(test::signedVolume(up), 6);
    auto reversed = triangleList(up);
    for (auto& t : reversed)
        std::swap(t[1], t[2]);
    EXPECT_EQ(triangleList(down), reversed) << "same indices, whole shell reversed";
}

TEST(Sheet, WrappedTubeHasWallsOnlyAlongItsFirstAndLastRows)
{
    const int nu = 12, nv = 3;
    const Mesh m = grid(nu, nv, true, everyCell(nu, nv));
    // Every corner is used, so corner k = u + nu·v owns vertices 2k (A) and 2k + 1 (B).
    EXPECT_EQ(m.vertexCount(), 2 * nu * (nv + 1));
    EXPECT_EQ(m.triangleCount(), 4 * nu * nv + 2 * 2 * nu);
    EXPECT_TRUE(test::isClosedSolid(m));
    int walls = 0;
    for (const Triangle& t : triangleList(m)) {
        const bool onA = t[0] % 2 == 0 && t[1] % 2 == 0 && t[2] % 2 == 0;
        const bool onB = t[0] % 2 == 1 && t[1] % 2 == 1 && t[2] % 2 == 1;
        if (onA || onB)
            continue;
        ++walls;
        for (const std::int32_t index : t) {
            const int row = index / 2 / nu;
            EXPECT_TRUE(row == 0 || row == nv) << "wall triangle (" << t[0] << ", " << t[1] << ", " << t[2]
                                               << ") reaches row " << row;
        }
    }
    EXPECT_EQ(walls, 4 * nu);
    // The volume of the ring between two 12-gons of circumradius 5 and 4, 3 high.
    const double polygon = nu / 2.0 * std::sin(2 * std::numbers::pi / nu);
    EXPECT_NEAR(test::signedVolume(m), polygon * (25 - 16) * nv, 1e-4);
}

TEST(Sheet, CallsEachCallbackOncePerCellOrUsedCornerInOrder)
{
    // Cells (0, 0) and (1, 1) of a 2 × 2 grid; cleaning adds (1, 0). Corner (0, 2) stays unused.
    std::vector<std::string> calls;
    auto name = [](const char* what, int u, int v) {
        return std::string(what) + std::to_string(u) + std::to_string(v);
    };
    Mesh m;
    sheet(
        m, 2, 2, false,
        [&](int u, int v) {
            calls.push_back(name("m", u, v));
            return (u == 0 && v == 0) || (u == 1 && v == 1);
        },
        [&](int u, int v) {
            calls.push_back(name("a", u, v));
            return Vec3{double(u), double(v), 1};
        },
        [&](int u, int v) {
            calls.push_back(name("b", u, v));
            return Vec3{double(u), double(v), 0};
        },
        [&](int u, int v) {
            calls.push_back(name("l", u, v));
            return 0.125 * (u + 3 * v);
        });
    const std::vector<std::string> expected{
        "m00", "m10", "m01", "m11",                                      // the mask, row by row
        "l00", "a00", "b00", "l10", "a10", "b10", "l20", "a20", "b20",   // row 0
        "l01", "a01", "b01", "l11", "a11", "b11", "l21", "a21", "b21",   // row 1
        "l12", "a12", "b12", "l22", "a22", "b22"};                       // row 2 without (0, 2)
    EXPECT_EQ(calls, expected);
    ASSERT_EQ(m.vertexCount(), 16);
    EXPECT_TRUE(test::isClosedSolid(m));
}

TEST(Sheet, LightOfGivesBothVerticesOfACornerTheSameValue)
{
    Mesh lit;
    sheet(
        lit, 3, 2, false, [](int, int) { return true; },
        [](int u, int v) { return Vec3{double(u), double(v), 2}; },
        [](int u, int v) { return Vec3{double(u), double(v), 0}; },
        [](int u, int v) { return (u + 4 * v) / 16.0; });
    const auto light = lit.light();
    ASSERT_EQ(light.size(), 24u);
    for (int k = 0; k < 12; ++k) {
        const int u = k % 4, v = k / 4;
        EXPECT_EQ(light[2 * k], (u + 4 * v) / 16.0f) << "corner " << u << ", " << v;
        EXPECT_EQ(light[2 * k + 1], light[2 * k]) << "corner " << u << ", " << v;
    }
    const Mesh dark = grid(3, 2, false, everyCell(3, 2));
    for (const float value : dark.light())
        EXPECT_EQ(value, -1);
}

// A zigzag up a 3-wide grid of `rows` rows: (2, v) on even rows, (0, v) on odd
// rows, (1, rows − 1) on top. Each pass's fill makes a new diagonal contact
// one row further down, which only the next pass sees, so the pattern needs
// rows − 1 filling passes; without its bottom cell, one fewer.
Cells zigzag(int rows, bool bottomCell)
{
    Cells cells{{1, rows - 1}};
    for (int v = bottomCell ? 0 : 1; v < rows - 1; ++v)
        cells.insert({v % 2 == 0 ? 2 : 0, v});
    return cells;
}

CellMask cleaned(int nu, int nv, const Cells& cells)
{
    return cleanMask(nu, nv, false, [&](int u, int v) { return cells.count({u, v}) > 0; });
}

struct CleanCase {
    std::string name;
    int nu, nv;
    bool wrap;
    Cells cells, expected;
};

void PrintTo(const CleanCase& c, std::ostream* os) { *os << c.name; }

class CleanMask : public ::testing::TestWithParam<CleanCase> {};

TEST_P(CleanMask, FillsBesideDiagonalContacts)
{
    const CleanCase& c = GetParam();
    const CellMask m = cleanMask(c.nu, c.nv, c.wrap, [&](int u, int v) { return c.cells.count({u, v}) > 0; });
    ASSERT_EQ(m.size(), static_cast<std::size_t>(c.nu * c.nv));
    Cells solid;
    for (int v = 0; v < c.nv; ++v)
        for (int u = 0; u < c.nu; ++u) {
            const std::uint8_t entry = m[static_cast<std::size_t>(u + c.nu * v)];
            EXPECT_LE(entry, 1) << "cell " << u << ", " << v;
            if (entry)
                solid.insert({u, v});
        }
    EXPECT_EQ(solid, c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Sheet, CleanMask,
    ::testing::ValuesIn(std::vector<CleanCase>{
        {"diagonalFillsRightNeighbour", 2, 2, false, {{0, 0}, {1, 1}}, {{0, 0}, {1, 0}, {1, 1}}},
        {"antiDiagonalFillsLeftNeighbour", 2, 2, false, {{1, 0}, {0, 1}}, {{0, 0}, {1, 0}, {0, 1}}},
        {"sideContactsStay", 3, 2, false, {{0, 0}, {1, 0}, {1, 1}}, {{0, 0}, {1, 0}, {1, 1}}},
        {"checkerboardFillsUp", 3, 2, false, {{0, 0}, {2, 0}, {1, 1}}, {{0, 0}, {1, 0}, {2, 0}, {1, 1}}},
        {"seamContactWithoutWrapStays", 3, 2, false, {{2, 0}, {0, 1}}, {{2, 0}, {0, 1}}},
        {"seamContactWithWrapFills", 3, 2, true, {{2, 0}, {0, 1}}, {{2, 0}, {0, 0}, {0, 1}}},
        // Each fill makes a new diagonal contact one row down, seen by the next pass.
        {"cascadeOverPasses",
         3,
         4,
         false,
         zigzag(4, true),
         {{0, 1}, {1, 0}, {1, 1}, {1, 2}, {1, 3}, {2, 0}, {2, 2}}},
        {"emptyStaysEmpty", 2, 2, true, {}, {}},
    }),
    [](const auto& info) { return info.param.name; });

TEST(Sheet, CleanMaskStopsAfterEightPasses)
{
    // Eight filling passes: the whole column u = 1 ends up solid.
    const CellMask eight = cleaned(3, 10, zigzag(10, false));
    for (int v = 1; v < 10; ++v)
        EXPECT_EQ(eight[static_cast<std::size_t>(1 + 3 * v)], 1) << "row " << v;

    // Nine would be needed: the last fill, (1, 0), is never made.
    const CellMask nine = cleaned(3, 10, zigzag(10, true));
    for (int v = 1; v < 10; ++v)
        EXPECT_EQ(nine[static_cast<std::size_t>(1 + 3 * v)], 1) << "row " << v;
    EXPECT_EQ(nine[1], 0) << "a diagonal contact between (2, 0) and (1, 1) is left";
    EXPECT_EQ(nine[2], 1);
}

TEST(Annulus, FortyEightSegmentWasher)
{
    Mesh m;
    annulus(m, [](double) { return 5.5; }, 48, 10, -3, 2.6, 0, 3);
    EXPECT_EQ(m.vertexCount(), 192);
    EXPECT_EQ(m.triangleCount(), 384);
    EXPECT_TRUE(test::isClosedSolid(m));
    for (std::int32_t i = 0; i < m.vertexCount(); ++i) {
        const Vec3 p = test::vertexAt(m, i);
        const double r = std::hypot(p.x - 10, p.y + 3);
        EXPECT_TRUE(std::abs(r - 2.6) < 1e-5 || std::abs(r - 5.5) < 1e-5) << "vertex " << i << " at radius " << r;
        EXPECT_TRUE(p.z == 0 || p.z == 3) << "vertex " << i << " at z " << p.z;
    }
    const double polygon = 24 * std::sin(2 * std::numbers::pi / 48);
    EXPECT_NEAR(test::signedVolume(m), polygon * (5.5 * 5.5 - 2.6 * 2.6) * 3, 1e-3);
}

TEST(Annulus, ZeroInnerRadiusGivesADisc)
{
    Mesh m;
    annulus(m, [](double) { return 4; }, 16, 0, 0, 0, 1, 3);
    EXPECT_TRUE(test::isClosedSolid(m));
    EXPECT_NEAR(test::signedVolume(m), 8 * std::sin(2 * std::numbers::pi / 16) * 16 * 2, 1e-4);
}

TEST(Annulus, OuterRadiusFollowsTheFunction)
{
    Mesh m;
    annulus(m, [](double theta) { return 6 + std::cos(5 * theta); }, 60, 0, 0, 2, 0, 1.5);
    EXPECT_TRUE(test::isClosedSolid(m));
    // Corner row 1 is the outer curve: its A vertex at angle 0 has radius 7, and
    // at angle π/5 (column 6 of 60) radius 5.
    EXPECT_NEAR(test::vertexAt(m, 2 * 60).x, 7, 1e-5);
    const Vec3 p = test::vertexAt(m, 2 * 66);
    EXPECT_NEAR(std::hypot(p.x, p.y), 5, 1e-5);
}

} // namespace
} // namespace vt
