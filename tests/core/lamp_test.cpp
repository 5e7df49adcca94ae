/*
 * Checks how LampParams are written to and read from JSON, how profileAt interpolates the six
 * profile factors, whether a lamp base hole fits the bottom plate (lampBaseFits), and the radius
 * lampRadius gives for ribs, twist, waves and a minimum. Reading is expected never to fail: a
 * wrong type, a null or an unknown name keeps the default, and numbers out of range are clamped.
 * Each test builds its own LampParams from the defaults, so the tests share no state.
 */
#include <gtest/gtest.h>

#include <limits>
#include <numbers>

#include "core/lamp.h"

namespace vt {
namespace {

TEST(LampParams, DefaultsWriteEveryKeyInOrder)
{
    // Comparing the dumps rather than the Json values also checks number types, since a real is
    // dumped with a decimal point ("160.0") and an integer without one.
    const Json j = LampParams{}.toJson();
    const Json expected = Json::parse(R"({"height":160.0,"diameter":120.0,"profile":[0.55,0.85,1.0,0.9,0.62,0.5],
        "twist":0.0,"ribs":0,"ribDepth":0.06,"waves":0,"waveDepth":0.05,"wall":1.6,"pattern":"none",
        "holeSize":6.0,"base":"e27","customHole":40.0})");
    EXPECT_EQ(j.dump(), expected.dump());
    // Counts must stay integers and lengths must be reals, even when the value is 0 as for twist.
    EXPECT_TRUE(j["ribs"].is_number_integer());
    EXPECT_TRUE(j["waves"].is_number_integer());
    EXPECT_TRUE(j["twist"].is_number_float());
}

TEST(LampParams, ReadingIsTolerantAndClamped)
{
    // Every key holds something awkward: a fraction for a count, values past the limits, a string,
    // a boolean, a null, and names in the wrong case or unknown.
    const Json map = Json::parse(R"({"ribs":12.6,"waves":100,"height":1000,"diameter":"big","base":"E27",
        "pattern":"stars","wall":0.1,"twist":-720,"customHole":null,"ribDepth":true})");
    const LampParams p = LampParams::fromJson(map);
    // 12.6 is rounded to 13, not cut to 12.
    EXPECT_EQ(p.ribs, 13);
    // 100 waves clamp to at most 16; height 1000 clamps to 300 and wall 0.1 rises to 0.8.
    EXPECT_EQ(p.waves, 16);
    EXPECT_EQ(p.height, 300);
    // The string "big" is ignored and the default 120 kept; null customHole and boolean ribDepth
    // fall back the same way.
    EXPECT_EQ(p.diameter, 120);
    EXPECT_EQ(p.base, LampBase::e27);
    EXPECT_EQ(p.pattern, HolePattern::none);
    EXPECT_EQ(p.wall, 0.8);
    // Twist clamps to ±360 degrees, so −720 reads as −360.
    EXPECT_EQ(p.twist, -360);
    EXPECT_EQ(p.customHole, 40);
    EXPECT_EQ(p.ribDepth, 0.06);
    // Ribs are capped at 48; a waves value of −2.5 in the same map does not affect ribs.
    EXPECT_EQ(LampParams::fromJson(Json::parse(R"({"ribs":100,"waves":-2.5})")).ribs, 48);
    EXPECT_EQ(LampParams::fromJson(Json::parse(R"({"ribs":2.5,"waves":-2.5})")).ribs, 3);
    // A number written as a string is not parsed, so ribs keep the default 0.
    EXPECT_EQ(LampParams::fromJson(Json::parse(R"({"ribs":"12"})")).ribs, 0);
    EXPECT_EQ(LampParams::fromJson(Json::parse(R"({"pattern":"spiral","base":"custom"})")).pattern,
              HolePattern::spiral);
    EXPECT_EQ(LampParams::fromJson(Json::parse(R"({"base":"none"})")).base, LampBase::none);
}

TEST(LampParams, ProfileListIsReadElementByElement)
{
    // The default profile is the vase preset, which is what any unusable profile list falls back
    // to.
    const LampProfile vase = *profilePreset("vase");
    struct Case {
        const char* name;
        const char* json;
        LampProfile expected;
    };
    // Only a list of exactly six entries is read; inside it each entry is read alone, and a
    // non-number (string, null, false) becomes 1.0 instead of the vase value at that position,
    // while 0.05 rises to 0.15 and 2 falls to 1.0.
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

TEST(LampParams, RoundTripKeepsEveryField)
{
    LampParams p;
    p.height = 90;
    p.diameter = 77;
    p.profile = *profilePreset("bell");
    p.twist = 45;
    p.ribs = 7;
    p.ribDepth = 0.2;
    p.waves = 3;
    p.waveDepth = 0.1;
    p.wall = 2;
    p.pattern = HolePattern::diamonds;
    p.holeSize = 9;
    p.base = LampBase::custom;
    p.customHole = 55;
    // Writing, reading and writing again must give the same JSON, so every field set here survives
    // a round trip.
    EXPECT_EQ(LampParams::fromJson(p.toJson()).toJson(), p.toJson());
    // A JSON array is not an object and reads as all defaults.
    EXPECT_EQ(LampParams::fromJson(Json::array()).toJson(), LampParams{}.toJson());
}

TEST(ProfileAt, PassesThroughTheFactors)
{
    // The six factors sit at t = 0, 0.2, …, 1.0 (k / 5), and the curve must pass exactly through
    // each.
    for (const ProfilePreset& preset : kProfilePresets)
        for (std::size_t k = 0; k < preset.factors.size(); ++k)
            EXPECT_NEAR(profileAt(preset.factors, k / 5.0), preset.factors[k], 1e-12) << preset.name << " " << k;
    const LampProfile cylinder = *profilePreset("cylinder");
    for (int i = 0; i <= 100; ++i)
        EXPECT_DOUBLE_EQ(profileAt(cylinder, i / 100.0), 1.0);
    const LampProfile cone = *profilePreset("cone");
    EXPECT_DOUBLE_EQ(profileAt(cone, 0), 1.0);
    EXPECT_DOUBLE_EQ(profileAt(cone, 1), 0.38);
    // t outside [0, 1] is clamped to the nearest end: 1.7 gives the last factor 0.38, −3 the first
    // 1.0.
    EXPECT_DOUBLE_EQ(profileAt(cone, 1.7), 0.38);
    EXPECT_DOUBLE_EQ(profileAt(cone, -3), 1.0);
}

TEST(ProfileAt, ShortListsAndClamps)
{
    // An empty list gives 1.0, a single factor is constant, and two factors interpolate in a
    // straight line: halfway between 0.2 and 0.6 is 0.4.
    EXPECT_EQ(profileAt({}, 0.3), 1.0);
    const double one[] = {0.4};
    EXPECT_EQ(profileAt(one, 0.9), 0.4);
    const double two[] = {0.2, 0.6};
    EXPECT_DOUBLE_EQ(profileAt(two, 0.5), 0.4);
    // A sharp spike overshoots below, clamped at 0.1, and above, clamped at 1.2.
    const double low[] = {1.0, 1.0, 0.15, 1.0, 1.0, 1.0};
    // A smooth curve through a sharp dip swings past it, so the value just after t = 0.4 is only
    // checked against the 0.1 floor.
    EXPECT_GE(profileAt(low, 0.4 + 1e-9), 0.1);
    const double high[] = {0.15, 0.15, 1.0, 1.0, 0.15, 0.15};
    double top = 0;
    for (int i = 0; i <= 500; ++i)
        top = std::max(top, profileAt(high, i / 500.0));
    // Sampling 501 points finds the overshoot above the peak of 1.0, which must stay at or under
    // the 1.2 ceiling.
    EXPECT_GT(top, 1.0);
    EXPECT_LE(top, 1.2);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // A NaN position yields 1.0.
    EXPECT_EQ(profileAt(*profilePreset("cone"), nan), 1.0);
}

TEST(LampBaseFits, HoleNeedsFourMillimetresOfPlate)
{
    LampParams p; // vase bottom: 60 · 0.55 = 33 mm, inside of the wall at 31.4 mm
    EXPECT_TRUE(lampBaseFits(p)); // 20.25 + 4 < 31.4
    p.base = LampBase::custom;
    p.customHole = 54.8;
    // 54.8 / 2 = 27.4, plus 4 gives 31.4, which equals the inside radius, and the hole needs
    // strictly less.
    EXPECT_FALSE(lampBaseFits(p)); // 27.4 + 4 is not below 31.4
    p.customHole = 54.6;
    // 54.6 / 2 + 4 = 31.3, just under 31.4.
    EXPECT_TRUE(lampBaseFits(p));
    p.ribs = 1; // rib valleys narrow the bottom by ribDepth
    EXPECT_FALSE(lampBaseFits(p));

    LampParams narrow;
    narrow.diameter = 40;
    narrow.profile[0] = 0.15;
    // Bases are walked by index through kLampBaseNames cast to LampBase, so the names must stay in
    // the enum's order; on a 3 mm bottom radius only LampBase::none fits.
    for (std::size_t b = 0; b < kLampBaseNames.size(); ++b) {
        narrow.base = static_cast<LampBase>(b);
        EXPECT_EQ(lampBaseFits(narrow), narrow.base == LampBase::none) << kLampBaseNames[b];
    }
}

TEST(LampRadius, RibsWavesAndFloor)
{
    LampParams p;
    p.profile = *profilePreset("cylinder");
    // A cylinder of diameter 120 has radius 60 at any angle and height.
    EXPECT_DOUBLE_EQ(lampRadius(p, 1.0, 0.3), 60);
    p.ribs = 4;
    p.ribDepth = 0.1;
    // With 4 ribs at depth 0.1 a crest at angle 0 gives 60 · 1.1 = 66 and the valley at π/4 gives
    // 60 · 0.9 = 54.
    EXPECT_DOUBLE_EQ(lampRadius(p, 0, 0.3), 66);
    EXPECT_NEAR(lampRadius(p, std::numbers::pi / 4, 0.3), 54, 1e-9);
    p.twist = 90; // at the top the rib crest has turned by a quarter
    EXPECT_NEAR(lampRadius(p, std::numbers::pi / 2, 1.0), 66, 1e-9);
    p.ribs = 0;
    p.waves = 1;
    p.waveDepth = 0.2;
    // One wave of depth 0.2 peaks a quarter of the way up at 60 · 1.2 = 72.
    EXPECT_NEAR(lampRadius(p, 0, 0.25), 72, 1e-9);
    LampParams tiny;
    tiny.diameter = 40;
    tiny.profile[0] = 0.15;
    tiny.wall = 4;
    // The profile gives 20 · 0.15 = 3 mm, yet the expected radius is 7 with a 4 mm wall.
    EXPECT_DOUBLE_EQ(lampRadius(tiny, 0, 0), 7);
}

} // namespace
} // namespace vt
