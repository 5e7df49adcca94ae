/*
 * Checks the lamp kind: reading and writing LampParams, the profile curve profileAt, when a base
 * hole fits, the outer radius from lampRadius, and the grid a cell size gives. It then checks the
 * meshes buildLamp makes, compacted meshes against full ones, and isHole's patterns. jobCell turns
 * a triangle budget into the cell size the build jobs use. Compacted meshes are compared with full
 * ones by bounds, deviation, Euler characteristic and rays cast through the wall with RayProbe.
 * holeRows turns isHole's cell answers into the heights of the rows that hold holes.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

#include "core/kinds/lamp.h"
#include "core/mesh/surface_distance.h"
#include "support/solid_check.h"

namespace vt {
namespace {

TEST(LampParams, DefaultsWriteEveryKeyInOrder)
{
    const Json j = LampParams{}.toJson();
    // Comparing the whole text checks the key order and that reals such as 160.0 are written as
    // reals, not only the values.
    const Json expected = Json::parse(R"({"height":160.0,"diameter":120.0,"profile":[0.55,0.85,1.0,0.9,0.62,0.5],
        "twist":0.0,"ribs":0,"ribDepth":0.06,"waves":0,"waveDepth":0.05,"wall":1.6,"pattern":"none",
        "holeSize":6.0,"base":"e27","customHole":40.0})");
    EXPECT_EQ(j.dump(), expected.dump());
    EXPECT_TRUE(j["ribs"].is_number_integer());
    EXPECT_TRUE(j["waves"].is_number_integer());
    EXPECT_TRUE(j["twist"].is_number_float());
}

TEST(LampParams, ReadingIsTolerantAndClamped)
{
    // Each key tests one rule. ribs 12.6 rounds to 13, and waves 100 clamps to 16. height 1000
    // clamps to 300, wall to 0.8 and twist to −360. A string diameter, a null customHole and a
    // boolean ribDepth take their defaults. An unknown pattern name gives none, and "E27" does not
    // match, so base stays at its e27 default.
    const Json map = Json::parse(R"({"ribs":12.6,"waves":100,"height":1000,"diameter":"big","base":"E27",
        "pattern":"stars","wall":0.1,"twist":-720,"customHole":null,"ribDepth":true})");
    const LampParams p = LampParams::fromJson(map);
    EXPECT_EQ(p.ribs, 13);
    EXPECT_EQ(p.waves, 16);
    EXPECT_EQ(p.height, 300);
    EXPECT_EQ(p.diameter, 120);
    EXPECT_EQ(p.base, LampBase::e27);
    EXPECT_EQ(p.pattern, HolePattern::none);
    EXPECT_EQ(p.wall, 0.8);
    EXPECT_EQ(p.twist, -360);
    EXPECT_EQ(p.customHole, 40);
    EXPECT_EQ(p.ribDepth, 0.06);
    // ribs clamps at 48 above and rounds 2.5 up to 3; a numeric string gives 0.
    EXPECT_EQ(LampParams::fromJson(Json::parse(R"({"ribs":100,"waves":-2.5})")).ribs, 48);
    EXPECT_EQ(LampParams::fromJson(Json::parse(R"({"ribs":2.5,"waves":-2.5})")).ribs, 3);
    EXPECT_EQ(LampParams::fromJson(Json::parse(R"({"ribs":"12"})")).ribs, 0);
    // A custom base in the same map does not stop the pattern being read.
    EXPECT_EQ(LampParams::fromJson(Json::parse(R"({"pattern":"spiral","base":"custom"})")).pattern,
              HolePattern::spiral);
    EXPECT_EQ(LampParams::fromJson(Json::parse(R"({"base":"none"})")).base, LampBase::none);
}

TEST(LampParams, ProfileListIsReadElementByElement)
{
    // The default profile is the vase preset, so whole-list failures should leave it unchanged.
    const LampProfile vase = *profilePreset("vase");
    struct Case {
        const char* name;
        const char* json;
        LampProfile expected;
    };
    // A list of the wrong length, or a value that is not a list, gives the vase. A list of six is
    // read element by element: each element is clamped to 0.15–1.0, and an element that is not a
    // number becomes 1.0 rather than the vase's value at that place.
    const Case cases[] = {
        {"five numbers", R"([1,1,1,1,1])", vase},
        {"seven numbers", R"([1,1,1,1,1,1,1])", vase},
        {"not a list", R"("cone")", vase},
        {"string element", R"([0.5,"x",0.5,0.5,0.5,0.5])", {0.5, 1.0, 0.5, 0.5, 0.5, 0.5}},
        {"clamped elements", R"([0.05,2,0.3,null,false,0.9])", {0.15, 1.0, 0.3, 1.0, 1.0, 0.9}},
    };
    for (const Case& c : cases) {
        Json map = Json::object();
        map["profile"] = Json::parse(c.json);
        EXPECT_EQ(LampParams::fromJson(map).profile, c.expected) << c.name;
    }
}

TEST(ProfileAt, PassesThroughTheFactors)
{
    // The six factors sit at t = 0, 0.2, … 1, so the curve must pass exactly through each of them
    // for every preset.
    for (const ProfilePreset& preset : kProfilePresets)
        for (std::size_t k = 0; k < preset.factors.size(); ++k)
            EXPECT_NEAR(profileAt(preset.factors, k / 5.0), preset.factors[k], 1e-12) << preset.name << " " << k;
    const LampProfile cylinder = *profilePreset("cylinder");
    for (int i = 0; i <= 100; ++i)
        EXPECT_DOUBLE_EQ(profileAt(cylinder, i / 100.0), 1.0);
    const LampProfile cone = *profilePreset("cone");
    // t outside 0–1 takes the value at the nearer end, so 1.7 gives the top factor and −3 the
    // bottom one.
    EXPECT_DOUBLE_EQ(profileAt(cone, 0), 1.0);
    EXPECT_DOUBLE_EQ(profileAt(cone, 1), 0.38);
    EXPECT_DOUBLE_EQ(profileAt(cone, 1.7), 0.38);
    EXPECT_DOUBLE_EQ(profileAt(cone, -3), 1.0);
}

TEST(ProfileAt, ShortListsAndClamps)
{
    // An empty list gives 1.0 and one factor a constant; two factors blend in a straight line, so
    // 0.2 and 0.6 give 0.4 at the midpoint.
    EXPECT_EQ(profileAt({}, 0.3), 1.0);
    const double one[] = {0.4};
    EXPECT_EQ(profileAt(one, 0.9), 0.4);
    const double two[] = {0.2, 0.6};
    EXPECT_DOUBLE_EQ(profileAt(two, 0.5), 0.4);
    // A sharp spike overshoots below, clamped at 0.1, and above, clamped at 1.2.
    const double low[] = {1.0, 1.0, 0.15, 1.0, 1.0, 1.0};
    EXPECT_GE(profileAt(low, 0.4 + 1e-9), 0.1);
    // Between the factors the curve can rise above 1.0, so the peak is checked to lie in (1.0,
    // 1.2].
    const double high[] = {0.15, 0.15, 1.0, 1.0, 0.15, 0.15};
    double top = 0;
    for (int i = 0; i <= 500; ++i)
        top = std::max(top, profileAt(high, i / 500.0));
    EXPECT_GT(top, 1.0);
    EXPECT_LE(top, 1.2);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // A NaN t must still give a finite value, 1.0 for the cone.
    EXPECT_EQ(profileAt(*profilePreset("cone"), nan), 1.0);
}

TEST(LampBaseFits, HoleNeedsFourMillimetresOfPlate)
{
    LampParams p; // vase bottom: 60 · 0.55 = 33 mm, inside of the wall at 31.4 mm
    EXPECT_TRUE(lampBaseFits(p)); // 20.25 + 4 < 31.4
    p.base = LampBase::custom;
    p.customHole = 54.8;
    EXPECT_FALSE(lampBaseFits(p)); // 27.4 + 4 is not below 31.4
    p.customHole = 54.6;
    EXPECT_TRUE(lampBaseFits(p));
    p.ribs = 1; // rib valleys narrow the bottom by ribDepth
    EXPECT_FALSE(lampBaseFits(p));

    // A 40 mm diameter at factor 0.15 leaves a bottom radius of 3 mm, too small for any hole, so
    // only the none base fits.
    LampParams narrow;
    narrow.diameter = 40;
    narrow.profile[0] = 0.15;
    // The loop casts each index of kLampBaseNames to a LampBase, so the names must be listed in
    // the enum's order.
    for (std::size_t b = 0; b < kLampBaseNames.size(); ++b) {
        narrow.base = static_cast<LampBase>(b);
        EXPECT_EQ(lampBaseFits(narrow), narrow.base == LampBase::none) << kLampBaseNames[b];
    }
}

TEST(LampRadius, RibsWavesAndFloor)
{
    LampParams p;
    p.profile = *profilePreset("cylinder");
    // Without ribs or waves, a cylinder's radius is half the 120 mm diameter at every angle and
    // height.
    EXPECT_DOUBLE_EQ(lampRadius(p, 1.0, 0.3), 60);
    p.ribs = 4;
    p.ribDepth = 0.1;
    // Four ribs of depth 0.1 give 60 × 1.1 = 66 at a crest and 60 × 0.9 = 54 in the valley at 45°.
    EXPECT_DOUBLE_EQ(lampRadius(p, 0, 0.3), 66);
    EXPECT_NEAR(lampRadius(p, std::numbers::pi / 4, 0.3), 54, 1e-9);
    p.twist = 90; // at the top the rib crest has turned by a quarter
    EXPECT_NEAR(lampRadius(p, std::numbers::pi / 2, 1.0), 66, 1e-9);
    p.ribs = 0;
    p.waves = 1;
    p.waveDepth = 0.2;
    // One wave of depth 0.2 reaches 60 × 1.2 = 72 at a quarter of the height.
    EXPECT_NEAR(lampRadius(p, 0, 0.25), 72, 1e-9);
    LampParams tiny;
    tiny.diameter = 40;
    tiny.profile[0] = 0.15;
    tiny.wall = 4;
    // Here the outside is 7 mm, not the 3 mm the profile gives, when the wall is 4 mm thick.
    EXPECT_DOUBLE_EQ(lampRadius(tiny, 0, 0), 7);
}

// The cell size the build jobs pass for a lamp: one cell per budget share of the shade's outside.
double jobCell(const LampParams& p, double budget)
{
    // π·d·h is the area of a cylinder of the shade's size, and a square cell of this side gives
    // about budget cells. For the default shade: π·120·160 = 60318.6, divided by 20000 gives
    // 3.016, whose square root is 1.737. Cells never go below 1 mm.
    return std::max(1.0, std::sqrt(std::numbers::pi * p.diameter * p.height / budget));
}

TEST(LampGrid, DefaultShadeAtPreviewAndExportBudgets)
{
    const LampParams p;
    const double preview = jobCell(p, 20000);
    EXPECT_NEAR(preview, 1.737, 1e-3);
    const LampGrid small = lampGrid(p, preview);
    // 217 and 92 are the 376.99 mm circumference and the 160 mm height divided by the 1.737 mm
    // cell.
    EXPECT_EQ(small.columns, 217);
    EXPECT_EQ(small.rows, 92);
    const LampGrid large = lampGrid(p, jobCell(p, 320000));
    // The export cell is about 0.434 mm, yet 377 and 160 are what a 1 mm cell would give.
    EXPECT_EQ(large.columns, 377);
    EXPECT_EQ(large.rows, 160);
    const LampGrid coarse = lampGrid(p, 500);
    // A 500 mm cell is far coarser than the shade, and the grid still has 24 columns and 6 rows.
    EXPECT_EQ(coarse.columns, 24);
    EXPECT_EQ(coarse.rows, 6);
}

TEST(BuildLamp, DefaultShadeIsAClosedTubeWithItsPlate)
{
    const LampParams p;
    const Mesh mesh = buildLamp(p, jobCell(p, 20000));
    EXPECT_TRUE(test::isClosedSolid(mesh));
    EXPECT_TRUE(test::standsOnBed(mesh));
    // Two faces of 217 × 93 corners, then the plate: 108 segments, two rings, two faces.
    EXPECT_EQ(mesh.vertexCount(), 2 * 217 * 93 + 4 * 108);
    const Bounds b = mesh.bounds();
    // Index 5 of the bounds is the top in z, which must be the shade's height.
    EXPECT_NEAR(b[5], 160, 1e-4);
}

TEST(BuildLamp, WallVolumeMatchesItsThickness)
{
    LampParams p;
    p.profile = *profilePreset("cylinder");
    p.base = LampBase::none;
    p.wall = 2;
    const Mesh mesh = buildLamp(p, 1);
    // The volume is that of a ring with an outer radius of 60 mm and an inner radius of 58 mm, so
    // a 2 mm wall is cut inward from the profile. It must match to within 0.5%.
    const double ring = std::numbers::pi * (60.0 * 60.0 - 58.0 * 58.0) * 160;
    EXPECT_NEAR(test::signedVolume(mesh), ring, ring * 0.005);
}

TEST(BuildLamp, PlateOnlyWhenTheBaseFits)
{
    LampParams narrow;
    narrow.diameter = 40;
    narrow.profile[0] = 0.15;
    const LampGrid grid = lampGrid(narrow, 2);
    // Every base is tried on the narrow shade, and each must give the shade's vertices alone with
    // no plate added.
    const std::int32_t shadeOnly = 2 * grid.columns * (grid.rows + 1);
    for (std::size_t b = 0; b < kLampBaseNames.size(); ++b) {
        narrow.base = static_cast<LampBase>(b);
        const Mesh mesh = buildLamp(narrow, 2);
        EXPECT_TRUE(test::isClosedSolid(mesh)) << kLampBaseNames[b];
        EXPECT_EQ(mesh.vertexCount(), shadeOnly) << kLampBaseNames[b];
    }

    LampParams p;
    p.base = LampBase::custom;
    p.customHole = 30;
    const Mesh mesh = buildLamp(p, 2);
    const LampGrid g = lampGrid(p, 2);
    const auto pos = mesh.positions();
    // The plate's vertices follow the shade's; its inner ring lies on the hole's edge.
    std::size_t onHole = 0;
    // Plate vertices start after the shade's two faces, so the loop begins at that index.
    for (std::size_t k = 2 * static_cast<std::size_t>(g.columns) * (g.rows + 1); k < mesh.light().size(); ++k) {
        const double r = std::hypot(pos[3 * k], pos[3 * k + 1]);
        // A 30 mm custom hole has a 15 mm radius.
        onHole += std::abs(r - 15) < 0.05 ? 1 : 0;
        // The plate's vertices lie only on z = 0 or z = 2.4, its bottom and top.
        EXPECT_TRUE(pos[3 * k + 2] == 0.0f || std::abs(pos[3 * k + 2] - 2.4f) < 1e-5f);
    }
    EXPECT_EQ(onHole, 2u * 94); // max(⌊188 / 2⌋, 64) segments, bottom and top
}

struct LampCase {
    std::string name;
    HolePattern pattern;
    double twist;
    int ribs;
    int waves;
    LampBase base;
};

// Builds every pattern with twist 0 or 90, ribs 0 or 12 and waves 0 or 4, all on an e27 base. It
// then adds a twisted, ribbed, waved grid for each base. The names become gtest test names, so
// each must be unique.
std::vector<LampCase> lampCases()
{
    std::vector<LampCase> cases;
    for (std::size_t k = 0; k < kHolePatternNames.size(); ++k) {
        for (const double twist : {0.0, 90.0}) {
            for (const int ribs : {0, 12}) {
                for (const int waves : {0, 4}) {
                    const auto pattern = static_cast<HolePattern>(k);
                    cases.push_back({std::string(kHolePatternNames[k]) + "_twist" + std::to_string(int(twist)) +
                                         "_ribs" + std::to_string(ribs) + "_waves" + std::to_string(waves),
                                     pattern, twist, ribs, waves, LampBase::e27});
                }
            }
        }
    }
    for (std::size_t b = 0; b < kLampBaseNames.size(); ++b)
        cases.push_back({std::string("grid_base_") + std::string(kLampBaseNames[b]), HolePattern::grid, -120, 8, 2,
                         static_cast<LampBase>(b)});
    return cases;
}

// A case's lamp: the case's pattern, twist, ribs, waves and base on the defaults.
LampParams caseParams(const LampCase& c)
{
    LampParams p;
    p.pattern = c.pattern;
    p.twist = c.twist;
    p.ribs = c.ribs;
    // ribDepth and customHole are the same for every case; only the fields in LampCase vary.
    p.ribDepth = 0.1;
    p.waves = c.waves;
    p.base = c.base;
    p.customHole = 25;
    return p;
}

class LampSolid : public ::testing::TestWithParam<LampCase> {};

TEST_P(LampSolid, IsClosedAndStandsOnTheBed)
{
    const LampCase& c = GetParam();
    const LampParams p = caseParams(c);
    const Mesh mesh = buildLamp(p, jobCell(p, 20000));
    EXPECT_TRUE(test::isClosedSolid(mesh));
    EXPECT_TRUE(test::standsOnBed(mesh));
    EXPECT_NEAR(mesh.bounds()[5], p.height, 1e-4);
}

INSTANTIATE_TEST_SUITE_P(Patterns, LampSolid, ::testing::ValuesIn(lampCases()),
                         [](const auto& info) { return info.param.name; });

// V − F/2 of a closed triangle mesh: 2 − 2·genus summed over its shells. A
// lamp's shade is a tube (genus 1) plus one for every hole through its wall.
std::int64_t eulerCharacteristic(const Mesh& mesh)
{
    return mesh.vertexCount() - mesh.triangleCount() / 2;
}

// Whether a ray from the axis outwards at (theta, z) passes through the mesh's wall.
class RayProbe {
public:
    // Each triangle is listed in every 1 mm band its z span touches, so a query looks only at the
    // triangles of one band.
    explicit RayProbe(const Mesh& mesh) : mesh_(mesh)
    {
        const auto t = mesh.triangles();
        for (std::size_t k = 0; k < t.size(); k += 3) {
            const double z0 = std::min({at(t[k]).z, at(t[k + 1]).z, at(t[k + 2]).z});
            const double z1 = std::max({at(t[k]).z, at(t[k + 1]).z, at(t[k + 2]).z});
            for (int b = std::max(0, int(z0)); b <= std::min(kBands - 1, int(z1)); ++b)
                bands_[static_cast<std::size_t>(b)].push_back(k);
        }
    }

    bool hits(double theta, double z) const
    {
        // A ray test from the point (0, 0, z) along the horizontal direction theta: u and v are
        // the hit's barycentric coordinates, and along is its distance on the ray. A determinant
        // near zero means the ray runs parallel to the triangle's plane. Only a hit in front of
        // the start, with along greater than 0, counts.
        const Vec3 d{std::cos(theta), std::sin(theta), 0};
        const auto t = mesh_.triangles();
        for (const std::size_t k : bands_[static_cast<std::size_t>(std::clamp(int(z), 0, kBands - 1))]) {
            const Vec3 a = at(t[k]), b = at(t[k + 1]), c = at(t[k + 2]);
            const Vec3 e1{b.x - a.x, b.y - a.y, b.z - a.z}, e2{c.x - a.x, c.y - a.y, c.z - a.z};
            const Vec3 q{d.y * e2.z - d.z * e2.y, d.z * e2.x - d.x * e2.z, d.x * e2.y - d.y * e2.x};
            const double det = e1.x * q.x + e1.y * q.y + e1.z * q.z;
            if (std::abs(det) < 1e-12)
                continue;
            const Vec3 s{-a.x, -a.y, z - a.z};
            const double u = (s.x * q.x + s.y * q.y + s.z * q.z) / det;
            const Vec3 r{s.y * e1.z - s.z * e1.y, s.z * e1.x - s.x * e1.z, s.x * e1.y - s.y * e1.x};
            const double v = (d.x * r.x + d.y * r.y + d.z * r.z) / det;
            const double along = (e2.x * r.x + e2.y * r.y + e2.z * r.z) / det;
            if (u >= 0 && v >= 0 && u + v <= 1 && along > 0)
                return true;
        }
        return false;
    }

private:
    static constexpr int kBands = 320; // 1 mm each
    Vec3 at(std::int32_t i) const { return test::vertexAt(mesh_, i); }
    const Mesh& mesh_;
    std::vector<std::vector<std::size_t>> bands_ = std::vector<std::vector<std::size_t>>(kBands);
};

// A few combined designs come first, then each pattern from index 1 on by itself, then a twisted
// grid on every base.
std::vector<LampCase> compactCases()
{
    std::vector<LampCase> cases = {
        {"plain", HolePattern::none, 0, 0, 0, LampBase::e27},
        {"twist_ribs", HolePattern::none, 90, 12, 0, LampBase::e27},
        {"waves", HolePattern::none, 0, 0, 6, LampBase::none},
        {"everything", HolePattern::spiral, -120, 8, 3, LampBase::led},
    };
    for (std::size_t k = 1; k < kHolePatternNames.size(); ++k)
        cases.push_back({std::string(kHolePatternNames[k]), static_cast<HolePattern>(k), 0, 0, 0, LampBase::e27});
    for (std::size_t b = 0; b < kLampBaseNames.size(); ++b)
        cases.push_back({std::string("twisted_grid_base_") + std::string(kLampBaseNames[b]), HolePattern::grid, 60, 0,
                         0, static_cast<LampBase>(b)});
    return cases;
}

class CompactLamp : public ::testing::TestWithParam<LampCase> {};

TEST_P(CompactLamp, ClosedWithinTheToleranceAndHolesKept)
{
    const LampParams p = caseParams(GetParam());
    const double cell = jobCell(p, 20000);
    const Mesh full = buildLamp(p, cell);
    // Two tolerances are tried, and each compacted mesh must stay closed and use no more triangles
    // than the full mesh.
    for (const double tolerance : {0.02, 0.1}) {
        const Mesh compact = buildLamp(p, cell, tolerance);
        EXPECT_TRUE(test::isClosedSolid(compact)) << tolerance;
        // Ribs twisted round a preview's coarse grid may need every line.
        EXPECT_LE(compact.triangleCount(), full.triangleCount()) << tolerance;
        // Without ribs there must be a real saving, since only twisted ribs can need every grid
        // line.
        if (p.ribs == 0) {
            EXPECT_LT(compact.triangleCount(), full.triangleCount()) << tolerance;
        }
        // Placed exactly where the full mesh is (a float's rounding aside).
        const Bounds a = full.bounds(), b = compact.bounds();
        for (std::size_t k = 0; k < 6; ++k)
            EXPECT_NEAR(a[k], b[k], tolerance) << tolerance << " bound " << k;
        // The bottom must be exactly 0 so the part stands on the bed.
        EXPECT_EQ(b[2], 0.0f);
        EXPECT_LE(largestDeviation(full, compact, 1.0), tolerance + 1e-4) << tolerance;
        // An equal Euler characteristic means the compaction kept every hole and added none.
        EXPECT_EQ(eulerCharacteristic(compact), eulerCharacteristic(full)) << tolerance;
    }
    // Through the wall or through a hole alike, off every grid line.
    const Mesh compact = buildLamp(p, cell, 0.02);
    const RayProbe inFull(full), inCompact(compact);
    const LampGrid g = lampGrid(p, cell);
    int differ = 0, holes = 0;
    // Samples at 0.3 and 0.6 of a cell avoid the grid lines, where the two meshes are allowed to
    // differ. Every third row is sampled, skipping the rows at both ends.
    for (int j = 2; j < g.rows - 1; j += 3)
        for (int i = 0; i < g.columns; ++i) {
            const double theta = (i + 0.3) * 2 * std::numbers::pi / g.columns;
            const double z = (j + 0.6) / g.rows * p.height;
            const bool wall = inFull.hits(theta, z);
            holes += wall ? 0 : 1;
            differ += wall != inCompact.hits(theta, z) ? 1 : 0;
        }
    EXPECT_EQ(differ, 0);
    // Holes must appear exactly when the design has a pattern, so the ray check cannot pass on an
    // empty wall.
    EXPECT_EQ(holes > 0, p.pattern != HolePattern::none);
}

INSTANTIATE_TEST_SUITE_P(Designs, CompactLamp, ::testing::ValuesIn(compactCases()),
                         [](const auto& info) { return info.param.name; });

TEST(CompactLamp, DefaultShadeAtTheExportCellIsAThirdOfTheTriangles)
{
    const LampParams p;
    const double cell = jobCell(p, 320000);
    const Mesh full = buildLamp(p, cell);
    const Mesh compact = buildLamp(p, cell, 0.02);
    // At the export cell, compacting to 0.02 mm must keep at most 35% of the triangles.
    EXPECT_LE(compact.triangleCount(), full.triangleCount() * 35 / 100);
    EXPECT_LE(largestDeviation(full, compact, 1.0), 0.02 + 1e-4);
}

// The heights (cell centres) of the rows that hold at least one hole.
std::vector<double> holeRows(const LampParams& p, const LampGrid& g)
{
    std::vector<double> heights;
    for (int j = 0; j < g.rows; ++j)
        for (int i = 0; i < g.columns; ++i)
            if (isHole(p, g, i, j)) {
                // The break records each row once, at its first hole, whatever the column.
                heights.push_back((j + 0.5) / g.rows * p.height);
                break;
            }
    return heights;
}

TEST(IsHole, PlainBandsAtBothRims)
{
    LampParams p;
    p.height = 40;
    p.holeSize = 6;
    // A 0.5 mm cell on a 40 mm shade gives fine rows for finding where the holes start and end.
    const LampGrid g = lampGrid(p, 0.5);
    for (const HolePattern pattern : {HolePattern::grid, HolePattern::bricks, HolePattern::spiral}) {
        p.pattern = pattern;
        const auto rows = holeRows(p, g);
        ASSERT_FALSE(rows.empty()) << holePatternName(pattern);
        // Grid, bricks and spiral leave an 8 mm plain band at both the bottom and the top.
        EXPECT_GE(rows.front(), 8) << holePatternName(pattern);
        EXPECT_LE(rows.back(), 32) << holePatternName(pattern);
    }
    p.pattern = HolePattern::slots;
    auto rows = holeRows(p, g);
    ASSERT_FALSE(rows.empty());
    // Slot rows lie between 12.8 and 27.2 mm and come within 0.7 mm of both ends.
    EXPECT_GT(rows.front(), 12.8);
    EXPECT_LT(rows.back(), 27.2);
    EXPECT_LT(rows.front(), 13.5);
    EXPECT_GT(rows.back(), 26.5);
    p.holeSize = 12.5;
    // 12.5 mm slots leave no slot rows on a 40 mm shade.
    EXPECT_TRUE(holeRows(p, g).empty());
    p.pattern = HolePattern::none;
    p.holeSize = 6;
    EXPECT_TRUE(holeRows(p, g).empty());
}

TEST(IsHole, PatternsCoverTheirShareOfTheBand)
{
    struct Share {
        HolePattern pattern;
        double expected;
    };
    // grid 0.5 × 0.5; bricks 0.55 × 0.45; diamonds a square of half-diagonal 0.28; spiral 0.3 of each turn.
    const Share shares[] = {{HolePattern::grid, 0.25},
                            {HolePattern::bricks, 0.2475},
                            {HolePattern::diamonds, 2 * 0.28 * 0.28},
                            {HolePattern::spiral, 0.3}};
    LampParams p;
    p.profile = *profilePreset("cylinder");
    p.twist = 200;
    // A cylinder and a 0.25 mm cell make each cell's share of the band even, and the twist checks
    // that the shares hold when the pattern is turned.
    const LampGrid g = lampGrid(p, 0.25);
    for (const Share& s : shares) {
        p.pattern = s.pattern;
        int holes = 0, cells = 0;
        for (int j = 0; j < g.rows; ++j) {
            const double z = (j + 0.5) / g.rows * p.height;
            if (z < 12 || z > 148) // whole repeats of 12 mm inside the plain 8 mm bands
                continue;
            for (int i = 0; i < g.columns; ++i, ++cells)
                holes += isHole(p, g, i, j) ? 1 : 0;
        }
        // Each pattern's hole share must be within 0.02 of its share in the list.
        EXPECT_NEAR(double(holes) / cells, s.expected, 0.02) << holePatternName(s.pattern);
    }
}

TEST(IsHole, HolesFollowTheTwist)
{
    LampParams p;
    p.pattern = HolePattern::slots;
    p.twist = 320;
    LampParams straight = p;
    straight.twist = 0;
    // At row 79 of 160 (t = 159 / 320) a twist of 320° has turned the pattern by 159°: 159 of 360 columns.
    const LampGrid g{360, 160};
    const int j = 79;
    int agree = 0;
    for (int i = 0; i < g.columns; ++i)
        agree += isHole(p, g, (i + 159) % g.columns, j) == isHole(straight, g, i, j) ? 1 : 0;
    // Turning the straight pattern by 159 columns must reproduce the twisted one in all but two
    // columns.
    EXPECT_GE(agree, g.columns - 2); // a cell centre may sit on a slot's edge
    int holes = 0;
    for (int i = 0; i < g.columns; ++i)
        holes += isHole(straight, g, i, j) ? 1 : 0;
    // More than 100 hole cells in the row means the agreement above is not just two empty rows
    // matching.
    EXPECT_GT(holes, 100);
}

} // namespace
} // namespace vt
