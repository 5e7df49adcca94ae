/*
 * Tests how FixtureParams is written to and read from JSON. The defaults are written as twelve
 * keys in a fixed order, with flutes as an integer and the lengths as reals, and a written record
 * reads back to the same text. A table of malformed maps then checks that reading takes defaults
 * for wrong types and non-finite numbers, clamps every length to its range, and rounds and clamps
 * flutes. Each case is checked only on the keys it lists.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "core/fixture.h"

namespace vt {
namespace {

// ---------------------------------------------------------------- parameters

TEST(FixtureParams, DefaultsWriteEveryKeyInOrder)
{
    const Json j = FixtureParams{}.toJson();
    const std::vector<std::string> keys = {"type",     "height", "poleD",     "baseD",   "baseH",   "flutes",
                                           "channel",  "printerZ", "bed",     "clearance", "canopyD", "canopyH"};
    std::vector<std::string> got;
    for (auto it = j.begin(); it != j.end(); ++it)
        got.push_back(it.key());
    EXPECT_EQ(got, keys);
    EXPECT_EQ(j["type"], "floor");
    EXPECT_TRUE(j["flutes"].is_number_integer());
    EXPECT_TRUE(j["height"].is_number_float());
    // Comparing dump() text rather than values also catches a change of number type, such as
    // flutes written as 4.0 instead of 4.
    EXPECT_EQ(j.dump(), FixtureParams::fromJson(j).toJson().dump());
}

TEST(FixtureParams, ReadsAWrittenRecordBack)
{
    FixtureParams p;
    p.type = FixtureType::ceiling;
    p.height = 640;
    p.poleD = 41.5;
    p.baseD = 180;
    p.baseH = 30;
    p.flutes = 7;
    p.channel = 9;
    p.printerZ = 300;
    p.bed = 256;
    p.clearance = 0.3;
    p.canopyD = 150;
    p.canopyH = 90;
    // Every field is set away from its default, so a field dropped on either the write or the read
    // shows up as a difference in the dumped text.
    EXPECT_EQ(FixtureParams::fromJson(p.toJson()).toJson().dump(), p.toJson().dump());
}

// One malformed input and the values it should produce, named for the generated test.
struct ReadCase {
    const char* name;
    Json map;
    Json expected; // the keys to compare in the record read back
};

class FixtureParamsRead : public ::testing::TestWithParam<ReadCase> {};

TEST_P(FixtureParamsRead, IsTolerantAndClamped)
{
    // The record is read and then written again, so the expected values are given in written form:
    // reals for lengths, an integer for flutes.
    const Json got = FixtureParams::fromJson(GetParam().map).toJson();
    for (auto it = GetParam().expected.begin(); it != GetParam().expected.end(); ++it)
        EXPECT_EQ(got[it.key()], it.value()) << it.key() << " read from " << GetParam().map.dump();
}

// JSON has no literal for NaN or infinity, so these constants build the inputs that must fall back
// to defaults.
const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

// The cases below fix the defaults (height 1200, poleD 32, baseD 200, bed 220, canopyD 110,
// canopyH 60) and the ranges, for example height 200 to 1800 and clearance 0.2 to 0.8. Flutes
// round half away from zero (2.5 gives 3, 7.49 gives 7) and are clamped to 0 to 16, so infinity
// gives 16, while NaN and the string "4" both give 0. Type names match exactly, so "Ceiling" reads
// as floor.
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
        ReadCase{"FlutesInfinite", {{"flutes", kInf}}, {{"flutes", 16}}},
        ReadCase{"FlutesNotANumber", {{"flutes", "4"}}, {{"flutes", 0}}},
        ReadCase{"FlutesNaN", {{"flutes", kNaN}}, {{"flutes", 0}}}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace vt
