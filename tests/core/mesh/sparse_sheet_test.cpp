/*
 * Checks that chooseSheetLines keeps only the grid lines a two-faced sheet needs, and that
 * sparseSheet, built from those lines, still encloses a closed solid that matches the
 * full-resolution sheet. Each test builds both faces' corners with faces() and a cell mask indexed
 * u + nu·v. It builds a reference mesh with fullSheet over every line, then compares volume,
 * largestDeviation and triangle counts.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "core/mesh/sparse_sheet.h"
#include "core/mesh/surface_distance.h"
#include "support/solid_check.h"

namespace vt {
namespace {

// Corner positions of a grid, entry u + perRow·v.
struct Faces {
    // Face a holds the corners the position callback gave when asked with true, face b those it
    // gave with false, in the same order.
    std::vector<Vec3> a, b;
};

template <typename At>
Faces faces(int nu, int nv, bool wrap, At&& at)
{
    Faces f;
    // A wrapped sheet closes around, so column nu would repeat column 0 and is left out: 96
    // wrapped columns give 96 corners a row, while a flat 12-column plate gives 13.
    const int perRow = wrap ? nu : nu + 1;
    for (int v = 0; v <= nv; ++v)
        for (int u = 0; u < perRow; ++u) {
            f.a.push_back(at(u, v, true));
            f.b.push_back(at(u, v, false));
        }
    return f;
}

Mesh fullSheet(const CellMask& mask, int nu, int nv, bool wrap, const Faces& f)
{
    const int perRow = wrap ? nu : nu + 1;
    Mesh m;
    // Corners use perRow as their stride but cells use nu, since on an open sheet a row holds one
    // cell fewer than it has corners.
    sheet(
        m, nu, nv, wrap, [&](int u, int v) { return mask[static_cast<std::size_t>(u + nu * v)] != 0; },
        [&](int u, int v) { return f.a[static_cast<std::size_t>(u + perRow * v)]; },
        [&](int u, int v) { return f.b[static_cast<std::size_t>(u + perRow * v)]; });
    return m;
}

TEST(SparseSheet, FlatPlateKeepsOnlyTheHolesLines)
{
    // A flat 12 × 9 plate with a 3 × 2 hole at columns 4–6, rows 3–4: a plane
    // needs no line but the outline's.
    const int nu = 12, nv = 9;
    CellMask mask(static_cast<std::size_t>(nu * nv), 1);
    for (int v = 3; v <= 4; ++v)
        for (int u = 4; u <= 6; ++u)
            mask[static_cast<std::size_t>(u + nu * v)] = 0;
    // Face a lies at z = 2 and face b at z = 0, so the plate is 2 thick, with corner (u, v) at x =
    // u, y = v.
    const Faces f = faces(nu, nv, false, [](int u, int v, bool a) { return Vec3{double(u), double(v), a ? 2.0 : 0.0}; });
    const SheetLines lines = chooseSheetLines(mask, nu, nv, false, f.a, f.b, 0.01);
    EXPECT_EQ(lines.columns, (std::vector<int>{0, 4, 7, 12}));
    EXPECT_EQ(lines.rows, (std::vector<int>{0, 3, 5, 9}));
    Mesh sparse;
    sparseSheet(sparse, mask, nu, nv, false, lines, f.a, f.b);
    EXPECT_TRUE(test::isClosedSolid(sparse));
    const Mesh full = fullSheet(mask, nu, nv, false, f);
    // Both meshes should enclose (12·9 − 3·2)·2 = 204.
    EXPECT_NEAR(test::signedVolume(sparse), test::signedVolume(full), 1e-3);
    // Every full-grid vertex must lie on the sparse surface, so a small reach of 0.05 is enough.
    EXPECT_LT(largestDeviation(full, sparse, 0.05), 1e-5);
}

TEST(SparseSheet, TubesStayWithinTheTolerance)
{
    // A tube of 96 columns around and 40 rows up, its radius bulging along
    // the height, twisted flutes or neither; both faces curved.
    struct Case {
        const char* name;
        double bulge;
        double flutes;
        double tolerance;
    };
    const Case cases[] = {
        {"cylinder", 0, 0, 0.02},
        {"barrel", 3, 0, 0.02},
        {"twisted flutes", 0, 0.6, 0.1},
        {"barrel, coarse", 3, 0, 0.2},
    };
    const int nu = 96, nv = 40;
    for (const Case& c : cases) {
        const Faces f = faces(nu, nv, true, [&](int u, int v, bool a) {
            const double theta = u * 2 * std::numbers::pi / nu;
            const double t = v / double(nv);
            // The bulge peaks at mid-height, where sin(π·t) = 1, so the barrel's outer radius is
            // 33 at row 20 and 30 at both ends. The flute term makes 8 ridges whose phase shifts
            // by 1.5 radians from bottom to top. Face b sits 2 inside face a.
            const double r = 30 + c.bulge * std::sin(std::numbers::pi * t) +
                             c.flutes * std::cos(8 * (theta - 1.5 * t)) - (a ? 0 : 2);
            return Vec3{r * std::cos(theta), r * std::sin(theta), 40 * t};
        });
        // Every cell is filled, so only curvature can make a line worth keeping.
        const CellMask mask(static_cast<std::size_t>(nu * nv), 1);
        const SheetLines lines = chooseSheetLines(mask, nu, nv, true, f.a, f.b, c.tolerance);
        Mesh sparse;
        sparseSheet(sparse, mask, nu, nv, true, lines, f.a, f.b);
        EXPECT_TRUE(test::isClosedSolid(sparse)) << c.name;
        const Mesh full = fullSheet(mask, nu, nv, true, f);
        // The reach of 1.0 leaves room to find triangles for vertices that stray by up to the
        // tolerance.
        EXPECT_LE(largestDeviation(full, sparse, 1.0), c.tolerance + 1e-5) << c.name;
        // Fewer triangles shows that lines were actually dropped.
        EXPECT_LT(sparse.triangleCount(), full.triangleCount()) << c.name;
        EXPECT_EQ(lines.columns.front(), 0) << c.name;
        EXPECT_EQ(lines.rows.front(), 0) << c.name;
        EXPECT_EQ(lines.rows.back(), nv) << c.name;
    }
}

} // namespace
} // namespace vt
