#include <gtest/gtest.h>

#include <limits>

#include "core/monument.h"
#include "support/solid_check.h"

namespace vt {
namespace {

TEST(MonumentParams, DefaultsWriteEveryKeyInOrder)
{
    const Json j = MonumentParams{}.toJson();
    std::vector<std::string> keys;
    for (const auto& [k, v] : j.items())
        keys.push_back(k);
    EXPECT_EQ(keys, (std::vector<std::string>{"mode", "height", "depth", "base", "baseT", "tolerance",
                                              "tolerance2"}));
    EXPECT_EQ(j["mode"], "symmetric");
    EXPECT_EQ(j["height"], 150.0);
    EXPECT_EQ(j["base"], true);
}

TEST(MonumentParams, ReadingIsTolerantAndClamped)
{
    const Json bad = {{"mode", "TwoPhotos"}, {"height", 1e9}, {"depth", "deep"}, {"base", nullptr},
                      {"baseT", std::numeric_limits<double>::infinity()},         {"tolerance", 0},
                      {"tolerance2", 0.3}};
    const MonumentParams p = MonumentParams::fromJson(bad);
    EXPECT_EQ(p.mode, MonumentMode::symmetric) << "names match exactly";
    EXPECT_EQ(p.height, 250);
    EXPECT_EQ(p.depth, 1);
    EXPECT_TRUE(p.base);
    EXPECT_EQ(p.baseT, 2.5);
    EXPECT_EQ(p.tolerance, 0.04);
    EXPECT_EQ(p.tolerance2, 0.3);

    const MonumentParams two = MonumentParams::fromJson(Json{{"mode", "twoPhotos"}, {"base", false}});
    EXPECT_EQ(two.mode, MonumentMode::twoPhotos);
    EXPECT_FALSE(two.base);
    EXPECT_EQ(MonumentParams::fromJson(two.toJson()).toJson(), two.toJson());
    EXPECT_EQ(MonumentParams::fromJson("text").toJson(), MonumentParams{}.toJson());
}

} // namespace
} // namespace vt
