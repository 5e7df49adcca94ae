/*
 * Checks MonumentParams reading and writing, monumentSize, and the silhouette helpers stretch and
 * clean. It also checks carveMonument, which builds a stepped solid from a front and a side
 * silhouette and can set it on a plate. Silhouettes are drawn as text rows by drawn and triangle,
 * and the carving tests check closedness, standing on the bed, bounds and volume.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "core/monument.h"
#include "support/solid_check.h"

namespace vt {
namespace {

using test::EdgeRule;

// A silhouette drawn as text rows, top row first: '#' inside, anything else outside.
Silhouette drawn(const std::vector<std::string>& rows)
{
    // Width comes from the first row, so every row is taken to be that long; cells run row by row
    // from the top, with 1 meaning inside.
    Silhouette s{static_cast<int>(rows.front().size()), static_cast<int>(rows.size()), {}};
    for (const std::string& row : rows)
        for (const char c : row)
            s.cells.push_back(c == '#' ? 1 : 0);
    return s;
}

// An isosceles triangle, apex up: row i (of n) covers 2i + 2 of 2n columns.
Silhouette triangle(int n)
{
    std::vector<std::string> rows;
    for (int i = 0; i < n; ++i)
        rows.push_back(std::string(static_cast<std::size_t>(n - 1 - i), '.') + std::string(static_cast<std::size_t>(2 * i + 2), '#') +
                       std::string(static_cast<std::size_t>(n - 1 - i), '.'));
    return drawn(rows);
}

MonumentParams noPlate()
{
    MonumentParams p;
    // With base off, the carving tests measure the model alone.
    p.base = false;
    return p;
}

TEST(MonumentParams, DefaultsWriteEveryKeyInOrder)
{
    const Json j = MonumentParams{}.toJson();
    std::vector<std::string> keys;
    for (const auto& [k, v] : j.items())
        keys.push_back(k);
    // The order of items() is compared, so the order in which toJson writes keys is part of the
    // result.
    EXPECT_EQ(keys, (std::vector<std::string>{"mode", "height", "depth", "base", "baseT", "tolerance",
                                              "tolerance2"}));
    EXPECT_EQ(j["mode"], "symmetric");
    EXPECT_EQ(j["height"], 150.0);
    EXPECT_EQ(j["base"], true);
}

TEST(MonumentParams, ReadingIsTolerantAndClamped)
{
    // Each entry is bad in its own way. A wrongly cased mode name, a height far above range, a
    // string depth, a null flag and an infinite thickness each fall back or clamp. Tolerance 0
    // comes up to 0.04, and 0.3 is kept.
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
    // Writing, reading and writing again gives the same map.
    EXPECT_EQ(MonumentParams::fromJson(two.toJson()).toJson(), two.toJson());
    // A value that is not a map reads as the defaults.
    EXPECT_EQ(MonumentParams::fromJson("text").toJson(), MonumentParams{}.toJson());
}

TEST(MonumentSize, FollowsThePhotosProportions)
{
    struct Case {
        const char* name;
        Json params;
        std::optional<double> side;
        double front;
        MonumentSize expected;
    };
    // The expected sizes follow width = height × front aspect, e.g. 150·0.5 = 75. Symmetric mode
    // takes depth as width × depth, giving 150·2 = 300 or 75·0.5 = 37.5. Two-photo mode takes
    // height × side aspect (150·2 = 300), or the width when there is no side photo. The plate adds
    // 2.5 to the height (150 + 2.5 = 152.5) unless base is off; a NaN side and a 0 front count as
    // 1.
    const std::vector<Case> cases = {
        {"square front, defaults", Json::object(), std::nullopt, 1.0, {150, 150, 152.5}},
        {"nave twice as deep", Json{{"depth", 2}}, std::nullopt, 1.0, {150, 300, 152.5}},
        {"no plate", Json{{"base", false}, {"height", 100}}, std::nullopt, 0.5, {50, 50, 100}},
        {"side photo in two-photo mode", Json{{"mode", "twoPhotos"}}, 2.0, 0.5, {75, 300, 152.5}},
        {"side photo ignored when symmetric", Json{{"depth", 0.5}}, 2.0, 0.5, {75, 37.5, 152.5}},
        {"two-photo mode without side photo", Json{{"mode", "twoPhotos"}}, std::nullopt, 0.5, {75, 75, 152.5}},
        {"unusable aspects count as 1", Json{{"mode", "twoPhotos"}}, std::nan(""), 0.0, {150, 150, 152.5}},
    };
    for (const Case& c : cases) {
        const MonumentSize s = monumentSize(MonumentParams::fromJson(c.params), c.side, c.front);
        EXPECT_DOUBLE_EQ(s.width, c.expected.width) << c.name;
        EXPECT_DOUBLE_EQ(s.depth, c.expected.depth) << c.name;
        EXPECT_DOUBLE_EQ(s.height, c.expected.height) << c.name;
    }
}

TEST(MonumentViews, StretchResamplesEachRowByNearestColumn)
{
    const Silhouette s = drawn({"#..#", ".##."});
    // The expected cells match taking each new column from the source column under its centre: for
    // width 2, (0 + 0.5)·4/2 = 1 and (1 + 0.5)·4/2 = 3.
    const Silhouette wide = stretch(s, 8);
    EXPECT_EQ(wide.width, 8);
    EXPECT_EQ(wide.height, 2);
    EXPECT_EQ(wide.cells, drawn({"##....##", "..####.."}).cells);
    EXPECT_EQ(stretch(s, 2).cells, drawn({".#", "#."}).cells) << "columns 1 and 3";
    EXPECT_EQ(stretch(s, 4).cells, s.cells);
    EXPECT_EQ(stretch(s, 0).width, 1) << "never narrower than one column";
    EXPECT_EQ(stretch(s, -5).width, 1);
    // A zero-width view stretched to 4 columns gives 3 × 4 = 12 empty cells.
    const Silhouette none = stretch(Silhouette{0, 3, {}}, 4);
    EXPECT_EQ(none.cells, std::vector<std::uint8_t>(12, 0)) << "an empty view stays empty";
}

TEST(MonumentViews, CleanFillsCornerContactsOnly)
{
    // Where two filled cells meet only at a corner, the empty cell of the upper row between them
    // is filled; cells without such contacts are left as they are.
    EXPECT_EQ(clean(drawn({"#.", ".#"})).cells, drawn({"##", ".#"}).cells);
    EXPECT_EQ(clean(drawn({".#", "#."})).cells, drawn({"##", "#."}).cells);
    const Silhouette plain = drawn({"##..", "##..", "..##"});
    EXPECT_EQ(clean(plain).cells, drawn({"##..", "###.", "..##"}).cells);
    const Silhouette solid = drawn({".##.", "####"});
    EXPECT_EQ(clean(solid).cells, solid.cells);
}

TEST(MonumentCarve, TriangleFrontMakesAFourSidedPyramid)
{
    const int n = 30;
    const double cell = 0.5;
    const Silhouette f = triangle(n);
    // Front and side are the same triangle, so layer i from the top is a square of 2i + 2 cells.
    // The base is 2·30·0.5 = 30 wide and the height is 30·0.5 = 15.
    const Mesh m = carveMonument(noPlate(), f, f, cell);
    ASSERT_TRUE(test::isClosedSolid(m, EdgeRule::balanced));
    EXPECT_TRUE(test::standsOnBed(m));
    const Bounds b = m.bounds();
    const double base = 2 * n * cell, height = n * cell;
    EXPECT_NEAR(b[3] - b[0], base, 1e-4);
    EXPECT_NEAR(b[4] - b[1], base, 1e-4);
    EXPECT_NEAR(b[5] - b[2], height, 1e-4);
    // Stepped layers overshoot the smooth pyramid by about half a step.
    const double pyramid = base * base * height / 3;
    // The smooth pyramid holds 30·30·15/3 = 4500.
    EXPECT_NEAR(test::signedVolume(m), pyramid, 0.1 * pyramid);
    // Exact: layer i from the top is a square of 2i + 2 cells a side.
    double layers = 0;
    for (int i = 0; i < n; ++i)
        layers += (2 * i + 2) * (2 * i + 2) * cell * cell * cell;
    EXPECT_NEAR(test::signedVolume(m), layers, 1e-6 * layers);
}

TEST(MonumentCarve, PlateSinksModelAndReachesBeyondIt)
{
    const Silhouette f = drawn({"##", "##", "##", "##"});
    const Silhouette s = drawn({"###", "###", "###", "###"});
    MonumentParams p;
    p.baseT = 2.5;
    // A cell of 0.5 makes the model 2·0.5 = 1 wide, 3·0.5 = 1.5 deep and 4·0.5 = 2 tall. The plate
    // reaches 3 beyond it on each side, giving 7 and 7.5.
    const Mesh m = carveMonument(p, f, s, 0.5);
    ASSERT_TRUE(test::isClosedSolid(m, EdgeRule::balanced));
    EXPECT_TRUE(test::standsOnBed(m));
    const Bounds b = m.bounds();
    EXPECT_NEAR(b[3] - b[0], 1.0 + 6, 1e-4);
    EXPECT_NEAR(b[4] - b[1], 1.5 + 6, 1e-4);
    EXPECT_NEAR(b[5], 2.1 + 2.0, 1e-4) << "model top: 2.1 mm up, four layers of 0.5 mm";
    // Two shells: the plate, and the block whose lowest vertices sit at z = 2.1.
    float lowestModel = 1e9f;
    const auto pos = m.positions();
    for (std::size_t i = 0; i + 8 * 3 < pos.size(); i += 3) // the plate's 8 corners come last
        lowestModel = std::min(lowestModel, pos[i + 2]);
    // 2.1 is less than baseT, 2.5, so the model's base lies within the plate's thickness.
    EXPECT_NEAR(lowestModel, 2.1, 1e-5);

    const Mesh bare = carveMonument(noPlate(), f, s, 0.5);
    EXPECT_TRUE(test::isClosedSolid(bare, EdgeRule::balanced));
    EXPECT_NEAR(bare.bounds()[5], 2.0, 1e-5);
    // The plate adds only its 8 corners.
    EXPECT_EQ(bare.vertexCount() + 8, m.vertexCount());
}

TEST(MonumentCarve, ViewsWithoutACommonRowGiveNothing)
{
    const Silhouette top = drawn({"##", "..", ".."});
    const Silhouette bottom = drawn({"...", "...", "###"});
    // The front fills only its top row and the side only its bottom row, so no row is filled in
    // both and the model is empty.
    const Mesh m = carveMonument(MonumentParams{}, top, bottom, 1.0);
    EXPECT_TRUE(m.empty());
    EXPECT_EQ(m.vertexCount(), 0) << "no plate under an empty model";
}

TEST(MonumentCarve, ShapesThatTouchThemselvesStayBalanced)
{
    struct Case {
        const char* name;
        std::vector<std::string> front, side;
    };
    // Corner contacts are left uncleaned on purpose: the builder must still close.
    const std::vector<Case> cases = {
        {"two towers on one floor", {"#..#", "#..#", "####"}, {"##", "##", "##"}},
        {"diagonal steps", {"#...", ".#..", "..#.", "...#"}, {"#...", ".#..", "..#.", "...#"}},
        {"arch", {"####", "#..#", "#..#"}, {"###", "#.#", "#.#"}},
        {"floating parts", {"#..#", "....", "#..#"}, {"#.#", "...", "#.#"}},
        {"one voxel", {"#"}, {"#"}},
    };
    for (const Case& c : cases) {
        const Mesh m = carveMonument(MonumentParams{}, drawn(c.front), drawn(c.side), 1.0);
        // Cells meeting at edges or corners can share an edge among more than two triangles, hence
        // the balanced rule.
        EXPECT_TRUE(test::isClosedSolid(m, EdgeRule::balanced)) << c.name;
        EXPECT_TRUE(test::standsOnBed(m)) << c.name;
    }
}

} // namespace
} // namespace vt
