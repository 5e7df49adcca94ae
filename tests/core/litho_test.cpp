/*
 * Checks LithoParams JSON writing and tolerant reading, the Tone mapping from grey to level, and
 * lithoSize, the outer size of each lithophane shape. Reading clamps numbers, falls back to
 * defaults on wrong types, NaN, infinity or a non-object, and sets flags and shapes only from
 * exact booleans and names.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

#include "core/litho.h"

namespace vt {
namespace {

TEST(LithoParams, DefaultsWriteEveryKeyInOrder)
{
    const Json j = LithoParams{}.toJson();
    const Json expected = Json::parse(R"({"shape":"flat","width":120.0,"tMin":0.8,"tMax":3.0,"frame":3.0,
        "brightness":0.0,"contrast":1.0,"invert":false,"curveDeg":120.0,"foot":true,"baseHole":40.0})");
    EXPECT_EQ(j.dump(), expected.dump());
    // Each numeric value must be a real, including integer-looking ones such as width 120.
    for (const auto& [key, value] : j.items()) {
        if (value.is_number()) {
            EXPECT_TRUE(value.is_number_float()) << key << " must be written as a real";
        }
    }
}

TEST(LithoParams, ReadingIsTolerantAndClamped)
{
    // Each key is wrong in its own way: a string width, values past the limits, 0 and 1 for flags,
    // an unknown shape and a null contrast.
    const Json map = Json::parse(R"({"width":"wide","tMax":99,"foot":0,"shape":"round","invert":1,
        "tMin":-3,"frame":7,"curveDeg":180,"baseHole":1e308,"contrast":null})");
    const LithoParams p = LithoParams::fromJson(map);
    EXPECT_EQ(p.width, 120);
    // tMax 99 clamps to 6 and tMin −3 rises to 0.4, while frame 7 and curveDeg 180 are within
    // range and kept.
    EXPECT_EQ(p.tMax, 6);
    // 0 is not a boolean, so foot stays at its default true; likewise 1 leaves invert false.
    EXPECT_TRUE(p.foot);
    EXPECT_EQ(p.shape, LithoShape::flat);
    EXPECT_FALSE(p.invert);
    EXPECT_EQ(p.tMin, 0.4);
    EXPECT_EQ(p.frame, 7);
    EXPECT_EQ(p.curveDeg, 180);
    // baseHole 1e308 is finite and clamps to 120.
    EXPECT_EQ(p.baseHole, 120);
    EXPECT_EQ(p.contrast, 1);
}

TEST(LithoParams, FlagsFollowOnlyBooleans)
{
    const LithoParams p = LithoParams::fromJson(Json::parse(R"({"invert":true,"foot":false,"shape":"heart"})"));
    EXPECT_TRUE(p.invert);
    EXPECT_FALSE(p.foot);
    EXPECT_EQ(p.shape, LithoShape::heart);
    // Strings "true" and "false" are not booleans, and shape names are case-sensitive, so "Heart"
    // leaves the shape flat.
    const LithoParams q = LithoParams::fromJson(Json::parse(R"({"invert":"true","foot":"false","shape":"Heart"})"));
    EXPECT_FALSE(q.invert);
    EXPECT_TRUE(q.foot);
    EXPECT_EQ(q.shape, LithoShape::flat);
}

TEST(LithoParams, NonFiniteAndNonObjectReadAsDefaults)
{
    Json map = Json::object();
    // NaN and infinity are treated like missing values, not clamped.
    map["width"] = std::numeric_limits<double>::quiet_NaN();
    map["tMax"] = std::numeric_limits<double>::infinity();
    const LithoParams p = LithoParams::fromJson(map);
    EXPECT_EQ(p.width, 120);
    EXPECT_EQ(p.tMax, 3);
    EXPECT_EQ(LithoParams::fromJson(Json::array({1, 2})).toJson(), LithoParams{}.toJson());
    EXPECT_EQ(LithoParams::fromJson(Json("flat")).toJson(), LithoParams{}.toJson());
}

TEST(LithoParams, RoundTripKeepsEveryField)
{
    LithoParams p;
    p.shape = LithoShape::cylinder;
    p.width = 200;
    p.tMin = 1.1;
    p.tMax = 4.5;
    p.frame = 0;
    p.brightness = -0.2;
    p.contrast = 1.7;
    p.invert = true;
    p.curveDeg = 45;
    p.foot = false;
    p.baseHole = 0;
    EXPECT_EQ(LithoParams::fromJson(p.toJson()).toJson(), p.toJson());
}

TEST(Tone, LevelMapsBrightnessThroughGainAndShift)
{
    const Tone plain{};
    EXPECT_DOUBLE_EQ(plain.level(0.3), 0.3);
    // Inverting turns grey 0.3 into 1 − 0.3 = 0.7.
    EXPECT_DOUBLE_EQ((Tone{0, 1, true}.level(0.3)), 0.7);
    const Tone strong{0.5, 2, false};
    // The expected values fit contrast scaling about mid grey plus brightness, clamped to [0, 1]:
    // (0.25 − 0.5) · 2 + 0.5 + 0.5 = 0.5, while grey 0.5 and above reach 1.0.
    for (const double grey : {0.5, 0.6, 1.0})
        EXPECT_EQ(strong.level(grey), 1.0) << grey;
    EXPECT_DOUBLE_EQ(strong.level(0.25), 0.5);
    // (0.4 − 0.5) · 2 + 0.5 − 0.5 = −0.2 clamps to 0.
    EXPECT_EQ((Tone{-0.5, 2, false}.level(0.4)), 0.0);
    LithoParams p;
    p.brightness = 0.1;
    p.contrast = 0.5;
    p.invert = true;
    const Tone t = p.tone();
    EXPECT_EQ(t.brightness, 0.1);
    EXPECT_EQ(t.contrast, 0.5);
    EXPECT_TRUE(t.invert);
}

TEST(LithoSize, OuterSizePerShape)
{
    LithoParams p;
    // The second argument is the image aspect: a flat plate 120 wide at aspect 1.5 is 120 / 1.5 =
    // 80 high plus 3 with the foot, and the foot makes it 19 deep.
    auto size = lithoSize(p, 1.5);
    EXPECT_DOUBLE_EQ(size[0], 120);
    EXPECT_DOUBLE_EQ(size[1], 19);
    EXPECT_DOUBLE_EQ(size[2], 83);
    p.foot = false;
    size = lithoSize(p, 1.5);
    // Without the foot the depth is just tMax, 3.
    EXPECT_DOUBLE_EQ(size[1], 3);
    EXPECT_DOUBLE_EQ(size[2], 80);

    p.shape = LithoShape::curved;
    p.curveDeg = 180;
    size = lithoSize(p, 1.5);
    // 120 mm of arc over 180° is a half tube of radius 120 / π ≈ 38.2, so 76.39 across and the
    // radius plus tMax 3 deep.
    EXPECT_NEAR(size[0], 76.39, 0.01); // a half tube of radius 38.2
    EXPECT_NEAR(size[1], 120 / std::numbers::pi + 3, 1e-9);

    p.shape = LithoShape::cylinder;
    p.width = 200;
    size = lithoSize(p, 2);
    // A cylinder with a 200 mm circumference has diameter 200 / π; the base hole adds 6 across and
    // makes it 103 tall instead of 200 / 2 = 100.
    EXPECT_NEAR(size[0], 200 / std::numbers::pi + 6, 1e-9);
    EXPECT_EQ(size[0], size[1]);
    EXPECT_DOUBLE_EQ(size[2], 103);
    p.baseHole = 0;
    size = lithoSize(p, 2);
    EXPECT_NEAR(size[0], 200 / std::numbers::pi, 1e-9);
    EXPECT_DOUBLE_EQ(size[2], 100);
}

TEST(LithoSize, UnusableAspectCountsAsSquare)
{
    LithoParams p;
    p.foot = false;
    // Zero, negative, NaN and infinite aspects all count as 1, so the height equals the width,
    // 120.
    for (const double aspect : {0.0, -2.0, std::numeric_limits<double>::quiet_NaN(),
                                std::numeric_limits<double>::infinity()})
        EXPECT_DOUBLE_EQ(lithoSize(p, aspect)[2], 120) << aspect;
}

} // namespace
} // namespace vt
