/*
 * Checks the compact sheet: planCompactSheet reduces a relief of nu × nv cells to front triangles
 * within a depth tolerance of every grid corner, flat back triangles and walls, and compactSheet
 * turns that plan into a mesh through a placement function. Each Relief gives a cell mask, corner
 * depths and CompactOptions, and the parameterised tests run the plan and the mesh over all of
 * them, with flat and wrapped (tube) sheets, column limits and planning in strips on several
 * threads. The plan must cover the mask exactly on both faces, the mesh must be closed with a
 * volume close to the full grid from sheet(), and walls must face outward. Further tests check the
 * fewest triangles for plane parts, identical plans on any thread count, and the full grid beyond
 * kMaxCompactSide.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <numbers>
#include <ostream>
#include <string>
#include <vector>

#include "core/mesh/compact_sheet.h"
#include "support/solid_check.h"

namespace vt {
namespace {

// A relief to plan: the cells of the mask and the depth of every corner.
struct Relief {
    std::string name;
    // Cells across and along; corners number one more in each direction except round a wrapped
    // tube.
    int nu = 0, nv = 0;
    // When set, column nu is column 0 again, so u wraps round a tube.
    bool wrap = false;
    // Whether cell (u, v) belongs to the sheet.
    std::function<bool(int, int)> solid;
    // Depth at corner (u, v).
    std::function<double(int, int)> depth;
    CompactOptions options;
};

// On a tube the last corner column is the first one, so a row holds nu corners rather than nu + 1.
int perRow(const Relief& r) { return r.wrap ? r.nu : r.nu + 1; }

std::vector<float> depths(const Relief& r)
{
    // Corner depths row by row at index u + perRow · v, nv + 1 rows, as planCompactSheet reads
    // them.
    std::vector<float> d(static_cast<std::size_t>(perRow(r)) * static_cast<std::size_t>(r.nv + 1));
    for (int v = 0; v <= r.nv; ++v)
        for (int u = 0; u < perRow(r); ++u)
            d[static_cast<std::size_t>(u + perRow(r) * v)] = static_cast<float>(r.depth(u, v));
    return d;
}

double noise(int u, int v)
{
    // A fixed integer hash, so each corner always gets the same value in [0, 0.999] and runs are
    // repeatable.
    std::uint32_t h = static_cast<std::uint32_t>(u) * 73856093u ^ static_cast<std::uint32_t>(v) * 19349663u;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    h ^= h >> 15;
    return (h % 1000) / 1000.0;
}

bool everywhere(int, int) { return true; }

// A subject with a hole and a separate island, like a cut-out photo's mask.
bool twoPartsWithHole(int u, int v)
{
    // A ring around (14.5, 14.5) between radii 4 and 12, plus a separate disc of radius 7 around
    // (38.5, 20.5).
    const double a = std::hypot(u - 14.5, v - 14.5), b = std::hypot(u - 38.5, v - 20.5);
    return (a < 12 && a > 4) || b < 7;
}

bool heartCells(int u, int v)
{
    // Cell centres are mapped to about ±1.25 and kept where (x² + y² − 1)³ − x² y³ ≤ 0, giving a
    // stepped outline.
    const double x = ((u + 0.5) / 40 - 0.5) * 2.5, y = (0.55 - (v + 0.5) / 36) * 2.5;
    const double r = x * x + y * y - 1;
    return r * r * r - x * x * y * y * y <= 0;
}

std::vector<Relief> reliefs()
{
    // The largest allowed gap, in depth units, between the front and any grid corner's depth.
    const double tolerance = 0.02;
    return {
        {"flatConstant", 40, 30, false, everywhere, [](int, int) { return 1.5; }, {tolerance, 0}},
        {"smoothWaves", 60, 40, false, everywhere,
         [](int u, int v) { return 1.6 + 0.7 * std::sin(u * 0.21) * std::cos(v * 0.17); }, {tolerance, 0}},
        {"noise", 30, 20, false, everywhere, [](int u, int v) { return 0.8 + 2 * noise(u, v); }, {tolerance, 0}},
        {"framedStep", 50, 34, false, everywhere,
         [](int u, int v) { return u < 5 || u > 45 || v < 5 || v > 29 ? 3.0 : 1.2; }, {tolerance, 0}},
        {"holeAndIsland", 48, 30, false, twoPartsWithHole,
         [](int u, int v) { return 2.5 + 0.5 * std::sin(u * 0.4) + noise(u, v) * 0.05; }, {tolerance, 0}},
        {"heartStairs", 40, 36, false, heartCells, [](int u, int v) { return 1 + 0.02 * u + 0.03 * v; },
         {tolerance, 0}},
        {"bentColumns", 64, 20, false, everywhere, [](int u, int v) { return 1 + 0.01 * (u + v); }, {tolerance, 7}},
        {"tube", 48, 24, true, everywhere,
         [](int u, int v) { return 1.5 + 0.6 * std::sin(u * 2 * std::numbers::pi / 48) * std::sin(v * 0.3); },
         {tolerance, 2}},
        {"tubeWithGap", 40, 16, true, [](int u, int v) { return !(u >= 10 && u < 14 && v > 3 && v < 12); },
         [](int u, int v) { return 1 + 0.5 * noise(u, v); }, {0.1, 2}},
        // Without a chord rule a tube still takes a column every third of the
        // way round: no triangle or wall may reach from the seam back to itself.
        {"tubeWithoutChordRule", 12, 6, true, everywhere, [](int u, int) { return 1 + 0.001 * u; }, {tolerance, 0}},
        {"coarseTolerance", 40, 30, false, everywhere, [](int u, int v) { return 0.8 + 2 * noise(u, v); },
         {0.2, 0}},
        // Planned in strips along v on two threads: the cuts' points are shared.
        {"noiseInStrips", 30, 20, false, everywhere, [](int u, int v) { return 0.8 + 2 * noise(u, v); },
         {tolerance, 0, 3, 2}},
        {"wavesInStrips", 60, 40, false, everywhere,
         [](int u, int v) { return 1.6 + 0.7 * std::sin(u * 0.21) * std::cos(v * 0.17); }, {tolerance, 0, 4, 2}},
        {"holeAndIslandInStrips", 48, 30, false, twoPartsWithHole,
         [](int u, int v) { return 2.5 + 0.5 * std::sin(u * 0.4) + noise(u, v) * 0.05; }, {tolerance, 0, 5, 2}},
        {"heartInStrips", 40, 36, false, heartCells, [](int u, int v) { return 1 + 0.02 * u + 0.03 * v + 0.1 * noise(u, v); },
         {tolerance, 0, 6, 2}},
        {"framedStepInStrips", 50, 34, false, everywhere,
         [](int u, int v) { return u < 5 || u > 45 || v < 5 || v > 29 ? 3.0 : 1.2; }, {tolerance, 0, 7, 2}},
        {"bentColumnsInStrips", 64, 20, false, everywhere, [](int u, int v) { return 1 + 0.01 * (u + v) + 0.2 * noise(u, v); },
         {tolerance, 7, 3, 2}},
        {"tubeWithGapInStrips", 40, 16, true, [](int u, int v) { return !(u >= 10 && u < 14 && v > 3 && v < 12); },
         [](int u, int v) { return 1 + 0.5 * noise(u, v); }, {0.1, 2, 4, 2}},
        {"tubeInStrips", 48, 24, true, everywhere,
         [](int u, int v) { return 1.5 + 0.6 * std::sin(u * 2 * std::numbers::pi / 48) * std::sin(v * 0.3); },
         {tolerance, 2, 3, 2}},
    };
}

// Lets gtest print a case by its name.
void PrintTo(const Relief& c, std::ostream* os) { *os << c.name; }

class CompactPlanCases : public ::testing::TestWithParam<Relief> {};

// Twice the signed area in (u, v), with the seam's corners unwrapped.
std::int64_t twiceArea(const CompactPlan& plan, const CompactPlan::Triangle& t, int nu, bool wrap,
                       std::array<std::int64_t, 3>& us, std::array<std::int64_t, 3>& vs)
{
    // The largest u among the corners decides whether the triangle crosses the seam.
    std::int64_t maxU = 0;
    for (int i = 0; i < 3; ++i)
        maxU = std::max<std::int64_t>(maxU, plan.vertices[static_cast<std::size_t>(t[i])].u);
    for (int i = 0; i < 3; ++i) {
        const auto& p = plan.vertices[static_cast<std::size_t>(t[i])];
        us[i] = p.u;
        vs[i] = p.v;
        // A corner at u = 0 in a triangle that also reaches past nu / 2 belongs to the far side of
        // the seam: with nu = 48 and corners at 46, 47 and 0, the 0 is counted as 48.
        if (wrap && p.u == 0 && maxU > nu / 2)
            us[i] = nu;
    }
    // Positive for corners counter-clockwise in (u, v); each cell has twice-area 2.
    return (us[1] - us[0]) * (vs[2] - vs[0]) - (vs[1] - vs[0]) * (us[2] - us[0]);
}

TEST_P(CompactPlanCases, FrontFollowsEveryGridPointAndBothFacesCoverTheMaskExactly)
{
    const Relief& r = GetParam();
    // Both the plan and the area check use the cleaned mask, not the raw predicate.
    const CellMask mask = cleanMask(r.nu, r.nv, r.wrap, r.solid);
    const std::vector<float> d = depths(r);
    const CompactPlan plan = planCompactSheet(mask, r.nu, r.nv, r.wrap, d, r.options);

    std::int64_t cells = 0;
    for (const std::uint8_t m : mask)
        cells += m;
    std::int64_t front = 0, back = 0;
    // −1 marks a grid point no front triangle has covered yet; the width nu + 1 keeps a slot for u
    // = nu even on a tube.
    std::vector<double> worst(static_cast<std::size_t>(r.nu + 1) * static_cast<std::size_t>(r.nv + 1), -1);
    for (const auto& t : plan.front) {
        std::array<std::int64_t, 3> us{}, vs{};
        const std::int64_t area = twiceArea(plan, t, r.nu, r.wrap, us, vs);
        // Front triangles must be counter-clockwise in (u, v) and non-degenerate.
        ASSERT_GT(area, 0) << "front triangle folded or flat";
        front += area;
        for (int i = 0; i < 3; ++i)
            ASSERT_FALSE(plan.vertices[static_cast<std::size_t>(t[i])].back);
        // Every grid point the triangle covers, against the plane through its corners.
        const auto z = [&](int i) {
            // The depth index uses the vertex's stored u rather than the unwrapped one, since an
            // unwrapped u = nu would run past a row of nu corners.
            return double(d[static_cast<std::size_t>(plan.vertices[static_cast<std::size_t>(t[i])].u +
                                                     perRow(r) * vs[i])]);
        };
        // Bounding box of the unwrapped corners, scanned for integer grid points.
        const std::int64_t u0 = std::min({us[0], us[1], us[2]}), u1 = std::max({us[0], us[1], us[2]});
        const std::int64_t v0 = std::min({vs[0], vs[1], vs[2]}), v1 = std::max({vs[0], vs[1], vs[2]});
        for (std::int64_t v = v0; v <= v1; ++v)
            for (std::int64_t u = u0; u <= u1; ++u) {
                std::array<std::int64_t, 3> w{};
                for (int i = 0; i < 3; ++i) {
                    const int a = (i + 1) % 3, b = (i + 2) % 3;
                    // w[i] is twice the area of the part opposite corner i, so the three sum to
                    // area and divided by it give the barycentric weights.
                    w[i] = (us[b] - us[a]) * (v - vs[a]) - (vs[b] - vs[a]) * (u - us[a]);
                }
                // Points on an edge have a zero weight and still count, so grid points shared by
                // neighbouring triangles are tested by each.
                if (w[0] < 0 || w[1] < 0 || w[2] < 0)
                    continue;
                const double plane = (w[0] * z(0) + w[1] * z(1) + w[2] * z(2)) / double(area);
                // On a tube the unwrapped point u = nu reads the depth of column 0.
                const int du = r.wrap && u == r.nu ? 0 : static_cast<int>(u);
                const double e = std::abs(plane - d[static_cast<std::size_t>(du + perRow(r) * v)]);
                double& slot = worst[static_cast<std::size_t>(u + (r.nu + 1) * v)];
                slot = std::max(slot, e);
            }
    }
    for (const auto& t : plan.back) {
        std::array<std::int64_t, 3> us{}, vs{};
        const std::int64_t area = twiceArea(plan, t, r.nu, r.wrap, us, vs);
        ASSERT_LT(area, 0) << "back triangles face the other way";
        back -= area;
    }
    // Each cell adds 2, so both faces together must cover exactly as much as the mask: nothing
    // left out and no net overlap.
    EXPECT_EQ(front, 2 * cells);
    EXPECT_EQ(back, 2 * cells);

    double largest = 0;
    for (int v = 0; v <= r.nv; ++v)
        for (int u = 0; u <= r.nu; ++u) {
            bool used = false;
            // A grid point matters if any of its four neighbouring cells is in the mask, wrapping
            // u round a tube.
            for (int cv = v - 1; cv <= v; ++cv)
                for (int cu = u - 1; cu <= u; ++cu) {
                    const int wu = r.wrap ? (cu + r.nu) % r.nu : cu;
                    if (cv >= 0 && cv < r.nv && wu >= 0 && wu < r.nu && mask[static_cast<std::size_t>(wu + r.nu * cv)])
                        used = true;
                }
            if (!used)
                continue;
            const double e = worst[static_cast<std::size_t>(u + (r.nu + 1) * v)];
            // A used point that no front triangle covers is a hole in the front.
            ASSERT_GE(e, 0) << "grid point " << u << "," << v << " lies under no front triangle";
            largest = std::max(largest, e);
        }
    EXPECT_LE(largest, r.options.tolerance + 1e-6);

    // No triangle spans more columns than allowed (the seam's unwrapped corners included).
    if (r.options.columnStep > 0) {
        // twiceArea is called only for its unwrapped u, so seam triangles are measured across the
        // seam and not round the whole tube.
        for (const auto* part : {&plan.front, &plan.back}) {
            for (const auto& t : *part) {
                std::array<std::int64_t, 3> us{}, vs{};
                twiceArea(plan, t, r.nu, r.wrap, us, vs);
                EXPECT_LE(std::max({us[0], us[1], us[2]}) - std::min({us[0], us[1], us[2]}), r.options.columnStep);
            }
        }
    }
}

TEST_P(CompactPlanCases, SheetIsAClosedSolidWithoutFoldedWalls)
{
    const Relief& r = GetParam();
    Mesh mesh;
    // A flat sheet, or a tube of radius 10 for a wrapped one; depth inward.
    // The back's chords over two columns of this coarse tube cut 3 to 5 % off its thin wall.
    auto at = [&](int u, int v, double depth) {
        if (!r.wrap)
            return Vec3{double(u), double(v), depth};
        const double phi = u * 2 * std::numbers::pi / r.nu;
        return Vec3{(10 - depth) * std::cos(phi), (10 - depth) * std::sin(phi), double(v)};
    };
    compactSheet(mesh, r.nu, r.nv, r.wrap, r.solid, r.depth, at, r.options);
    ASSERT_TRUE(test::isClosedSolid(mesh));

    // The same solid as the full grid: equal volume up to the tolerance's share.
    Mesh full;
    // The full grid for comparison: the front at each depth and the back at depth 0.
    sheet(
        full, r.nu, r.nv, r.wrap, r.solid, [&](int u, int v) { return at(u, v, r.depth(u, v)); },
        [&](int u, int v) { return at(u, v, 0); });
    const double fullVolume = test::signedVolume(full);
    // Compact tubes' flat chords across columns cut off volume, so wrapped cases get 6 % against
    // 0.5 % for flat ones.
    if (!(r.wrap && r.options.columnStep == 0)) { // chords a third of the way round cut the volume by half
        EXPECT_NEAR(test::signedVolume(mesh), fullVolume, r.wrap ? 0.06 * fullVolume : 0.005 * fullVolume);
    }
    // The compact mesh must never need more triangles than the full grid.
    EXPECT_LT(mesh.triangleCount(), full.triangleCount() + 1);

    // Walls stand in planes (u or v constant): a fold would show as a wall
    // triangle facing against its neighbours; compare each with its stretch's direction.
    if (!r.wrap) {
        const CellMask cells = cleanMask(r.nu, r.nv, false, r.solid);
        const auto tris = test::triangleList(mesh);
        for (const auto& t : tris) {
            const Vec3 a = test::vertexAt(mesh, t[0]), b = test::vertexAt(mesh, t[1]), c = test::vertexAt(mesh, t[2]);
            const double nx = (b.y - a.y) * (c.z - a.z) - (b.z - a.z) * (c.y - a.y);
            const double ny = (b.z - a.z) * (c.x - a.x) - (b.x - a.x) * (c.z - a.z);
            const double nz = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
            // A normal with z-component is a front or back triangle; what remains are walls, which
            // must have an x or y component.
            if (std::abs(nz) > 1e-9)
                continue; // a face, checked in the plan
            ASSERT_GT(std::abs(nx) + std::abs(ny), 1e-9) << "a wall triangle without area";
            // Outward: a wall facing +x has solid cells only on its -x side, and so on.
            const double cu = (a.x + b.x + c.x) / 3, cv = (a.y + b.y + c.y) / 3;
            // Step half a cell against the normal to land on the solid side: a wall at x = 5
            // facing +x tests cell floor(4.5) = 4, one facing −x tests cell floor(5.5) = 5, and a
            // wall facing along y keeps the cell its centre lies over.
            const int su = nx > 0 ? static_cast<int>(std::floor(cu - 0.5)) : nx < 0 ? static_cast<int>(std::floor(cu + 0.5)) : static_cast<int>(std::floor(cu));
            const int sv = ny > 0 ? static_cast<int>(std::floor(cv - 0.5)) : ny < 0 ? static_cast<int>(std::floor(cv + 0.5)) : static_cast<int>(std::floor(cv));
            // The cell behind the wall must be inside the grid and solid; otherwise the wall faces
            // into the solid or folds.
            ASSERT_TRUE(su >= 0 && su < r.nu && sv >= 0 && sv < r.nv && cells[static_cast<std::size_t>(su + r.nu * sv)])
                << "wall triangle at " << cu << "," << cv << " faces into the solid";
        }
    }
}

// Each instance is named after its Relief, so failures show the case.
INSTANTIATE_TEST_SUITE_P(Reliefs, CompactPlanCases, ::testing::ValuesIn(reliefs()),
                         [](const auto& info) { return info.param.name; });

TEST(CompactSheet, PlanePartsTakeTheFewestTriangles)
{
    // A constant relief over a rectangle: two triangles per face and per wall.
    Mesh plate;
    // A constant depth over a full rectangle: 2 triangles for each face and each of 4 walls gives
    // 12, on the box's 8 corners.
    compactSheet(
        plate, 40, 30, false, everywhere, [](int, int) { return 2.0; },
        [](int u, int v, double d) { return Vec3{double(u), double(v), d}; }, CompactOptions{});
    EXPECT_EQ(plate.triangleCount(), 12);
    EXPECT_EQ(plate.vertexCount(), 8);

    // The heart's stepped outline keeps every step's corners, and nothing between.
    const CellMask heart = cleanMask(40, 36, false, heartCells);
    // A flat front needs no extra points, so only the outline's corners can hold vertices.
    std::vector<float> flat(41 * 37, 1.0f);
    const CompactPlan plan = planCompactSheet(heart, 40, 36, false, flat, {});
    for (const auto& p : plan.vertices) {
        auto cell = [&](int u, int v) {
            return u >= 0 && v >= 0 && u < 40 && v < 36 && heart[static_cast<std::size_t>(u + 40 * v)];
        };
        const bool a = cell(p.u - 1, p.v - 1), b = cell(p.u, p.v - 1), c = cell(p.u - 1, p.v), d = cell(p.u, p.v);
        // Exactly 1 or 3 of the four cells around a vertex being solid marks an outward or inward
        // corner; 2 would be a straight or diagonal edge, 0 or 4 empty space or the inside.
        const int count = a + b + c + d;
        EXPECT_TRUE(count == 1 || count == 3) << "vertex " << p.u << "," << p.v << " is no corner of the outline";
    }
}

// The plan of a plate big enough for several strips is the same whatever the
// threads and however they are scheduled: compared over repeated runs.
TEST(CompactSheet, StripsGiveTheSamePlanOnAnyNumberOfThreads)
{
    const int nu = 300, nv = 280;
    // 300 × 280 corners with noise on the right half only, so strips differ in how much they can
    // merge.
    Relief r{"photo", nu, nv, false, everywhere,
             [](int u, int v) { return 1 + 0.8 * std::sin(u * 0.05) * std::cos(v * 0.07) + (u > 150 ? 0.3 * noise(u, v) : 0); },
             {}};
    const CellMask mask = cleanMask(nu, nv, false, r.solid);
    const std::vector<float> d = depths(r);
    auto planOn = [&](int threads) {
        CompactOptions options;
        options.threads = threads;
        return planCompactSheet(mask, nu, nv, false, d, options);
    };
    auto same = [](const CompactPlan& a, const CompactPlan& b) {
        // Plans must match in vertex order and in every triangle and wall index, not just as
        // shapes.
        if (a.vertices.size() != b.vertices.size() || a.front != b.front || a.back != b.back || a.walls != b.walls)
            return false;
        for (std::size_t i = 0; i < a.vertices.size(); ++i)
            if (a.vertices[i].u != b.vertices[i].u || a.vertices[i].v != b.vertices[i].v ||
                a.vertices[i].back != b.vertices[i].back)
                return false;
        return true;
    };
    const CompactPlan one = planOn(1);
    ASSERT_FALSE(one.front.empty());
    // Repeated runs give differently scheduled threads a chance to change the result.
    for (int run = 0; run < 3; ++run) {
        EXPECT_TRUE(same(one, planOn(2))) << "two threads, run " << run;
        EXPECT_TRUE(same(one, planOn(3))) << "three threads, run " << run;
    }

    // The automatic strips leave the solid closed.
    Mesh mesh;
    // Default options, so threads and strips are chosen automatically.
    compactSheet(mesh, nu, nv, false, r.solid, r.depth, [](int u, int v, double z) { return Vec3{double(u), double(v), z}; },
                 CompactOptions{});
    EXPECT_TRUE(test::isClosedSolid(mesh));
}

} // namespace
} // namespace vt

namespace vt {
namespace {

// Beyond the side the exact integer tests allow, the full grid is built instead.
TEST(CompactSheet, GridTooWideForExactTestsFallsBackToTheFullGrid)
{
    // One column past the largest side the compact path accepts, on a single row.
    const int nu = kMaxCompactSide + 1;
    auto at = [](int u, int v, double d) { return Vec3{double(u), double(v), d}; };
    Mesh compact, full;
    compactSheet(compact, nu, 1, false, everywhere, [](int, int) { return 1.0; }, at, CompactOptions{});
    sheet(
        full, nu, 1, false, everywhere, [&](int u, int v) { return at(u, v, 1.0); },
        [&](int u, int v) { return at(u, v, 0.0); });
    ASSERT_TRUE(test::isClosedSolid(compact));
    // Equal triangle counts show the full grid was built instead of a compact plan.
    EXPECT_EQ(compact.triangleCount(), full.triangleCount());
}

} // namespace
} // namespace vt
