/*
 * Tests how FigureParams is written to and read from JSON. The defaults are written with every key
 * in a fixed order, and a record written and read back comes out unchanged. When reading, wrong
 * types, unknown mode names and non-finite numbers are replaced, and values out of range are
 * clamped to the range's ends.
 */
#include <gtest/gtest.h>

#include <limits>

#include "core/figure.h"
#include "support/solid_check.h"

namespace vt {
namespace {

TEST(FigureParams, DefaultsWriteEveryKeyInOrder)
{
    const Json j = FigureParams{}.toJson();
    std::vector<std::string> keys;
    // items() yields keys in the record's own order, so the comparison checks the order of the
    // keys as well as their presence.
    for (const auto& [k, v] : j.items())
        keys.push_back(k);
    EXPECT_EQ(keys, (std::vector<std::string>{"mode", "size", "relief", "base", "tolerance", "removeBg",
                                              "brightness", "contrast", "invert"}));
    EXPECT_EQ(j["mode"], "stand");
    EXPECT_EQ(j["size"], 100.0);
    EXPECT_EQ(j["removeBg"], true);
    EXPECT_EQ(j["invert"], false);
}

TEST(FigureParams, RoundTripKeepsEveryField)
{
    FigureParams p;
    p.mode = FigureMode::medal;
    p.size = 60;
    p.relief = 3.5;
    p.base = 1.5;
    p.tolerance = 0.3;
    p.removeBg = false;
    p.brightness = -0.2;
    p.contrast = 1.7;
    p.invert = true;
    // Comparing the written records checks every field in one step, since toJson writes each of
    // the nine keys.
    EXPECT_EQ(FigureParams::fromJson(p.toJson()).toJson(), p.toJson());
}

TEST(FigureParams, ReadingIsTolerantAndClamped)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Each value is of the wrong type, unknown, non-finite or out of range: relief 99 is clamped
    // down to 6, contrast 0.1 up to 0.5, and "big" falls back to the default size of 100.
    const Json bad = {{"mode", "sitting"}, {"size", "big"},  {"relief", 99},        {"base", -4},
                      {"tolerance", nan},  {"removeBg", 0},  {"brightness", true}, {"contrast", 0.1},
                      {"invert", "true"}};
    const FigureParams p = FigureParams::fromJson(bad);
    EXPECT_EQ(p.mode, FigureMode::stand);
    EXPECT_EQ(p.size, 100);
    EXPECT_EQ(p.relief, 6);
    EXPECT_EQ(p.base, 1.2);
    EXPECT_EQ(p.tolerance, 0.18);
    EXPECT_TRUE(p.removeBg) << "only the boolean false turns it off";
    EXPECT_EQ(p.brightness, 0);
    EXPECT_EQ(p.contrast, 0.5);
    EXPECT_FALSE(p.invert) << "only the boolean true turns it on";

    // A non-object yields the full default record, keys absent from a map keep their defaults, and
    // size 300 is clamped to its top of 250.
    EXPECT_EQ(FigureParams::fromJson(Json::array({1, 2})).toJson(), FigureParams{}.toJson());
    EXPECT_EQ(FigureParams::fromJson(Json{{"mode", "keychain"}, {"removeBg", false}}).mode, FigureMode::keychain);
    EXPECT_FALSE(FigureParams::fromJson(Json{{"removeBg", false}}).removeBg);
    EXPECT_TRUE(FigureParams::fromJson(Json{{"invert", true}}).invert);
    EXPECT_EQ(FigureParams::fromJson(Json{{"size", 300}}).size, 250);
}

} // namespace
} // namespace vt
