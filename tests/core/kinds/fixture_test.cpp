/*
 * Checks the fixture kind in three parts: how FixtureParams is written to Json and read back, the
 * figures planFixture derives from a record, and the Thread profile. The parameter cases read
 * hand-made maps and compare only chosen keys, so one case can pin down one field. The plan cases
 * build records with with(), which always passes through fromJson, so their inputs are already
 * clamped. A sweep over every corner of the reading ranges then checks the invariants the geometry
 * depends on. The thread cases sample male() along the axis and around it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

#include "core/kinds/fixture.h"

namespace vt {
namespace {

// ---------------------------------------------------------------- parameters

TEST(FixtureParams, DefaultsWriteEveryKeyInOrder)
{
    const Json j = FixtureParams{}.toJson();
    // Iterating j yields keys in the writer's order, so comparing against this list makes the key
    // order part of what is checked, not only the key set.
    const std::vector<std::string> keys = {"type",     "height", "poleD",     "baseD",   "baseH",   "flutes",
                                           "channel",  "printerZ", "bed",     "clearance", "canopyD", "canopyH"};
    std::vector<std::string> got;
    for (auto it = j.begin(); it != j.end(); ++it)
        got.push_back(it.key());
    EXPECT_EQ(got, keys);
    EXPECT_EQ(j["type"], "floor");
    // flutes must be written as an integer and height as a real, even though the default height is
    // a whole number.
    EXPECT_TRUE(j["flutes"].is_number_integer());
    EXPECT_TRUE(j["height"].is_number_float());
    // Reading the written defaults and writing them again must give the same text, so nothing is
    // lost or reformatted on a round trip.
    EXPECT_EQ(j.dump(), FixtureParams::fromJson(j).toJson().dump());
}

// One reading case: the name becomes the test name, map is the input, and expected lists just the
// keys that must come back with these values.
struct ReadCase {
    const char* name;
    Json map;
    Json expected; // the keys to compare in the record read back
};

// gtest calls this to print a case in failure messages, so a failure shows the name and the input
// map.
void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.name << " " << c.map.dump(); }

class FixtureParamsRead : public ::testing::TestWithParam<ReadCase> {};

TEST_P(FixtureParamsRead, IsTolerantAndClamped)
{
    // The record is written out again so the comparison works on Json values, whatever type each
    // field has in C++.
    const Json got = FixtureParams::fromJson(GetParam().map).toJson();
    for (auto it = GetParam().expected.begin(); it != GetParam().expected.end(); ++it)
        EXPECT_EQ(got[it.key()], it.value()) << it.key() << " read from " << GetParam().map.dump();
}

// Json numbers can hold these values, so reading must be shown to reject them rather than clamp
// them.
const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

// Input that is not an object gives all defaults, and the type name must match exactly. Wrong Json
// types and non-finite numbers take the default, for example height 1200, while finite numbers
// clamp to their range: height 10 becomes 200 and 1e9 becomes 1800. Flutes round half away from
// zero (2.5 becomes 3) and then clamp to 0–16. An infinite flutes value gives 0, not 16, because
// it counts as non-finite before any clamping.
INSTANTIATE_TEST_SUITE_P(
    Fixture, FixtureParamsRead,
    ::testing::Values(
        ReadCase{"NotAMap", Json::array({1, 2}), FixtureParams{}.toJson()},
        ReadCase{"Null", Json(), FixtureParams{}.toJson()},
        ReadCase{"EmptyMap", Json::object(), FixtureParams{}.toJson()},
        ReadCase{"CeilingByName", {{"type", "ceiling"}}, {{"type", "ceiling"}}},
        ReadCase{"TypeNameIsExact", {{"type", "Ceiling"}}, {{"type", "floor"}}},
        ReadCase{"TypeNotAString", {{"type", 1}}, {{"type", "floor"}}},
        ReadCase{"WrongTypesTakeDefaults",
                 {{"height", "900"}, {"poleD", true}, {"baseD", Json()}, {"bed", Json::array()}},
                 {{"height", 1200.0}, {"poleD", 32.0}, {"baseD", 200.0}, {"bed", 220.0}}},
        ReadCase{"NonFiniteTakesDefault", {{"height", kNaN}, {"canopyD", kInf}, {"canopyH", -kInf}},
                 {{"height", 1200.0}, {"canopyD", 110.0}, {"canopyH", 60.0}}},
        ReadCase{"ClampedLow",
                 {{"height", 10}, {"poleD", 0}, {"baseD", -5}, {"baseH", 1}, {"channel", 2}, {"printerZ", 50},
                  {"bed", 1}, {"clearance", 0}, {"canopyD", 1}, {"canopyH", 0}},
                 {{"height", 200.0}, {"poleD", 26.0}, {"baseD", 100.0}, {"baseH", 16.0}, {"channel", 8.0},
                  {"printerZ", 120.0}, {"bed", 120.0}, {"clearance", 0.2}, {"canopyD", 70.0}, {"canopyH", 30.0}}},
        ReadCase{"ClampedHigh",
                 {{"height", 1e9}, {"poleD", 99}, {"baseD", 999}, {"baseH", 99}, {"channel", 99}, {"printerZ", 9999},
                  {"bed", 9999}, {"clearance", 5}, {"canopyD", 999}, {"canopyH", 999}},
                 {{"height", 1800.0}, {"poleD", 60.0}, {"baseD", 300.0}, {"baseH", 40.0}, {"channel", 16.0},
                  {"printerZ", 500.0}, {"bed", 500.0}, {"clearance", 0.8}, {"canopyD", 180.0}, {"canopyH", 120.0}}},
        ReadCase{"IntegerNumbersAreReals", {{"height", 900}}, {{"height", 900.0}}},
        ReadCase{"FlutesRoundHalfAway", {{"flutes", 2.5}}, {{"flutes", 3}}},
        ReadCase{"FlutesRoundDown", {{"flutes", 7.49}}, {{"flutes", 7}}},
        ReadCase{"FlutesClampedLow", {{"flutes", -3}}, {{"flutes", 0}}},
        ReadCase{"FlutesClampedHigh", {{"flutes", 1e12}}, {{"flutes", 16}}},
        ReadCase{"FlutesInfinite", {{"flutes", kInf}}, {{"flutes", 0}}},
        ReadCase{"FlutesNotANumber", {{"flutes", "4"}}, {{"flutes", 0}}},
        ReadCase{"FlutesNaN", {{"flutes", kNaN}}, {{"flutes", 0}}}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- plan

FixtureParams with(std::initializer_list<std::pair<const char*, Json>> changes)
{
    // Starting from the written defaults and reading back means every override is clamped as a
    // user's map would be, so with({{"poleD", 99}}) plans a 60 mm pole.
    Json j = FixtureParams{}.toJson();
    for (const auto& [key, value] : changes)
        j[key] = value;
    return FixtureParams::fromJson(j);
}

struct PlanCase {
    const char* name;
    FixtureParams params;
    // An empty optional, written as any in the table, skips that figure, so a case asserts only
    // what it names.
    std::optional<double> crest, channel, nutStep, head, sections, sectionLength, canopyCrest, canopyHeight;
    std::vector<std::string> messages;
};

void PrintTo(const PlanCase& c, std::ostream* os) { *os << c.name << " " << c.params.toJson().dump(); }

class FixturePlanTable : public ::testing::TestWithParam<PlanCase> {};

TEST_P(FixturePlanTable, Figures)
{
    const PlanCase& c = GetParam();
    const FixturePlan plan = planFixture(c.params);
    // Only a figure the case sets is checked, to within 1e-9.
    auto check = [](const std::optional<double>& want, double got, const char* what) {
        if (want) {
            EXPECT_NEAR(got, *want, 1e-9) << what;
        }
    };
    check(c.crest, plan.poleThread.crestRadius, "pole thread crest radius");
    check(c.channel, plan.channelRadius, "channel radius");
    check(c.nutStep, nutSeatStep(plan.poleThread, c.params.clearance), "nut-seat step");
    check(c.head, plan.headHeight, "head height");
    check(c.sections, plan.sections, "sections");
    check(c.sectionLength, plan.sectionLength, "section length");
    check(c.canopyCrest, plan.canopyThread.crestRadius, "canopy thread crest radius");
    check(c.canopyHeight, plan.canopyHeight, "canopy height");
    // Messages are compared as a whole list, so an extra or missing warning fails the case even
    // when every figure matches.
    EXPECT_EQ(plan.messages, c.messages);
    // These two radii hold in every case, so they are checked outside the optional figures.
    EXPECT_DOUBLE_EQ(plan.poleRadius, c.params.poleD / 2);
    EXPECT_DOUBLE_EQ(plan.canopyRadius, c.params.canopyD / 2);
}

const std::nullopt_t any = std::nullopt;

// The crest radius is the pole radius less 3.4 in all three pole cases: 16 to 12.6, 13 to 9.6, 30
// to 26.6. ThinTubeNarrowsTheChannel asks for a radius of 8 but gets 6.1, which is 9.6 minus the
// 1.5 mm thread depth seen in the profile test, minus the 2 mm wall the corner sweep demands. The
// default pieces add up as 5 × 228.54 + 24 + 33.3 = 1200. The base-too-wide warning comes only for
// the floor type and the canopy warning only for the ceiling type, while the canopy figures are
// the same for both. ExactFit makes two sections of exactly 234 mm, and the planner must not round
// that up to three.
INSTANTIATE_TEST_SUITE_P(
    Fixture, FixturePlanTable,
    ::testing::Values(
        PlanCase{"Default", FixtureParams{}, 12.6, 6, 4.3, 33.3, 5, 228.54, 30.25, 60, {}},
        PlanCase{"ThinTube", with({{"poleD", 26}}), 9.6, 6, 1.3, 30.3, any, any, any, any, {}},
        PlanCase{"ThickTubeWideChannel", with({{"poleD", 60}, {"channel", 16}}), 26.6, 8, any, any, any, any, any,
                 any, {}},
        PlanCase{"ThinTubeNarrowsTheChannel", with({{"poleD", 26}, {"channel", 16}}), 9.6, 6.1, any, any, any, any,
                 any, any, {}},
        PlanCase{"BaseTooWideFloor", with({{"baseD", 300}}), any, any, any, any, any, any, any, any,
                 {"fx_base_too_wide"}},
        PlanCase{"BaseTooWideIgnoredForCeiling", with({{"baseD", 300}, {"type", "ceiling"}}), any, any, any, any, any,
                 any, any, any, {}},
        PlanCase{"CanopyTooWideCeiling", with({{"canopyD", 180}, {"bed", 150}, {"type", "ceiling"}}), any, any, any,
                 any, any, any, 49.5, 63.7, {"fx_canopy_too_wide"}},
        PlanCase{"CanopyTooWideIgnoredForFloor", with({{"canopyD", 180}, {"bed", 150}, {"baseD", 140}}), any, any, any, any, any,
                 any, 49.5, 63.7, {}},
        PlanCase{"BothTooWideFloorWarnsOnlyForBase", with({{"canopyD", 180}, {"baseD", 300}, {"bed", 150}}), any,
                 any, any, any, any, any, any, any, {"fx_base_too_wide"}},
        PlanCase{"NarrowCanopyKeepsA20mmThread", with({{"canopyD", 70}}), any, any, any, any, any, any, 20, any, {}},
        PlanCase{"TallPrinter", with({{"printerZ", 500}}), any, any, any, any, 3, 1142.7 / 3, any, any, {}},
        PlanCase{"OneSectionWhenItFits", with({{"height", 250}}), any, any, any, any, 1, 250 - 24 - 33.3, any,
                 any, {}},
        PlanCase{"ExactFitNeedsNoExtraSection", with({{"height", 24 + 33.3 + 2 * 234}}), any, any, any, any, 2, 234,
                 any, any, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// A record made in code outside the reading ranges plans like its clamped form,
// so a tiny printer never gives a negative or endless section count.
TEST(FixturePlan, OutOfRangeRecordPlansAsClamped)
{
    // Fields are set directly, so they bypass fromJson's clamping: a zero printer, a negative
    // height, a NaN pole, and an enum value that names no FixtureType.
    FixtureParams wild;
    wild.printerZ = 0;
    wild.height = -50;
    wild.poleD = std::numeric_limits<double>::quiet_NaN();
    wild.clearance = 9;
    wild.flutes = -4;
    wild.type = static_cast<FixtureType>(7);
    const FixturePlan plan = planFixture(wild);
    // Writing and then reading gives the clamped record to compare against, so planFixture must
    // clamp on its own.
    const FixturePlan expected = planFixture(FixtureParams::fromJson(wild.toJson()));
    EXPECT_EQ(plan.sections, expected.sections);
    EXPECT_DOUBLE_EQ(plan.sectionLength, expected.sectionLength);
    // A NaN pole diameter plans like the default 32 mm pole, whose crest radius is 12.6.
    EXPECT_DOUBLE_EQ(plan.poleThread.crestRadius, 12.6);
    EXPECT_GE(plan.sectionLength, 42.0);
    EXPECT_EQ(wild.clamped().type, FixtureType::floor);
}

// What the geometry relies on, over every corner of the reading ranges: a section
// holds its threads and channel step and fits the printer, the canopy fits the
// printer and its inner cone stays at least 5 mm above its bottom.
TEST(FixturePlan, CornersAlwaysGiveBuildablePieces)
{
    // Two values for each of eight fields give 256 records, each lying at the ends of the reading
    // ranges.
    for (double height : {200.0, 1800.0})
        for (double poleD : {26.0, 60.0})
            for (double baseH : {16.0, 40.0})
                for (double channel : {8.0, 16.0})
                    for (double printerZ : {120.0, 500.0})
                        for (double clearance : {0.2, 0.8})
                            for (double canopyD : {70.0, 180.0})
                                for (double canopyH : {30.0, 120.0}) {
                                    const FixtureParams p =
                                        with({{"height", height}, {"poleD", poleD}, {"baseH", baseH},
                                              {"channel", channel}, {"printerZ", printerZ},
                                              {"clearance", clearance}, {"canopyD", canopyD}, {"canopyH", canopyH}});
                                    const FixturePlan plan = planFixture(p);
                                    const double t = plan.poleThread.crestRadius;
                                    SCOPED_TRACE(p.toJson().dump());
                                    EXPECT_GE(plan.sections, 1);
                                    // A section must be longer than its thread plus clearance,
                                    // above the channel, plus 19 mm.
                                    EXPECT_GT(plan.sectionLength, t + clearance - plan.channelRadius + 19);
                                    // A section stands on the printer together with its thread,
                                    // and there must be 2 mm to spare.
                                    EXPECT_LE(plan.sectionLength + kPoleThreadLength, printerZ - 2 + 1e-9);
                                    // The sections, the base and the head together must rebuild
                                    // the requested height exactly.
                                    EXPECT_NEAR(plan.sections * plan.sectionLength + baseH + plan.headHeight, height,
                                                1e-9);
                                    // At least 2 mm of material must remain between the thread
                                    // root and the channel.
                                    EXPECT_GE(plan.poleThread.rootRadius() - plan.channelRadius, 2 - 1e-9);
                                    EXPECT_LE(plan.canopyHeight, printerZ);
                                    const double r = plan.canopyRadius;
                                    const double v = plan.canopyThread.crestRadius;
                                    // The canopy height, less 21 mm, less the radial gap between
                                    // the inside of its 2.4 mm wall and the thread plus clearance,
                                    // is what remains for the lower cone.
                                    const double lowerCone = plan.canopyHeight - 21 - ((r - 2.4) - (v + clearance));
                                    EXPECT_GE(lowerCone, 5 - 1e-9);
                                }
}

// ---------------------------------------------------------------- thread

TEST(FixtureThread, ProfileAlongTheAxisAtZeroAngle)
{
    // The samples fit a pitch of 4 mm with a root at 11.1 up to z 0.25. A flank then rises 1.5 mm
    // over 1.5 mm to the crest, which is flat from 1.75 to 2.25, and the falling flank reaches the
    // root again at 3.75. The rows at 5.75 and −2 repeat 1.75 and 2 one pitch away.
    const Thread th{12.6};
    const struct {
        double z, radius;
    } table[] = {{0, 11.1},  {0.2, 11.1},  {1.0, 11.85}, {1.75, 12.6}, {2.0, 12.6}, {2.25, 12.6},
                 {3.0, 11.85}, {3.75, 11.1}, {3.9, 11.1},  {4.0, 11.1},   {5.75, 12.6}, {-2.0, 12.6}};
    for (const auto& row : table)
        EXPECT_NEAR(th.male(0, row.z), row.radius, 1e-12) << "z = " << row.z;
}

// Right-handed: turning a quarter counter-clockwise (seen from above) raises
// the crest by a quarter pitch; a full turn raises it by one pitch.
TEST(FixtureThread, IsRightHanded)
{
    const Thread th{12.6};
    const double pi = std::numbers::pi;
    for (double z = -3; z < 9; z += 0.05) {
        // A quarter turn equals 1 mm, a quarter of the 4 mm pitch; a full turn and a plain shift
        // of 4 mm both equal one pitch.
        EXPECT_NEAR(th.male(pi / 2, z + 1), th.male(0, z), 1e-9) << z;
        EXPECT_NEAR(th.male(2 * pi, z + 4), th.male(0, z), 1e-9) << z;
        EXPECT_NEAR(th.male(0, z + 4), th.male(0, z), 1e-9) << z;
    }
    // At a quarter turn, z = 3 matches z = 2 at angle zero, which is crest, and z = 1 matches z =
    // 0, which is root.
    EXPECT_NEAR(th.male(pi / 2, 3), 12.6, 1e-12);
    EXPECT_NEAR(th.male(pi / 2, 1), 11.1, 1e-12);
}

} // namespace
} // namespace vt
