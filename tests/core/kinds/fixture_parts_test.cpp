#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "core/kinds/fixture.h"
#include "core/kinds/fixture_parts.h"
#include "support/solid_check.h"

namespace vt {
namespace {

using namespace fixture;

constexpr double kPi = std::numbers::pi;

FixtureParams with(std::initializer_list<std::pair<const char*, Json>> changes)
{
    Json j = FixtureParams{}.toJson();
    for (const auto& [key, value] : changes)
        j[key] = value;
    return FixtureParams::fromJson(j);
}

// Heights (sorted) at which the vertical line through (x, y) crosses the mesh.
std::vector<double> crossings(const Mesh& mesh, double x, double y)
{
    const auto pos = mesh.positions();
    const auto tri = mesh.triangles();
    std::vector<double> zs;
    for (std::size_t i = 0; i < tri.size(); i += 3) {
        const float* a = &pos[static_cast<std::size_t>(tri[i]) * 3];
        const float* b = &pos[static_cast<std::size_t>(tri[i + 1]) * 3];
        const float* c = &pos[static_cast<std::size_t>(tri[i + 2]) * 3];
        const double d = (double(b[0]) - a[0]) * (double(c[1]) - a[1]) - (double(c[0]) - a[0]) * (double(b[1]) - a[1]);
        if (std::abs(d) < 1e-12)
            continue; // vertical wall
        const double u = ((x - a[0]) * (double(c[1]) - a[1]) - (double(c[0]) - a[0]) * (y - a[1])) / d;
        const double v = ((double(b[0]) - a[0]) * (y - a[1]) - (x - a[0]) * (double(b[1]) - a[1])) / d;
        if (u < 0 || v < 0 || u + v > 1)
            continue;
        zs.push_back(a[2] + u * (double(b[2]) - a[2]) + v * (double(c[2]) - a[2]));
    }
    std::sort(zs.begin(), zs.end());
    return zs;
}

void expectHeights(const std::vector<double>& got, const std::vector<double>& want, double tol, const char* where)
{
    ASSERT_EQ(got.size(), want.size()) << where << ": " << ::testing::PrintToString(got);
    for (std::size_t i = 0; i < got.size(); ++i)
        EXPECT_NEAR(got[i], want[i], tol) << where << ", crossing " << i;
}

// The radius of a lathe profile's surface at (theta, z): linear between the two
// profile points around z, as the mesh is along each vertex meridian. Where
// points share a height the later run wins (the thread zone, not the shoulder).
double surfaceRadius(const Profile& profile, double theta, double z)
{
    for (std::size_t k = profile.size() - 1; k-- > 0;) {
        const ProfilePoint& lo = profile[k];
        const ProfilePoint& hi = profile[k + 1];
        if (hi.z > lo.z && z >= lo.z - 1e-9 && z <= hi.z + 1e-9) {
            const double w = std::clamp((z - lo.z) / (hi.z - lo.z), 0.0, 1.0);
            return (1 - w) * lo.radius(theta) + w * hi.radius(theta);
        }
    }
    ADD_FAILURE() << "height " << z << " outside the profile";
    return 0;
}

// ---------------------------------------------------------------- detail

TEST(FixtureDetail, SegmentsAndZonePoints)
{
    const struct {
        bool preview;
        double r;
        int segments;
    } table[] = {{true, 16, 48}, {true, 90, 48}, {false, 16, 204}, {false, 5, 96}, {false, 15.5, 198},
                 {false, 90, 1134}};
    for (const auto& row : table)
        EXPECT_EQ(segs(row.preview, row.r), row.segments) << row.preview << " " << row.r;

    const Thread th{12.6};
    EXPECT_EQ(maleZone(th, 100, zoneStep(true)).size(), 19u);
    EXPECT_EQ(maleZone(th, 100, zoneStep(false)).size(), 57u);
    EXPECT_EQ(femaleZone(th, 0.4, zoneStep(true)).size(), 20u);
    EXPECT_EQ(femaleZone(th, 0.4, zoneStep(false)).size(), 61u);
    // A length that is a whole number of steps only up to rounding takes no extra point.
    EXPECT_EQ(zone([](double, double) { return 1.0; }, 42.7, 63.7, 0.25).size(), 85u);

    const FixturePlan plan = planFixture(FixtureParams{});
    const Revolved preview = poleSolid(FixtureParams{}, plan, true);
    EXPECT_EQ(preview.segments, 48);
    EXPECT_EQ(preview.outer.size(), 2u + 19u);
    const Revolved exported = poleSolid(FixtureParams{}, plan, false);
    EXPECT_EQ(exported.segments, 204);
    const Mesh section = pole(FixtureParams{}, plan, false);
    EXPECT_EQ(section.vertexCount(), static_cast<int>((exported.outer.size() + exported.inner.size()) * 204));
}

TEST(FixtureDetail, HexagonForAnM10Nut)
{
    const double corner = 8.7 / std::cos(kPi / 6);
    for (int k = -12; k <= 12; ++k) {
        EXPECT_NEAR(hexR(k * kPi / 3), corner, 1e-9) << k;         // corners at 0°, 60°, …
        EXPECT_NEAR(hexR(k * kPi / 3 + kPi / 6), 8.7, 1e-9) << k; // flats between them
    }
    EXPECT_NEAR(hexR(0.1), hexR(-0.1), 1e-12);
    EXPECT_NEAR(hexR(kPi / 3 - 0.2), hexR(0.2), 1e-12);
    // A straight flat: the distance to the flat's line is 8.7 all along it.
    for (double a = 0; a <= kPi / 3; a += 0.01)
        EXPECT_NEAR(hexR(a) * std::cos(a - kPi / 6), 8.7, 1e-9);
}

TEST(FixtureDetail, FlutesAreGroovesOnTheTube)
{
    const FixtureParams smooth;
    const Revolved a = poleSolid(smooth, planFixture(smooth), false);
    for (double theta = 0; theta < 2 * kPi; theta += 0.05)
        EXPECT_DOUBLE_EQ(a.outer[0].radius(theta), 16);

    const FixtureParams fluted = with({{"flutes", 8}});
    const Revolved b = poleSolid(fluted, planFixture(fluted), false);
    for (int k = 0; k < 8; ++k) {
        const double deepest = (22.5 + 45 * k) * kPi / 180;
        EXPECT_NEAR(b.outer[0].radius(deepest), 15.2, 1e-9) << k;
        EXPECT_NEAR(b.outer[1].radius(deepest), 15.2, 1e-9) << k;
        EXPECT_NEAR(b.outer[0].radius(45 * k * kPi / 180), 16, 1e-9) << k;
    }
    for (double theta = 0; theta < 2 * kPi; theta += 0.01) {
        EXPECT_GE(b.outer[0].radius(theta), 15.2 - 1e-9);
        EXPECT_LE(b.outer[0].radius(theta), 16 + 1e-9);
    }
}

// ---------------------------------------------------------------- solids

struct SolidCase {
    const char* name;
    FixtureParams params;
};

void PrintTo(const SolidCase& c, std::ostream* os) { *os << c.name << " " << c.params.toJson().dump(); }

class FixtureSolids : public ::testing::TestWithParam<SolidCase> {};

TEST_P(FixtureSolids, EveryPieceIsAClosedSolidOnTheBed)
{
    const FixtureParams& p = GetParam().params;
    const FixturePlan plan = planFixture(p);
    const std::vector<FixturePart> parts = buildFixtureParts(p);
    std::vector<std::string> names;
    for (const FixturePart& part : parts) {
        names.push_back(part.name);
        SCOPED_TRACE(part.name);
        EXPECT_TRUE(test::isClosedSolid(part.mesh));
        EXPECT_TRUE(test::standsOnBed(part.mesh));
        EXPECT_EQ(part.copies, part.name == "pole" ? plan.sections : 1);
    }
    if (p.type == FixtureType::floor)
        EXPECT_EQ(names, (std::vector<std::string>{"base", "pole", "head"}));
    else
        EXPECT_EQ(names, (std::vector<std::string>{"plate", "canopy"}));

    const Mesh assembly = buildFixtureAssembly(p, true);
    EXPECT_TRUE(test::isClosedSolid(assembly)) << "preview assembly";
    EXPECT_TRUE(test::standsOnBed(assembly)) << "preview assembly";
}

INSTANTIATE_TEST_SUITE_P(
    Fixture, FixtureSolids,
    ::testing::Values(
        SolidCase{"DefaultFloor", FixtureParams{}},
        SolidCase{"DefaultCeiling", with({{"type", "ceiling"}})},
        SolidCase{"ThinFlutedTubeSmallPrinter",
                  with({{"poleD", 26}, {"flutes", 16}, {"printerZ", 120}, {"channel", 16}, {"clearance", 0.8},
                        {"height", 1800}})},
        SolidCase{"ThickTubeWideTallBase",
                  with({{"poleD", 60}, {"channel", 16}, {"baseD", 300}, {"baseH", 40}, {"height", 200},
                        {"clearance", 0.2}, {"flutes", 1}})},
        SolidCase{"NarrowLowBase", with({{"baseD", 100}, {"baseH", 16}, {"channel", 8}, {"flutes", 7}})},
        SolidCase{"SmallLowCanopy", with({{"type", "ceiling"}, {"canopyD", 70}, {"canopyH", 30}, {"clearance", 0.8}})},
        SolidCase{"LargeTallCanopy",
                  with({{"type", "ceiling"}, {"canopyD", 180}, {"canopyH", 120}, {"clearance", 0.2}})},
        SolidCase{"LargeCanopyRaised", with({{"type", "ceiling"}, {"canopyD", 180}, {"canopyH", 30}})}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FixtureSolids, OutOfRangeRecordBuildsAsClamped)
{
    FixtureParams wild;
    wild.printerZ = 1;
    wild.height = 1e6;
    wild.flutes = 1000;
    wild.clearance = std::numeric_limits<double>::quiet_NaN();
    const std::vector<FixturePart> parts = buildFixtureParts(wild);
    ASSERT_EQ(parts.size(), 3u);
    EXPECT_EQ(parts[1].copies, planFixture(wild.clamped()).sections);
    EXPECT_EQ(parts[1].copies, 17); // 1800 mm on a 120 mm printer
    for (const FixturePart& part : parts)
        EXPECT_TRUE(test::isClosedSolid(part.mesh)) << part.name;
}

// A lathe solid whose inner profile crossed its outer one would still be a
// closed mesh, so the walls are measured: at least 1 mm everywhere, over the
// corners of the tube, channel, clearance and flutes.
TEST(FixtureSolids, WallsNeverThinBelowAMillimetre)
{
    for (double poleD : {26.0, 60.0})
        for (double channel : {8.0, 16.0})
            for (double clearance : {0.2, 0.8})
                for (int flutes : {0, 16}) {
                    const FixtureParams p = with(
                        {{"poleD", poleD}, {"channel", channel}, {"clearance", clearance}, {"flutes", flutes}});
                    const FixturePlan plan = planFixture(p);
                    const struct {
                        const char* name;
                        Revolved solid;
                    } pieces[] = {{"pole", poleSolid(p, plan, false)},
                                  {"head", headSolid(p, plan, false)},
                                  {"base collar", baseCollar(p, plan, false)},
                                  {"plate ring", plateRing(plan, false)}};
                    for (const auto& piece : pieces) {
                        const Profile& outer = piece.solid.outer;
                        const Profile& inner = piece.solid.inner;
                        const double z0 = std::max(outer.front().z, inner.front().z);
                        const double z1 = std::min(outer.back().z, inner.back().z);
                        double thinnest = 1e9;
                        for (double z = z0; z <= z1; z += 0.1)
                            for (int a = 0; a < 96; ++a) {
                                const double theta = a * 2 * kPi / 96 + 0.01;
                                thinnest = std::min(thinnest, surfaceRadius(outer, theta, z) -
                                                                  surfaceRadius(inner, theta, z));
                            }
                        EXPECT_GE(thinnest, 1.0) << piece.name << " " << p.toJson().dump();
                    }
                }
}

// ---------------------------------------------------------------- shapes

TEST(FixtureShapes, DefaultAssemblyStacksPiecesHalfScrewed)
{
    const FixtureParams p;
    const FixturePlan plan = planFixture(p);
    const Mesh assembly = buildFixtureAssembly(p, true);
    const int headVertices = head(p, plan, true).vertexCount();
    const auto pos = assembly.positions();
    double headBottom = 1e9;
    for (std::size_t v = static_cast<std::size_t>(assembly.vertexCount() - headVertices); v < pos.size() / 3; ++v)
        headBottom = std::min(headBottom, double(pos[v * 3 + 2]));
    EXPECT_NEAR(headBottom, 24 + 10 + 5 * 238.54, 1e-3);
    EXPECT_NEAR(assembly.bounds()[5], 1226.7 + 33.3, 1e-3);
}

TEST(FixtureShapes, CeilingAssemblyHangsThePlateAboveTheCanopy)
{
    const FixtureParams p = with({{"type", "ceiling"}});
    const Mesh assembly = buildFixtureAssembly(p, true);
    EXPECT_NEAR(assembly.bounds()[5], 60 + 20, 1e-3);
    const int canopyVertices = canopy(p, planFixture(p), true).vertexCount();
    const auto pos = assembly.positions();
    double plateLow = 1e9;
    for (std::size_t v = static_cast<std::size_t>(canopyVertices); v < pos.size() / 3; ++v)
        plateLow = std::min(plateLow, double(pos[v * 3 + 2]));
    EXPECT_NEAR(plateLow, 60, 1e-3); // the ring's tip, level with the canopy's top
}

TEST(FixtureShapes, BaseHasCableSlotChamferAndCollar)
{
    const FixtureParams p; // 200 × 24, channel 6, thread root 11.1
    const Mesh b = base(p, planFixture(p), false);
    expectHeights(crossings(b, 50.3, 0.77), {9, 24}, 1e-3, "in the cable slot");
    expectHeights(crossings(b, 50.3, -4.9), {9, 24}, 1e-3, "near the slot's edge");
    expectHeights(crossings(b, 0.77, 50.3), {0, 24}, 1e-3, "beside the slot");
    expectHeights(crossings(b, -50.3, 0.77), {0, 24}, 1e-3, "opposite the slot");
    expectHeights(crossings(b, -98.5, 0.31), {0, 22.5}, 1e-2, "on the chamfer");
    expectHeights(crossings(b, -8.65, 0.13), {0, 23.6, 24, 37.6}, 1e-3, "through slab and collar");
    expectHeights(crossings(b, -3.1, 0.2), {}, 0, "in the channel");
}

TEST(FixtureShapes, PlateHasScrewHolesAndARing)
{
    const FixtureParams p = with({{"type", "ceiling"}});
    const FixturePlan plan = planFixture(p);
    EXPECT_DOUBLE_EQ(plan.canopyThread.crestRadius, 30.25);
    const Revolved ring = plateRing(plan, false);
    EXPECT_NEAR(ring.inner[0].radius(1.0), 26.35, 1e-12);
    const Mesh m = plate(plan, false);
    expectHeights(crossings(m, 17.18, 0.013), {}, 0, "screw hole at +x");
    expectHeights(crossings(m, -17.17, -0.011), {}, 0, "screw hole at -x");
    expectHeights(crossings(m, 0.013, 17.175), {0, 4}, 1e-3, "disc between the holes");
    expectHeights(crossings(m, 3.1, 0.2), {}, 0, "centre hole");
    expectHeights(crossings(m, -0.3, 28.6), {0, 3.6, 4, 20}, 1e-3, "disc rim under the ring");
    const Bounds bounds = m.bounds();
    EXPECT_NEAR(bounds[3], 30.25, 0.01); // the thread's crest is the widest point
}

TEST(FixtureShapes, HeadAndCanopyLetTheCableThrough)
{
    const FixtureParams floor;
    expectHeights(crossings(head(floor, planFixture(floor), false), 0.05, 0.03), {}, 0, "head axis");
    const FixtureParams ceiling = with({{"type", "ceiling"}});
    const Mesh c = canopy(ceiling, planFixture(ceiling), false);
    expectHeights(crossings(c, 0.05, 0.03), {}, 0, "canopy axis");
    // Floor, then the web between the two 45° cones, 3.4 mm apart vertically
    // (at 90°, where the bore at the collar's foot is at its crest + clearance 30.65).
    expectHeights(crossings(c, 0.07, 40), {0, 3, 29.65, 33.05}, 1e-2, "canopy floor and web");
    expectHeights(crossings(c, 0.07, -52.8), {0, 60}, 1e-3, "canopy wall");
    expectHeights(crossings(c, 0.07, -53.8), {0.8, 60}, 1e-2, "canopy's bottom chamfer");
}

// ---------------------------------------------------------------- threads

// A female bore screwed onto a male thread: both sampled as the pieces build
// them, in the male piece's frame. The female piece is turned by phi about the
// axis; `upsideDown` means it hangs the other way round (the canopy under the
// ceiling plate), `seat` is where its mouth sits on the male piece.
// The lead-in reaches 2.1 mm into a bore and the chamfer 1.5 mm down a male
// thread; the mesh carries either one zone step further.
constexpr double kWholeThread = 2.1 + 0.25 + 0.05;

struct Mating {
    const Profile* male;
    const Profile* female;
    double seat;
    bool upsideDown;
    double from, to; // where both threads overlap, male frame

    double gap(double phi, double theta, double z) const
    {
        const double femaleTheta = upsideDown ? phi - theta : theta - phi;
        const double femaleZ = upsideDown ? seat - z : z - seat;
        return surfaceRadius(*female, femaleTheta, femaleZ) - surfaceRadius(*male, theta, z);
    }
    // The worst departure from `clearance` where both are whole thread (away
    // from the female's lead-in and the male's chamfered tip), sampled coarsely or finely.
    double worst(double phi, double clearance, bool fine) const
    {
        double w = 0;
        const int angles = fine ? 180 : 24;
        const double dz = fine ? 0.05 : 0.35;
        for (int a = 0; a < angles; ++a)
            for (double z = from + kWholeThread; z <= to - kWholeThread; z += dz)
                w = std::max(w, std::abs(gap(phi, a * 2 * kPi / angles + 0.013, z) - clearance));
        return w;
    }
    // The turn at which the threads engage: the best of a full turn, refined.
    double screwedTurn(double clearance) const
    {
        double best = 0, bestWorst = 1e9;
        for (int d = 0; d < 360; ++d)
            if (const double w = worst(d * kPi / 180, clearance, false); w < bestWorst)
                bestWorst = w, best = d * kPi / 180;
        const double coarse = best;
        for (double d = -1; d <= 1; d += 0.02)
            if (const double w = worst(coarse + d * kPi / 180, clearance, false); w < bestWorst)
                bestWorst = w, best = coarse + d * kPi / 180;
        return best;
    }
};

struct MateCase {
    const char* name;
    FixtureParams params;
};

void PrintTo(const MateCase& c, std::ostream* os) { *os << c.name << " " << c.params.toJson().dump(); }

class FixtureThreads : public ::testing::TestWithParam<MateCase> {};

// In the screwed position the gap is the clearance all along the threads, and
// never less anywhere they overlap (lead-in and chamfer only open it).
void expectMates(const Mating& m, double clearance, double tol, double* turnOut = nullptr)
{
    const double phi = m.screwedTurn(clearance);
    if (turnOut)
        *turnOut = phi;
    EXPECT_LE(m.worst(phi, clearance, true), tol) << "turn " << phi * 180 / kPi << "°";
    double least = 1e9;
    for (int a = 0; a < 180; ++a)
        for (double z = m.from; z <= m.to + 1e-9; z += 0.05)
            least = std::min(least, m.gap(phi, a * 2 * kPi / 180 + 0.013, z));
    EXPECT_GE(least, clearance - tol);
}

TEST_P(FixtureThreads, FloorPiecesScrewTogether)
{
    const FixtureParams& p = GetParam().params;
    const FixturePlan plan = planFixture(p);
    const double k = p.clearance;
    const double len = plan.sectionLength;
    const Revolved section = poleSolid(p, plan, false);
    const Revolved top = headSolid(p, plan, false);
    const Revolved collar = baseCollar(p, plan, false);
    {
        SCOPED_TRACE("section on section");
        double turn = 0;
        expectMates({&section.outer, &section.inner, len, false, len, len + 14}, k, 1e-3, &turn);
        // Unturned: the flutes of stacked sections line up.
        EXPECT_NEAR(std::remainder(turn, 2 * kPi), 0, 0.05 * kPi / 180);
    }
    {
        SCOPED_TRACE("head on the top section");
        expectMates({&section.outer, &top.inner, len, false, len, len + 14}, k, 1e-3);
    }
    {
        SCOPED_TRACE("first section on the base");
        // The grids of the two zones do not coincide: the mesh cuts the
        // thread's corners by up to a sixteenth of the zone step on each.
        expectMates({&collar.outer, &section.inner, p.baseH, false, p.baseH, p.baseH + 13.6}, k, 0.07);
    }
}

TEST_P(FixtureThreads, CanopyScrewsOntoThePlate)
{
    FixtureParams p = GetParam().params;
    p.type = FixtureType::ceiling;
    const FixturePlan plan = planFixture(p);
    const Revolved ring = plateRing(plan, false);
    const Revolved cover = canopySolid(p, plan, false);
    // The plate's disc lies on the ceiling (z = 0 of the plate); the canopy's top
    // reaches the ceiling, its collar over the disc and round the ring.
    expectMates({&ring.outer, &cover.inner, plan.canopyHeight, true, 3.6, 20}, p.clearance, 0.07);
}

// The check bites: a left-handed bore never fits a right-handed thread.
TEST(FixtureThreads, MirroredBoreDoesNotMate)
{
    const FixtureParams p;
    const FixturePlan plan = planFixture(p);
    const Revolved section = poleSolid(p, plan, false);
    const Mating right{&section.outer, &section.inner, plan.sectionLength, false, plan.sectionLength,
                       plan.sectionLength + 14};
    Profile mirrored;
    for (const ProfilePoint& point : section.inner)
        mirrored.push_back({point.z, [f = point.radius](double theta) { return f(-theta); }});
    const Mating left{&section.outer, &mirrored, plan.sectionLength, false, plan.sectionLength,
                      plan.sectionLength + 14};
    EXPECT_LT(right.worst(right.screwedTurn(0.4), 0.4, true), 1e-3);
    EXPECT_GT(left.worst(left.screwedTurn(0.4), 0.4, true), 1.0);
}

INSTANTIATE_TEST_SUITE_P(
    Fixture, FixtureThreads,
    ::testing::Values(MateCase{"Default", FixtureParams{}},
                      MateCase{"ThinTubeLoose", with({{"poleD", 26}, {"clearance", 0.8}, {"canopyD", 70},
                                                      {"canopyH", 30}})},
                      MateCase{"ThickTubeTight", with({{"poleD", 60}, {"clearance", 0.2}, {"baseH", 40},
                                                       {"canopyD", 180}, {"canopyH", 30}})},
                      MateCase{"OddSizes", with({{"poleD", 37.3}, {"clearance", 0.55}, {"baseH", 17.3},
                                                 {"height", 977}, {"canopyD", 123.4}, {"canopyH", 71.1}})}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace vt
