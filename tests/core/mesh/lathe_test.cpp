/*
 * Tests of two builders that append closed solids to a mesh. `lathe` turns an outer and an inner
 * profile (heights with radius functions of angle) around the z axis into a tube whose rings come
 * outer first, then inner. `polarSlab` fills a polar grid of rings and segments between two height
 * functions, keeping only the cells a test accepts at their centres. Each test checks closure and
 * orientation with the shared solid checks, then counts, positions, volumes against exact polygon
 * areas, or the order in which the callbacks are called. Input too short to make a shell must
 * leave the mesh untouched.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "core/mesh/lathe.h"
#include "support/solid_check.h"

namespace vt {
namespace {

using test::Triangle;
using test::triangleList;

constexpr double kPi = std::numbers::pi;

// Area of a regular polygon with `n` corners on a circle of radius r.
double polygonArea(int n, double r) { return n / 2.0 * std::sin(2 * kPi / n) * r * r; }

// A two-point profile with the same radius at every angle; passing z1 below z0 gives a profile
// listed top to bottom.
Profile cylinder(double r, double z0, double z1) { return {{z0, constantRadius(r)}, {z1, constantRadius(r)}}; }

double radiusOf(const Vec3& p) { return std::hypot(p.x, p.y); }

TEST(Lathe, TubeCountsVolumeAndOrientation)
{
    Mesh m;
    // Four rings of 48 make 192 vertices; the two walls and two caps each take 2 triangles per
    // segment, so 4 × 2 × 48 = 384.
    lathe(m, cylinder(10, 0, 20), cylinder(5, 0, 20), 48);
    EXPECT_EQ(m.vertexCount(), 192);
    EXPECT_EQ(m.triangleCount(), 384);
    EXPECT_TRUE(test::isClosedSolid(m));
    const double volume = test::signedVolume(m);
    // The corners lie on the circles, so the polygon prism is exact; the true circle only agrees
    // within 0.3 %.
    EXPECT_NEAR(volume, (polygonArea(48, 10) - polygonArea(48, 5)) * 20, 1e-3);
    EXPECT_NEAR(volume, kPi * (100 - 25) * 20, 0.003 * kPi * 75 * 20);
    // shellStart ends equal to the triangle count once the tube is closed.
    EXPECT_EQ(m.shellStart, 384);
}

// With 4 segments the angle step is 90°, so vertex 5 (ring O1, index 1) sits at (0, 2, 1) and
// vertex 8 (ring I0, index 0) at (1, 0, 0). Triangles 0–7 are the outer wall, 8–15 the inner, and
// from 16 each segment adds its start cap then its far cap.
TEST(Lathe, RingsOuterThenInnerAndFacesInOrder)
{
    Mesh m;
    lathe(m, cylinder(2, 0, 1), cylinder(1, 0, 1), 4);
    // Rings of four: O0 = 0..3, O1 = 4..7, I0 = 8..11, I1 = 12..15.
    const Vec3 o1 = test::vertexAt(m, 5), i0 = test::vertexAt(m, 8);
    EXPECT_NEAR(o1.x, 0, 1e-6);
    EXPECT_NEAR(o1.y, 2, 1e-6);
    EXPECT_EQ(o1.z, 1);
    EXPECT_EQ(i0.x, 1);
    EXPECT_EQ(i0.z, 0);
    const auto t = triangleList(m);
    ASSERT_EQ(t.size(), 32u);
    EXPECT_EQ(t[0], (Triangle{0, 1, 5})) << "outer wall";
    EXPECT_EQ(t[1], (Triangle{0, 5, 4}));
    EXPECT_EQ(t[6], (Triangle{3, 0, 4})) << "the seam wraps to the ring's first vertex";
    EXPECT_EQ(t[8], (Triangle{8, 12, 13})) << "inner wall, opposite winding";
    EXPECT_EQ(t[16], (Triangle{0, 8, 9})) << "start cap of segment 0";
    EXPECT_EQ(t[18], (Triangle{4, 5, 13})) << "far cap of segment 0";
    EXPECT_EQ(t[20], (Triangle{1, 9, 10})) << "start cap of segment 1";
}

// Reversing both profiles must not turn the solid inside out: same volume sign and same box.
TEST(Lathe, ProfilesListedTopToBottomGiveTheSameOutwardSolid)
{
    Mesh up, down;
    lathe(up, cylinder(10, 0, 20), cylinder(5, 0, 20), 48);
    lathe(down, cylinder(10, 20, 0), cylinder(5, 20, 0), 48);
    EXPECT_TRUE(test::isClosedSolid(down));
    EXPECT_NEAR(test::signedVolume(down), test::signedVolume(up), 1e-6);
    EXPECT_EQ(down.bounds(), up.bounds());
}

// Here the "inner" profile is the larger one, yet the volume is still positive.
TEST(Lathe, ProfilesInEitherRoleComeOutOutward)
{
    Mesh m;
    lathe(m, cylinder(5, 0, 20), cylinder(10, 0, 20), 48);
    EXPECT_TRUE(test::isClosedSolid(m));
    EXPECT_NEAR(test::signedVolume(m), (polygonArea(48, 10) - polygonArea(48, 5)) * 20, 1e-3);
}

TEST(Lathe, SixFlutesAlongThePiece)
{
    const double R = 12;
    // At θ = 0 the cosine term vanishes and the radius is R; at θ = 30° cos(180°) = −1 and the
    // radius is R − 0.8.
    auto fluted = [R](double theta) { return R - 0.8 * (0.5 - 0.5 * std::cos(6 * theta)); };
    Mesh m;
    lathe(m, {{0, fluted}, {30, fluted}}, cylinder(8, 0, 30), 72);
    EXPECT_TRUE(test::isClosedSolid(m));
    // The outer rings hold vertices 0..143: full radius on the crests (every
    // 60°, each 12th vertex), 0.8 less in the grooves between them.
    for (int i = 0; i < 144; ++i) {
        // 72 segments give 5° per vertex, so a 60° period is 12 vertices and the groove at 30° is
        // phase 6.
        const int phase = i % 12;
        const double r = radiusOf(test::vertexAt(m, i));
        if (phase == 0) {
            EXPECT_NEAR(r, R, 1e-5) << "crest at vertex " << i;
        } else if (phase == 6) {
            EXPECT_NEAR(r, R - 0.8, 1e-5) << "groove at vertex " << i;
        }
        EXPECT_TRUE(r >= R - 0.8 - 1e-5 && r <= R + 1e-5) << "vertex " << i << " at radius " << r;
    }
    Mesh plain;
    lathe(plain, cylinder(R, 0, 30), cylinder(8, 0, 30), 72);
    const double groove = test::signedVolume(plain) - test::signedVolume(m);
    // The mean flute depth is 0.4, so about 2π·R·0.4·30 is removed.
    EXPECT_NEAR(groove, 2 * kPi * R * 0.4 * 30, 0.05 * 2 * kPi * R * 0.4 * 30);
}

TEST(Lathe, ProfilesOfDifferentLengthsAndEndHeights)
{
    // A stepped outside, a straight inside that stops short: the far cap is a cone.
    const Profile outer{{0, constantRadius(9)}, {5, constantRadius(9)}, {5, constantRadius(7)}, {12, constantRadius(7)}};
    const Profile inner{{0, constantRadius(4)}, {10, constantRadius(4)}};
    Mesh m;
    lathe(m, outer, inner, 40);
    // Four outer rings and two inner rings make six rings of 40; three outer bands, one inner band
    // and two caps make six bands of 2 × 40 triangles.
    EXPECT_EQ(m.vertexCount(), 6 * 40);
    EXPECT_EQ(m.triangleCount(), 2 * 40 * 6);
    EXPECT_TRUE(test::isClosedSolid(m));
    EXPECT_EQ(m.bounds()[5], 12);
}

TEST(Lathe, InnerRadiusZeroGivesASolidBody)
{
    Mesh m;
    // An inner radius of zero puts the inner wall on the axis, so the volume is the whole outer
    // prism.
    lathe(m, cylinder(6, 0, 4), cylinder(0, 0, 4), 32);
    EXPECT_TRUE(test::isClosedSolid(m));
    EXPECT_NEAR(test::signedVolume(m), polygonArea(32, 6) * 4, 1e-4);
}

TEST(Lathe, CallsEachRadiusFunctionOncePerSegment)
{
    std::vector<std::vector<double>> angles(4);
    // Each recorder logs the angles it is asked for into its own slot, so the test can see every
    // call per profile point.
    auto recorder = [&](int k, double r) {
        return [&angles, k, r](double theta) {
            angles[static_cast<std::size_t>(k)].push_back(theta);
            return r;
        };
    };
    Mesh m;
    lathe(m, {{0, recorder(0, 3)}, {1, recorder(1, 3)}}, {{0, recorder(2, 1)}, {1, recorder(3, 1)}}, 8);
    for (const auto& seen : angles) {
        // Eight calls at i·2π/8 means one call per segment per profile point, at each vertex's
        // angle.
        ASSERT_EQ(seen.size(), 8u);
        for (std::size_t i = 0; i < seen.size(); ++i)
            EXPECT_DOUBLE_EQ(seen[i], static_cast<double>(i) * 2 * kPi / 8);
    }
}

struct TooShort {
    std::string name;
    Profile outer, inner;
    int segments;
};

void PrintTo(const TooShort& c, std::ostream* os) { *os << c.name; }

class LatheAddsNothing : public ::testing::TestWithParam<TooShort> {};

TEST_P(LatheAddsNothing, NoShellIsOpened)
{
    Mesh m;
    // A box gives 8 vertices and 12 triangles; the extra vertex and loose triangle make 9 and 13
    // while shellStart stays at 12.
    m.box(0, 0, 0, 1, 1, 1);
    m.addVertex(3, 3, 3);
    m.tri(0, 1, 8);
    lathe(m, GetParam().outer, GetParam().inner, GetParam().segments);
    EXPECT_EQ(m.vertexCount(), 9);
    EXPECT_EQ(m.triangleCount(), 13);
    EXPECT_EQ(m.shellStart, 12);
}

INSTANTIATE_TEST_SUITE_P(Lathe, LatheAddsNothing,
                         ::testing::ValuesIn(std::vector<TooShort>{
                             {"outerOfOnePoint", {{0, constantRadius(5)}}, cylinder(2, 0, 1), 16},
                             {"innerOfOnePoint", cylinder(5, 0, 1), {{0, constantRadius(2)}}, 16},
                             {"emptyProfiles", {}, {}, 16},
                             {"noSegments", cylinder(5, 0, 1), cylinder(2, 0, 1), 0},
                         }),
                         [](const auto& info) { return info.param.name; });

// A vertical line at (x, y) crosses the slab's surface this many times.
int crossings(const Mesh& m, double x, double y)
{
    // Counts triangles whose xy projection covers the point: all three edge signs agree. A
    // triangle seen edge-on has all signs zero and is not counted, so walls never add crossings.
    int count = 0;
    for (const Triangle& t : triangleList(m)) {
        const Vec3 a = test::vertexAt(m, t[0]), b = test::vertexAt(m, t[1]), c = test::vertexAt(m, t[2]);
        const double d1 = (b.x - a.x) * (y - a.y) - (b.y - a.y) * (x - a.x);
        const double d2 = (c.x - b.x) * (y - b.y) - (c.y - b.y) * (x - b.x);
        const double d3 = (a.x - c.x) * (y - c.y) - (a.y - c.y) * (x - c.x);
        const bool negative = d1 < 0 || d2 < 0 || d3 < 0;
        const bool positive = d1 > 0 || d2 > 0 || d3 > 0;
        count += negative != positive ? 1 : 0;
    }
    return count;
}

auto constantHeight(double z)
{
    return [z](double, double) { return z; };
}

TEST(PolarSlab, FlatWasher)
{
    Mesh m;
    // Seven radii by 48 angles give each face 336 corners; 2 triangles per cell per face make 4 ×
    // 48 × 6, and the inner and outer rim walls add 2 × 2 × 48.
    polarSlab(m, constantHeight(0), constantHeight(4), 6, 48, 8, 20);
    // 48 × 7 corners; 4 face triangles per cell; walls along the inner and outer rims.
    EXPECT_EQ(m.vertexCount(), 2 * 48 * 7);
    EXPECT_EQ(m.triangleCount(), 4 * 48 * 6 + 2 * 2 * 48);
    EXPECT_TRUE(test::isClosedSolid(m));
    EXPECT_NEAR(test::signedVolume(m), (polygonArea(48, 20) - polygonArea(48, 8)) * 4, 1e-2);
    // Radius 14 lies between 8 and 20, so the line meets top and bottom; radius about 5 is inside
    // the open middle.
    EXPECT_EQ(crossings(m, 14, 0.3), 2);
    EXPECT_EQ(crossings(m, 0.3, -5), 0) << "the middle is open";
}

TEST(PolarSlab, TwoHolesWalledOnAllSides)
{
    // Removes two discs of radius 2.3 centred at x = ±14 on the x axis.
    auto solid = [](double theta, double r) {
        const double x = r * std::cos(theta), y = r * std::sin(theta);
        return std::hypot(x - 14, y) > 2.3 && std::hypot(x + 14, y) > 2.3;
    };
    Mesh washer, holed;
    polarSlab(washer, constantHeight(0), constantHeight(4), 12, 96, 8, 20);
    polarSlab(holed, constantHeight(0), constantHeight(4), 12, 96, 8, 20, solid);
    EXPECT_TRUE(test::isClosedSolid(holed));
    EXPECT_EQ(crossings(holed, 14, 0.01), 0) << "first hole";
    EXPECT_EQ(crossings(holed, -14, 0.01), 0) << "second hole";
    EXPECT_EQ(crossings(holed, 0.01, 14), 2) << "solid between the holes";
    // Each hole is a staircase of polar cells around a circle of radius 2.3.
    const double removed = test::signedVolume(washer) - test::signedVolume(holed);
    // The two holes together remove about 2·π·2.3²·4; the 25 % margin covers the staircase of
    // whole cells.
    EXPECT_NEAR(removed, 2 * kPi * 2.3 * 2.3 * 4, 0.25 * 2 * kPi * 2.3 * 2.3 * 4);
}

TEST(PolarSlab, HeightsInEitherOrderAndVaryingComeOutOutward)
{
    Mesh m;
    polarSlab(
        m, [](double theta, double r) { return 6 + 0.1 * r + std::sin(3 * theta); }, constantHeight(0), 5, 40, 3,
        9);
    EXPECT_TRUE(test::isClosedSolid(m));
    // Corner (column 0, row 0) is vertex 0 on the top-height face, vertex 1 on the bottom one.
    EXPECT_EQ(test::vertexAt(m, 0).z, 0);
    // At θ = 0 and r = 3 the first function gives 6 + 0.3 + sin 0 = 6.3, though it is passed
    // first.
    EXPECT_NEAR(test::vertexAt(m, 1).z, 6.3, 1e-6);
    EXPECT_EQ(test::vertexAt(m, 0).x, 3);
}

TEST(PolarSlab, CallsTheFacesOncePerCornerAndTheTestAtCellCentres)
{
    int tops = 0, bottoms = 0;
    std::vector<std::pair<double, double>> tested;
    Mesh m;
    polarSlab(
        m,
        [&](double, double) {
            ++bottoms;
            return 0.0;
        },
        [&](double, double) {
            ++tops;
            return 1.0;
        },
        2, 4, 1, 3,
        [&](double theta, double r) {
            tested.emplace_back(theta, r);
            return true;
        });
    // Four segments by three radii (1, 2, 3) give 12 corners, and each face function is called
    // once per corner.
    EXPECT_EQ(tops, 4 * 3);
    EXPECT_EQ(bottoms, 4 * 3);
    ASSERT_EQ(tested.size(), 8u);
    EXPECT_DOUBLE_EQ(tested[0].first, kPi / 4);
    // Cells are tested ring by ring: index 0 is ring 0, segment 0, centred at π/4 and r 1.5; index
    // 5 is ring 1, segment 1, at 3π/4 and r 2.5.
    EXPECT_DOUBLE_EQ(tested[0].second, 1.5);
    EXPECT_DOUBLE_EQ(tested[5].first, 3 * kPi / 4);
    EXPECT_DOUBLE_EQ(tested[5].second, 2.5);
}

TEST(PolarSlab, AddsNothingWithoutCells)
{
    struct Case {
        const char* name;
        int rings, segments;
        bool anySolid;
    };
    // No accepted cell, zero or negative rings, or zero segments must add no vertex at all.
    for (const Case& c : {Case{"solidFalseEverywhere", 4, 16, false}, Case{"noRings", 0, 16, true},
                          Case{"noSegments", 4, 0, true}, Case{"negativeRings", -1, 16, true}}) {
        Mesh m;
        polarSlab(m, constantHeight(0), constantHeight(1), c.rings, c.segments, 1, 2,
                  [&](double, double) { return c.anySolid; });
        EXPECT_EQ(m.vertexCount(), 0) << c.name;
        EXPECT_EQ(m.triangleCount(), 0) << c.name;
    }
}

} // namespace
} // namespace vt
