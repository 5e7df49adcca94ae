/*
 * Tests the monument builder, which turns one or two subject outlines into a stepped voxel solid.
 * The tests cover the parameter JSON, size estimation, the silhouette helpers and carving from two
 * views, then building from whole photos. Helpers draw outlines as text rows or make synthetic
 * photos with a dark subject on white. Each build is checked to be a closed solid under
 * EdgeRule::balanced that stands on the bed, with the expected bounds and volume. Compact builds,
 * selected by a trailing true argument, are compared against full builds of the same input.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "core/kinds/monument.h"
#include "support/image_fixtures.h"
#include "support/solid_check.h"

namespace vt {
namespace {

using test::EdgeRule;

// A silhouette drawn as text rows, top row first: '#' inside, anything else outside.
Silhouette drawn(const std::vector<std::string>& rows)
{
    // Width comes from the first row, so rows must be non-empty and all of that length. Cells are
    // pushed row-major, top row first, which is the order the expected cells in the tests use.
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
    // Each row has n − 1 − i dots on both sides, so every row is 2n wide. For n = 3 the rows are
    // "..##..", ".####." and "######".
    for (int i = 0; i < n; ++i)
        rows.push_back(std::string(static_cast<std::size_t>(n - 1 - i), '.') + std::string(static_cast<std::size_t>(2 * i + 2), '#') +
                       std::string(static_cast<std::size_t>(n - 1 - i), '.'));
    return drawn(rows);
}

// Default parameters with the plate switched off, so carved meshes hold only the model and their
// bounds start at z = 0.
MonumentParams noPlate()
{
    MonumentParams p;
    p.base = false;
    return p;
}

TEST(MonumentParams, DefaultsWriteEveryKeyInOrder)
{
    const Json j = MonumentParams{}.toJson();
    std::vector<std::string> keys;
    // The loop collects keys in iteration order, so the expectation below holds only if toJson
    // writes them in this fixed order and Json keeps insertion order.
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
    // Each entry is out of range, of the wrong type or not finite. The expectations show the
    // resulting values: height 1e9 becomes 250, a string depth becomes 1, a null base becomes
    // true, an infinite baseT becomes 2.5 and a zero tolerance becomes 0.04. The in-range
    // tolerance2 of 0.3 is kept.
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
    // A round trip through toJson and fromJson must reproduce the same JSON.
    EXPECT_EQ(MonumentParams::fromJson(two.toJson()).toJson(), two.toJson());
    // A non-object JSON value yields exactly the default parameters.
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
    // The expected results fit width = height × front aspect, and height = params height + baseT
    // when the plate is on. Depth is the side aspect × height in two-photo mode with a side photo,
    // and otherwise width × depth. For example, "nave twice as deep" gives 150 wide and 150 × 2 =
    // 300 deep. "Side photo in two-photo mode" gives 150 × 0.5 = 75 wide and 150 × 2 = 300 deep. A
    // NaN side aspect and a zero front aspect both act as 1.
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
    // Two rows of four columns, so every resampling keeps two rows and only changes the column
    // count.
    const Silhouette s = drawn({"#..#", ".##."});
    const Silhouette wide = stretch(s, 8);
    EXPECT_EQ(wide.width, 8);
    EXPECT_EQ(wide.height, 2);
    // Doubling the width repeats each source column twice.
    EXPECT_EQ(wide.cells, drawn({"##....##", "..####.."}).cells);
    // These cells match choosing, for target column x, source column floor((x + 0.5) × 4 / 2). For
    // a width of 2 that is columns 1 and 3.
    EXPECT_EQ(stretch(s, 2).cells, drawn({".#", "#."}).cells) << "columns 1 and 3";
    EXPECT_EQ(stretch(s, 4).cells, s.cells);
    EXPECT_EQ(stretch(s, 0).width, 1) << "never narrower than one column";
    EXPECT_EQ(stretch(s, -5).width, 1);
    // A zero-width source has no columns to sample. The result is 4 × 3 = 12 cells, all outside.
    const Silhouette none = stretch(Silhouette{0, 3, {}}, 4);
    EXPECT_EQ(none.cells, std::vector<std::uint8_t>(12, 0)) << "an empty view stays empty";
}

TEST(MonumentViews, CleanFillsCornerContactsOnly)
{
    // Where two cells touch only at a corner, the cell in the upper row directly above the lower
    // cell is filled. Cells that already share an edge are left unchanged.
    EXPECT_EQ(clean(drawn({"#.", ".#"})).cells, drawn({"##", ".#"}).cells);
    EXPECT_EQ(clean(drawn({".#", "#."})).cells, drawn({"##", "#."}).cells);
    const Silhouette plain = drawn({"##..", "##..", "..##"});
    // The blocks meet diagonally at rows 1 and 2. The filled cell is row 1, column 2, above the
    // lower block's first cell.
    EXPECT_EQ(clean(plain).cells, drawn({"##..", "###.", "..##"}).cells);
    const Silhouette solid = drawn({".##.", "####"});
    EXPECT_EQ(clean(solid).cells, solid.cells);
}

TEST(MonumentCarve, TriangleFrontMakesAFourSidedPyramid)
{
    const int n = 30;
    const double cell = 0.5;
    const Silhouette f = triangle(n);
    // Front and side are the same triangle, so row i of the intersection is a square 2i + 2 cells
    // a side. Its footprint is square and its height equals the number of rows.
    const Mesh m = carveMonument(noPlate(), f, f, cell);
    ASSERT_TRUE(test::isClosedSolid(m, EdgeRule::balanced));
    EXPECT_TRUE(test::standsOnBed(m));
    const Bounds b = m.bounds();
    // For n = 30 and cell 0.5 the base is 30 mm and the height 15 mm.
    const double base = 2 * n * cell, height = n * cell;
    EXPECT_NEAR(b[3] - b[0], base, 1e-4);
    EXPECT_NEAR(b[4] - b[1], base, 1e-4);
    EXPECT_NEAR(b[5] - b[2], height, 1e-4);
    // Stepped layers overshoot the smooth pyramid by about half a step.
    const double pyramid = base * base * height / 3;
    EXPECT_NEAR(test::signedVolume(m), pyramid, 0.1 * pyramid);
    // Exact: layer i from the top is a square of 2i + 2 cells a side.
    double layers = 0;
    // Adds up the n square layers. This is the volume of the voxel solid, which must match the
    // mesh to a relative error of 1e-6.
    for (int i = 0; i < n; ++i)
        layers += (2 * i + 2) * (2 * i + 2) * cell * cell * cell;
    EXPECT_NEAR(test::signedVolume(m), layers, 1e-6 * layers);
}

TEST(MonumentCarve, PlateSinksModelAndReachesBeyondIt)
{
    const Silhouette f = drawn({"##", "##", "##", "##"});
    // The front is 2 columns and the side 3 columns, each 4 rows tall. With a 0.5 mm cell the
    // model is 1.0 × 1.5 × 2.0 mm.
    const Silhouette s = drawn({"###", "###", "###", "###"});
    MonumentParams p;
    p.baseT = 2.5;
    const Mesh m = carveMonument(p, f, s, 0.5);
    ASSERT_TRUE(test::isClosedSolid(m, EdgeRule::balanced));
    EXPECT_TRUE(test::standsOnBed(m));
    const Bounds b = m.bounds();
    // The plate adds 6 mm to each horizontal span, 3 mm on every side.
    EXPECT_NEAR(b[3] - b[0], 1.0 + 6, 1e-4);
    EXPECT_NEAR(b[4] - b[1], 1.5 + 6, 1e-4);
    // The model starts 0.4 mm below the top of the 2.5 mm plate, at z = 2.1, so its top is at 2.1
    // + 4 × 0.5 = 4.1.
    EXPECT_NEAR(b[5], 2.1 + 2.0, 1e-4) << "model top: 2.1 mm up, four layers of 0.5 mm";
    // Two shells: the plate, and the block whose lowest vertices sit at z = 2.1.
    float lowestModel = 1e9f;
    const auto pos = m.positions();
    // The loop stops 24 floats (8 vertices) before the end, so only model vertices are scanned for
    // their lowest z.
    for (std::size_t i = 0; i + 8 * 3 < pos.size(); i += 3) // the plate's 8 corners come last
        lowestModel = std::min(lowestModel, pos[i + 2]);
    EXPECT_NEAR(lowestModel, 2.1, 1e-5);

    const Mesh bare = carveMonument(noPlate(), f, s, 0.5);
    EXPECT_TRUE(test::isClosedSolid(bare, EdgeRule::balanced));
    EXPECT_NEAR(bare.bounds()[5], 2.0, 1e-5);
    // The plate adds exactly 8 vertices, so it is a single box after the model's vertices.
    EXPECT_EQ(bare.vertexCount() + 8, m.vertexCount());
}

TEST(MonumentCarve, ViewsWithoutACommonRowGiveNothing)
{
    // The first view is filled only in row 0 and the second only in row 2. No row is inside both,
    // so the intersection is empty.
    const Silhouette top = drawn({"##", "..", ".."});
    const Silhouette bottom = drawn({"...", "...", "###"});
    const Mesh m = carveMonument(MonumentParams{}, top, bottom, 1.0);
    EXPECT_TRUE(m.empty());
    // An empty model also gets no plate: the mesh has no vertices at all.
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
    // The default parameters include the plate, so every case is also checked with the model sunk
    // into it.
    for (const Case& c : cases) {
        const Mesh m = carveMonument(MonumentParams{}, drawn(c.front), drawn(c.side), 1.0);
        EXPECT_TRUE(test::isClosedSolid(m, EdgeRule::balanced)) << c.name;
        EXPECT_TRUE(test::standsOnBed(m)) << c.name;
    }
}

// Merging coplanar faces keeps the very solid: its volume, and inside and
// outside wherever the full surface has them, plate and touching parts included.
TEST(MonumentCarve, CompactIsTheSameSolidInFewerTriangles)
{
    struct Case {
        const char* name;
        Silhouette front, side;
        bool plate;
    };
    // The second case stretches the side to 17 columns, so front and side differ in width and the
    // footprint is not square.
    const std::vector<Case> cases = {
        {"pyramid", triangle(12), triangle(12), false},
        {"pyramid on its plate", triangle(12), stretch(triangle(12), 17), true},
        {"two towers on one floor", drawn({"#..#", "#..#", "####"}), drawn({"##", "##", "##"}), true},
        {"diagonal steps", drawn({"#...", ".#..", "..#.", "...#"}), drawn({"#...", ".#..", "..#.", "...#"}), false},
        {"arch", drawn({"####", "#..#", "#..#"}), drawn({"###", "#.#", "#.#"}), false},
        {"floating parts", drawn({"#..#", "....", "#..#"}), drawn({"#.#", "...", "#.#"}), true},
        {"one voxel", drawn({"#"}), drawn({"#"}), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MonumentParams p;
        p.base = c.plate;
        // The full and compact builds use the same inputs. The only difference is the trailing
        // flag requesting compact output.
        const Mesh full = carveMonument(p, c.front, c.side, 0.7);
        const Mesh compact = carveMonument(p, c.front, c.side, 0.7, true);
        ASSERT_TRUE(test::isClosedSolid(compact, EdgeRule::balanced));
        EXPECT_TRUE(test::standsOnBed(compact));
        // Bounds are compared exactly, so compacting must not move any extreme vertex.
        EXPECT_EQ(compact.bounds(), full.bounds());
        // Volume may differ only by a relative error of 1e-9.
        EXPECT_NEAR(test::signedVolume(compact), test::signedVolume(full), 1e-9 * test::signedVolume(full));
        EXPECT_TRUE(test::insideAlike(full, compact));
        // Compacting may keep the triangle count but never raise it.
        EXPECT_LE(compact.triangleCount(), full.triangleCount());
    }
}

// The pyramid's voxels, counted from the views themselves rather than from the full surface.
TEST(MonumentCarve, CompactPyramidHoldsEveryVoxelOnce)
{
    const int n = 20;
    const double cell = 0.5;
    const Silhouette f = triangle(n);
    const Mesh m = carveMonument(noPlate(), f, f, cell, true);
    ASSERT_TRUE(test::isClosedSolid(m, EdgeRule::balanced));
    double voxels = 0;
    // z counts layers from the bed upward, while silhouette rows count from the top, so layer z
    // reads row n − 1 − z.
    for (int z = 0; z < n; ++z) {
        const int row = n - 1 - z;
        for (int y = 0; y < 2 * n; ++y) {
            for (int x = 0; x < 2 * n; ++x) {
                // A voxel is solid when its x column is inside the front view and its y column is
                // inside the side view in that row.
                const bool in = f.inside(x, row) && f.inside(y, row);
                voxels += in ? 1 : 0;
                // The model stands centred on the bed: the grid's corner is at (−n, −n) cells.
                const Vec3 centre{(x - n + 0.5) * cell, (y - n + 0.5) * cell, (z + 0.5) * cell};
                ASSERT_NEAR(test::windingNumber(m, centre), in ? 1 : 0, 1e-6) << x << ", " << y << ", " << z;
            }
        }
    }
    // The mesh volume must equal the voxel count × cell³. This checks that no voxel is doubled or
    // dropped.
    EXPECT_NEAR(test::signedVolume(m), voxels * cell * cell * cell, 1e-9 * voxels);
}

// A dark w × h block whose top-left pixel is (x0, y0), on a white photo.
Pixels blockOnWhite(int pw, int ph, int x0, int y0, int w, int h)
{
    return test::drawPixels(pw, ph, [=](int x, int y) {
        // The bounds are half-open: columns x0 to x0 + w − 1 and rows y0 to y0 + h − 1 are dark.
        return x >= x0 && x < x0 + w && y >= y0 && y < y0 + h ? test::kDark : test::kWhite;
    });
}

// A dark isosceles triangle, apex up, filling the middle of a white square photo.
Pixels triangleOnWhite(int size)
{
    return test::drawPixels(size, size, [=](int x, int y) {
        // The triangle spans 10% to 90% of the height. Its half-width grows linearly from 0 at the
        // apex to 0.4 × size at the bottom, so its base width, 0.8 × size, equals its height.
        const double top = size * 0.1, bottom = size * 0.9, half = (y - top) / (bottom - top) * size * 0.4;
        return y >= top && y < bottom && std::abs(x + 0.5 - size / 2.0) <= half ? test::kDark : test::kWhite;
    });
}

// A voxel edge as the build job picks it: the estimated bounding volume spread
// over `budget` voxels, never below 0.35 mm.
double jobCell(const MonumentParams& p, const Pixels& front, const std::optional<Pixels>& side, double budget)
{
    // A missing side photo is passed as nullopt. The photo's aspect is used as the estimate of the
    // subject's aspect.
    const MonumentSize size =
        monumentSize(p, side ? std::optional<double>(side->aspect()) : std::nullopt, front.aspect());
    // Uses params height rather than the plated height. For defaults and a square photo with
    // budget 20000: cbrt(150 × 150 × 150 / 20000) = cbrt(168.75) ≈ 5.53 mm.
    return std::max(0.35, std::cbrt(size.width * size.depth * p.height / budget));
}

int countInside(const Silhouette& s)
{
    int n = 0;
    // Cells hold only 0 or 1, so their sum is the number of inside cells.
    for (const std::uint8_t c : s.cells)
        n += c;
    return n;
}

TEST(MonumentSilhouette, CropsToTheSubjectAndKeepsItsProportions)
{
    // A block 20 × 60 pixels in a 100 × 100 photo: one column per three rows.
    const Silhouette s = silhouette(blockOnWhite(100, 100, 30, 20, 20, 60), 30, 0.18);
    EXPECT_EQ(s.height, 30);
    EXPECT_EQ(s.width, 10);
    // The subject fills 10 × 30 = 300 cells. At most 8 boundary cells may be lost.
    EXPECT_GT(countInside(s), 300 - 8) << "the box is the subject: nearly every cell is inside";
}

TEST(MonumentSilhouette, EdgeCases)
{
    struct Case {
        const char* name;
        Pixels photo;
        int rows;
        int width, height;
        int inside; // -1: not checked
    };
    // A plain frame, dark or not, counts as all subject: every cell is inside. Asking for 2 rows
    // yields 4, at 8 columns for the 2:1 frame. A one-pixel photo and an empty photo both give a
    // full 12 × 12 grid. The 900 × 3 strip comes out 480 wide at 8 rows, not the 2400 its aspect
    // would give.
    const std::vector<Case> cases = {
        {"no subject: the whole frame", test::plainPixels(60, 30, {90, 120, 150, 255}), 10, 20, 10, 200},
        {"fewer than 4 rows asked", test::plainPixels(60, 30, test::kDark), 2, 8, 4, 32},
        {"one pixel", test::plainPixels(1, 1, test::kDark), 12, 12, 12, 144},
        {"empty photo", Pixels(), 12, 12, 12, 144},
        {"large photo is sampled on a coarse grid", blockOnWhite(2000, 1000, 500, 250, 1000, 500), 20, 40, 20, -1},
        {"strip", test::plainPixels(900, 3, test::kDark), 8, 480, 8, -1},
    };
    for (const Case& c : cases) {
        const Silhouette s = silhouette(c.photo, c.rows, 0.18);
        EXPECT_EQ(s.width, c.width) << c.name;
        EXPECT_EQ(s.height, c.height) << c.name;
        // Whatever the input, the cell count must equal width × height.
        EXPECT_EQ(s.cells.size(), static_cast<std::size_t>(s.width * s.height)) << c.name;
        if (c.inside >= 0) {
            EXPECT_EQ(countInside(s), c.inside) << c.name;
        }
    }
}

struct MonumentCase {
    const char* name;
    Json params;
    Pixels front;
    // An empty optional means no side photo was supplied.
    std::optional<Pixels> side;
};

TEST(BuildMonument, EveryModeAndCornerIsABalancedSolidOnTheBed)
{
    const Pixels tower = blockOnWhite(40, 100, 12, 10, 16, 80);
    const Pixels wide = blockOnWhite(100, 40, 10, 8, 80, 24);
    const std::vector<MonumentCase> cases = {
        {"defaults, tower", Json::object(), tower, std::nullopt},
        {"no plate", Json{{"base", false}}, tower, std::nullopt},
        {"thin deep plate", Json{{"baseT", 6}, {"depth", 3}, {"height", 40}}, tower, std::nullopt},
        {"shallow, tall", Json{{"depth", 0.3}, {"height", 250}, {"baseT", 1.2}}, triangleOnWhite(60), std::nullopt},
        {"two photos", Json{{"mode", "twoPhotos"}, {"tolerance2", 0.5}}, tower, wide},
        {"two photos without the side", Json{{"mode", "twoPhotos"}}, wide, std::nullopt},
        {"side ignored when symmetric", Json::object(), wide, tower},
        {"no subject", Json{{"tolerance", 0.04}}, test::plainPixels(30, 20, {90, 120, 150, 255}), std::nullopt},
        {"one pixel photos", Json{{"mode", "twoPhotos"}}, test::plainPixels(1, 1, test::kDark),
         test::plainPixels(1, 1, test::kDark)},
        {"empty photo", Json::object(), Pixels(), std::nullopt},
        {"two objects", Json::object(), test::twoObjectsOnWhite(80, 50, 15, 8), std::nullopt},
    };
    for (const MonumentCase& c : cases) {
        const MonumentParams p = MonumentParams::fromJson(c.params);
        // Each case gets a voxel edge from a 20000-voxel budget, so every mesh stays small.
        const Mesh m = buildMonument(p, c.front, c.side, jobCell(p, c.front, c.side, 20000));
        ASSERT_FALSE(m.empty()) << c.name;
        EXPECT_TRUE(test::isClosedSolid(m, EdgeRule::balanced)) << c.name;
        EXPECT_TRUE(test::standsOnBed(m)) << c.name;
        // With the plate on, the model sits baseT − 0.4 mm up, so the expected top is that offset
        // plus the model height. A 20% tolerance absorbs rounding to whole layers.
        const double plate = p.base ? p.baseT - 0.4 : 0;
        EXPECT_NEAR(m.bounds()[5], plate + p.height, 0.2 * p.height) << c.name;
    }
}

TEST(BuildMonument, TrianglePhotoBecomesAPyramid)
{
    MonumentParams p;
    p.base = false;
    p.height = 60;
    // A 1 mm cell with a 60 mm height gives 60 layers. In symmetric mode with depth 1 the
    // footprint is square.
    const Mesh m = buildMonument(p, triangleOnWhite(120), std::nullopt, 1.0);
    ASSERT_TRUE(test::isClosedSolid(m, EdgeRule::balanced));
    const Bounds b = m.bounds();
    EXPECT_NEAR(b[5] - b[2], 60, 1e-3) << "60 layers of 1 mm";
    EXPECT_NEAR(b[3] - b[0], b[4] - b[1], 1e-3) << "a square base";
    EXPECT_NEAR(b[3] - b[0], 60, 6) << "the triangle is as wide as it is high";
    const double pyramid = (b[3] - b[0]) * (b[4] - b[1]) * (b[5] - b[2]) / 3;
    // A stepped solid exceeds the smooth pyramid of the same bounds, so a 12% tolerance is
    // allowed.
    EXPECT_NEAR(test::signedVolume(m), pyramid, 0.12 * pyramid);
}

TEST(BuildMonument, ProportionsLayersAndPlate)
{
    // The subject is 20 × 80 pixels. At 150 mm high it should be about 37.5 mm wide.
    const Pixels tower = blockOnWhite(60, 100, 20, 10, 20, 80); // subject 1 : 4
    // The side subject is 80 × 40 pixels. In two-photo mode the depth should be 2 × 150 = 300 mm.
    const Pixels side = blockOnWhite(100, 60, 10, 10, 80, 40);  // subject 2 : 1
    auto build = [&](const Json& j, const std::optional<Pixels>& sidePhoto, double cell) {
        return buildMonument(MonumentParams::fromJson(j), tower, sidePhoto, cell);
    };
    auto size = [](const Mesh& m) {
        const Bounds b = m.bounds();
        return std::array<double, 3>{b[3] - b[0], b[4] - b[1], b[5] - b[2]};
    };

    const auto plain = size(build(Json{{"base", false}, {"height", 150}}, std::nullopt, 1.0));
    EXPECT_NEAR(plain[2], 150, 1e-3) << "150 layers of 1 mm";
    EXPECT_NEAR(plain[0], 37.5, 2) << "a quarter as wide as high";
    EXPECT_NEAR(plain[1], plain[0], 1e-3) << "depth 1: the side view is the front view";

    const auto nave = size(build(Json{{"base", false}, {"depth", 2}}, std::nullopt, 1.0));
    EXPECT_NEAR(nave[1], 2 * nave[0], 1.0) << "depth 2: twice as deep as wide";

    const auto two = size(build(Json{{"base", false}, {"mode", "twoPhotos"}}, side, 1.0));
    EXPECT_NEAR(two[1], 300, 6) << "the side subject is twice as wide as high";
    EXPECT_NEAR(two[0], plain[0], 1e-3);

    // A 50 mm cell would give only 3 layers of a 150 mm model. The height must still come out at
    // exactly 150.
    const auto coarse = size(build(Json{{"base", false}}, std::nullopt, 50));
    EXPECT_NEAR(coarse[2], 150, 1e-3) << "at least 8 layers, still 150 mm high";

    const Mesh plated = build(Json{{"baseT", 2.5}}, std::nullopt, 1.0);
    const auto withPlate = size(plated);
    // The plate is 2.5 mm thick and the model starts at 2.1 mm, so the total height is 152.1
    // rather than 152.5.
    EXPECT_NEAR(withPlate[2], 150 + 2.1, 1e-3) << "the model begins at 2.1 mm, inside the 2.5 mm plate";
    EXPECT_NEAR(withPlate[0], plain[0] + 6, 1e-3) << "the plate reaches 3 mm beyond the model";
    EXPECT_NEAR(withPlate[1], plain[1] + 6, 1e-3);
}

TEST(BuildMonument, CompactBuildsTheSameSolidFromPhotos)
{
    const Pixels tower = blockOnWhite(40, 100, 12, 10, 16, 80);
    const std::vector<MonumentCase> cases = {
        {"defaults, a triangle", Json::object(), triangleOnWhite(60), std::nullopt},
        {"two photos", Json{{"mode", "twoPhotos"}, {"tolerance2", 0.5}}, tower, triangleOnWhite(50)},
        {"two objects", Json{{"base", false}}, test::twoObjectsOnWhite(80, 50, 15, 8), std::nullopt},
    };
    for (const MonumentCase& c : cases) {
        SCOPED_TRACE(c.name);
        const MonumentParams p = MonumentParams::fromJson(c.params);
        const double cell = jobCell(p, c.front, c.side, 20000);
        const Mesh full = buildMonument(p, c.front, c.side, cell);
        const Mesh compact = buildMonument(p, c.front, c.side, cell, true);
        ASSERT_TRUE(test::isClosedSolid(compact, EdgeRule::balanced));
        EXPECT_TRUE(test::standsOnBed(compact));
        EXPECT_EQ(compact.bounds(), full.bounds());
        EXPECT_NEAR(test::signedVolume(compact), test::signedVolume(full), 1e-6 * test::signedVolume(full));
        EXPECT_TRUE(test::insideAlike(full, compact, 1500));
        // From photos, compacting must remove more than half of the triangles.
        EXPECT_LT(compact.triangleCount(), full.triangleCount() / 2);
    }
}

TEST(BuildMonument, TwoPhotosWithoutASideBehavesAsSymmetric)
{
    const Pixels tower = blockOnWhite(40, 100, 12, 10, 16, 80);
    MonumentParams two;
    two.mode = MonumentMode::twoPhotos;
    two.depth = 1.5;
    MonumentParams sym = two;
    sym.mode = MonumentMode::symmetric;
    const Mesh a = buildMonument(two, tower, std::nullopt, 1.0);
    // Two-photo mode with no side photo is compared with symmetric mode given the front photo as
    // side. Matching vertex counts and bounds show that the missing side falls back to the front,
    // scaled by depth.
    const Mesh b = buildMonument(sym, tower, tower, 1.0);
    EXPECT_EQ(a.vertexCount(), b.vertexCount());
    EXPECT_EQ(a.bounds(), b.bounds());
}

TEST(BuildMonument, SubjectFarWiderThanItsPhotoStaysWithinTheGridLimits)
{
    // A square photo whose subject is a long, low bar: the voxel edge chosen
    // from the photo's proportions would ask for about 1.3e10 voxels.
    const Pixels bar = blockOnWhite(480, 480, 4, 236, 472, 8);
    MonumentParams p;
    p.depth = 3;
    p.base = false;
    // The photo is square, so jobCell estimates 150 × 450 × 150 mm. That gives cbrt(0.84375) ≈
    // 0.945 mm, a cell far too fine for a subject 59 times wider than high.
    const Mesh m = buildMonument(p, bar, std::nullopt, jobCell(p, bar, std::nullopt, 12e6));
    ASSERT_FALSE(m.empty());
    EXPECT_TRUE(test::standsOnBed(m));
    // (Closure does not depend on size and is checked on smaller models above.)
    std::vector<float> levels;
    const auto pos = m.positions();
    // Starting at index 2 and stepping 3 reads only z coordinates.
    for (std::size_t i = 2; i < pos.size(); i += 3)
        levels.push_back(pos[i]);
    std::sort(levels.begin(), levels.end());
    levels.erase(std::unique(levels.begin(), levels.end()), levels.end());
    const Bounds b = m.bounds();
    // The distinct z levels bound the layers, so there is one layer fewer than levels. The voxel
    // edge is the height divided by the layer count, and the x and y spans are then measured in
    // voxels.
    const double nz = static_cast<double>(levels.size() - 1), edge = (b[5] - b[2]) / nz;
    const double nx = (b[3] - b[0]) / edge, ny = (b[4] - b[1]) / edge;
    EXPECT_NEAR(b[5] - b[2], p.height, 1e-3) << "keeps the height asked for";
    EXPECT_GE(nz, 8);
    // With depth 3 the footprint must stay three times as deep as wide.
    EXPECT_NEAR(ny / nx, 3, 0.01) << "keeps its proportions";
    // The 1e-4 slack absorbs float rounding in the measured spans.
    EXPECT_LE(nx * ny, kMaxMonumentLayerCells * 1.0001);
    EXPECT_LE(nx * ny * nz, kMaxMonumentVoxels * 1.0001);
}

} // namespace
} // namespace vt
