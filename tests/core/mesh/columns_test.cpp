/*
 * Checks columns(), which builds one solid from a grid of cells where each cell gives a span of
 * levels [lo, hi) of height dz; an empty span leaves no solid. The mesh must be closed with
 * outward faces, enclose exactly the columns' volume, stay inside the grid's origin and above z =
 * 0, and merge the sides of neighbouring equal columns.
 */
#include <gtest/gtest.h>

#include <map>
#include <utility>

#include "core/mesh/columns.h"
#include "support/solid_check.h"

namespace vt {
namespace {

using Intervals = std::map<std::pair<int, int>, std::pair<int, int>>; // (u, v) -> [lo, hi)

TEST(Columns, ClosedOutwardAndOfTheColumnsVolume)
{
    struct Case {
        const char* name;
        int nu, nv;
        Intervals cells;
    };
    // Cells missing from a case's map get the span {0, 0} and stay empty; the cases include
    // columns meeting only along an edge or at a corner, and a ring with a hole.
    const Case cases[] = {
        {"one block", 1, 1, {{{0, 0}, {0, 1}}}},
        {"a tall column", 2, 2, {{{1, 1}, {2, 9}}}},
        {"steps", 3, 1, {{{0, 0}, {0, 1}}, {{1, 0}, {0, 3}}, {{2, 0}, {1, 2}}}},
        {"floating on a neighbour's side", 2, 1, {{{0, 0}, {0, 6}}, {{1, 0}, {2, 4}}}},
        {"touching along an edge only", 2, 1, {{{0, 0}, {0, 2}}, {{1, 0}, {2, 4}}}},
        {"touching at a corner only", 2, 2, {{{0, 0}, {0, 2}}, {{1, 1}, {0, 2}}}},
        {"a ring", 3, 3,
         {{{0, 0}, {0, 2}}, {{1, 0}, {0, 2}}, {{2, 0}, {0, 3}}, {{0, 1}, {1, 2}}, {{2, 1}, {0, 2}},
          {{0, 2}, {0, 2}}, {{1, 2}, {0, 1}}, {{2, 2}, {0, 2}}}},
        {"an empty cell", 2, 1, {{{0, 0}, {3, 3}}, {{1, 0}, {0, 1}}}},
    };
    for (const Case& c : cases) {
        ColumnGrid grid;
        grid.nu = c.nu;
        grid.nv = c.nv;
        grid.x0 = -1;
        grid.y0 = 2;
        grid.dx = 0.5;
        grid.dy = 0.25;
        grid.dz = 0.1;
        Mesh mesh;
        columns(mesh, grid, [&](int u, int v) {
            const auto it = c.cells.find({u, v});
            return it == c.cells.end() ? std::pair<int, int>{0, 0} : it->second;
        });
        double volume = 0;
        // Each level of a cell is a box of 0.5 · 0.25 · 0.1; the tall column's 7 levels enclose
        // 0.0875.
        for (const auto& [cell, span] : c.cells)
            volume += (span.second - span.first) * 0.5 * 0.25 * 0.1;
        EXPECT_TRUE(test::isClosedSolid(mesh, test::EdgeRule::balanced)) << c.name;
        EXPECT_NEAR(test::signedVolume(mesh), volume, 1e-6) << c.name;
        // The grid starts at x0 = −1, y0 = 2, and level 0 is at z = 0.
        const Bounds b = mesh.bounds();
        EXPECT_GE(b[0], -1.0f) << c.name;
        EXPECT_GE(b[1], 2.0f) << c.name;
        EXPECT_GE(b[2], 0.0f) << c.name;
    }
}

TEST(Columns, ColumnsWithSameSpansShareWallsNotFaces)
{
    // Four equal columns make one box: the shared sides leave no faces inside.
    Mesh mesh;
    ColumnGrid grid;
    grid.nu = 2;
    grid.nv = 2;
    // The default grid spacing is used here; every cell spans levels 1 to 3.
    columns(mesh, grid, [](int, int) { return std::pair<int, int>{1, 3}; });
    EXPECT_TRUE(test::isClosedSolid(mesh));
    // Top and bottom 4 quads each, sides 2 cells × 2 levels × 4 sides.
    EXPECT_EQ(mesh.triangleCount(), 2 * (4 + 4 + 16));
    // A 3 × 3 grid of corners on 3 levels has 27 points, less the one at the centre of the middle
    // level.
    EXPECT_EQ(mesh.vertexCount(), 9 * 3 - 1) << "no vertex inside the box";
}

} // namespace
} // namespace vt
