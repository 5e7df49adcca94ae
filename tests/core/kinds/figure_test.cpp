/*
 * Tests the figure kind: FigureParams reading and writing JSON with clamping, figureHeight mapping
 * brightness onto the relief, and buildFigure turning a photo into a relief mesh with a foot
 * (stand), a ring (keychain) or a rim (medal). The helpers split a mesh into its relief and the
 * vertices buildFigure adds last: 8 for the stand's foot and 192 for the keychain's ring, an order
 * these tests depend on. jobCell picks a grid step the way the build job does, so the closed-solid
 * sweep runs at realistic resolutions over normal and degenerate photos.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "core/kinds/figure.h"
#include "support/image_fixtures.h"
#include "support/solid_check.h"

namespace vt {
namespace {

TEST(FigureParams, DefaultsWriteEveryKeyInOrder)
{
    // Only a default-built record is written, and the key order is part of what the test checks.
    const Json j = FigureParams{}.toJson();
    std::vector<std::string> keys;
    for (const auto& [k, v] : j.items())
        keys.push_back(k);
    EXPECT_EQ(keys, (std::vector<std::string>{"mode", "size", "relief", "base", "tolerance", "removeBg",
                                              "brightness", "contrast", "invert"}));
    EXPECT_EQ(j["mode"], "stand");
    EXPECT_EQ(j["size"], 100.0);
    EXPECT_EQ(j["removeBg"], true);
    EXPECT_EQ(j["invert"], false);
}

TEST(FigureParams, ReadingIsTolerantAndClamped)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Every value is either the wrong type, out of range or NaN; the checks below show what each
    // one reads back as.
    const Json bad = {{"mode", "sitting"}, {"size", "big"},  {"relief", 99},        {"base", -4},
                      {"tolerance", nan},  {"removeBg", 0},  {"brightness", true}, {"contrast", 0.1},
                      {"invert", "true"}};
    const FigureParams p = FigureParams::fromJson(bad);
    EXPECT_EQ(p.mode, FigureMode::stand);
    // A string size is ignored and the default 100 is kept.
    EXPECT_EQ(p.size, 100);
    // Relief 99 is held at 6, the largest relief.
    EXPECT_EQ(p.relief, 6);
    EXPECT_EQ(p.base, 1.2);
    EXPECT_EQ(p.tolerance, 0.18);
    EXPECT_TRUE(p.removeBg) << "only the boolean false turns it off";
    EXPECT_EQ(p.brightness, 0);
    EXPECT_EQ(p.contrast, 0.5);
    EXPECT_FALSE(p.invert) << "only the boolean true turns it on";

    // A JSON array rather than an object reads as the defaults throughout.
    EXPECT_EQ(FigureParams::fromJson(Json::array({1, 2})).toJson(), FigureParams{}.toJson());
    EXPECT_EQ(FigureParams::fromJson(Json{{"mode", "keychain"}, {"removeBg", false}}).mode, FigureMode::keychain);
    EXPECT_FALSE(FigureParams::fromJson(Json{{"removeBg", false}}).removeBg);
    EXPECT_TRUE(FigureParams::fromJson(Json{{"invert", true}}).invert);
    // Size 300 is held at 250.
    EXPECT_EQ(FigureParams::fromJson(Json{{"size", 300}}).size, 250);
}

TEST(FigureHeight, ToneMapsBrightnessOntoTheRelief)
{
    struct Case {
        const char* name;
        Json params;
        double lum;
        double expected;
    };
    // By these cases, the defaults give 2.5 for black and 4.5 for white, a 2.5 plate plus a 2
    // relief; with relief 4, a luminance of 0.25 gives 2.5 + 4·0.25 = 3.5.
    const std::vector<Case> cases = {
        {"white is the full relief", Json::object(), 1.0, 4.5},
        {"black is the plate", Json::object(), 0.0, 2.5},
        {"inverted white is the plate", Json{{"invert", true}}, 1.0, 2.5},
        {"inverted black is the full relief", Json{{"invert", true}}, 0.0, 4.5},
        {"contrast 2 and brightness 0.5 lift mid-grey to the top", Json{{"contrast", 2}, {"brightness", 0.5}}, 0.5,
         4.5},
        {"negative brightness clamps at the plate", Json{{"brightness", -0.5}, {"contrast", 2}}, 0.3, 2.5},
        {"relief 0 is a flat plate", Json{{"relief", 0}, {"base", 3}}, 0.8, 3.0},
        {"mid-grey, plain tone", Json{{"relief", 4}}, 0.25, 3.5},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(figureHeight(FigureParams::fromJson(c.params), c.lum), c.expected, 1e-12) << c.name;
}

// A grid step as the build job picks it: the figure's area spread over
// `budget` cells, never below 0.3 mm. (A medal is size × size whatever the photo.)
double jobCell(const FigureParams& p, const Pixels& pixels, double budget)
{
    // An empty photo has no aspect, so it is treated as square.
    const double a = pixels.aspect() > 0 ? pixels.aspect() : 1;
    // The aspect is width over height: a 40 by 20 photo gives a = 2, so a stand is 200 × 100 at
    // size 100, and a keychain's longer side is the size, 100 × 50.
    const double area = p.mode == FigureMode::stand ? p.size * p.size * a
        : p.mode == FigureMode::keychain            ? p.size * p.size / std::max(a, 1 / a)
                                                    : p.size * p.size;
    // With budget 3000, a square stand at size 100 gives √(10000 / 3000) ≈ 1.83 mm; a tiny size
    // would fall to the 0.3 mm floor.
    return std::max(0.3, std::sqrt(area / budget));
}

// The last `count` vertices of a mesh: the foot or ring added after the relief.
std::vector<Vec3> lastVertices(const Mesh& m, int count)
{
    std::vector<Vec3> out;
    const auto p = m.positions();
    // Positions are packed as x, y, z per vertex; count must not exceed the mesh's vertex count.
    for (int v = m.vertexCount() - count; v < m.vertexCount(); ++v)
        out.push_back({p[3 * v], p[3 * v + 1], p[3 * v + 2]});
    return out;
}

Vec3 centreOf(const std::vector<Vec3>& points)
{
    Vec3 c;
    for (const Vec3& q : points) {
        // Each coordinate is divided by the count as it is added; an empty list returns a default
        // Vec3.
        c.x += q.x / points.size();
        c.y += q.y / points.size();
        c.z += q.z / points.size();
    }
    return c;
}

// Bounds of the relief alone: every vertex but the last `extra`.
Bounds reliefBounds(const Mesh& m, int extra)
{
    // Starts inverted so the first vertex sets both ends; extra = 0 covers the whole mesh.
    Bounds b{1e9f, 1e9f, 1e9f, -1e9f, -1e9f, -1e9f};
    const auto p = m.positions();
    for (int v = 0; v < m.vertexCount() - extra; ++v)
        for (int k = 0; k < 3; ++k) {
            b[k] = std::min(b[k], p[3 * v + k]);
            b[k + 3] = std::max(b[k + 3], p[3 * v + k]);
        }
    return b;
}

struct PhotoCase {
    const char* name;
    Pixels pixels;
};

std::vector<PhotoCase> photos()
{
    // Besides normal subjects, the list covers an empty photo, a single pixel, a 300 by 2 strip, a
    // plain photo with no subject and a fully transparent one.
    return {
        {"disc on white", test::discOnWhite(60, 60, 30, 28, 18)},
        {"wide photo", test::discOnWhite(120, 40, 60, 20, 15)},
        {"tall photo", test::discOnWhite(30, 90, 15, 45, 12)},
        {"plain grey, no subject", test::plainPixels(16, 16, {128, 128, 128, 255})},
        {"two objects", test::twoObjectsOnWhite(80, 50, 15, 8)},
        {"one pixel", test::plainPixels(1, 1, test::kDark)},
        {"empty photo", Pixels()},
        {"strip 300 x 2", test::plainPixels(300, 2, test::kDark)},
        {"transparent", test::transparentPixels(20, 30)},
    };
}

TEST(BuildFigure, EveryModeAndCornerIsAClosedSolidOnTheBed)
{
    // The default record, background kept, a zero relief, extreme tone settings with the largest
    // relief, and the smallest and largest sizes with extreme tolerances.
    const std::vector<Json> corners = {
        Json::object(),
        Json{{"removeBg", false}},
        Json{{"relief", 0}, {"base", 1.2}},
        Json{{"relief", 6}, {"base", 6}, {"invert", true}, {"contrast", 2}, {"brightness", 0.5}},
        Json{{"size", 25}, {"tolerance", 0.5}},
        Json{{"size", 250}, {"tolerance", 0.04}, {"brightness", -0.5}},
    };
    for (const PhotoCase& photo : photos()) {
        for (const std::string_view mode : kFigureModeNames) {
            for (const Json& corner : corners) {
                Json j = corner;
                j["mode"] = std::string(mode);
                const FigureParams p = FigureParams::fromJson(j);
                const Mesh m = buildFigure(p, photo.pixels, jobCell(p, photo.pixels, 3000));
                const std::string name = std::string(photo.name) + ", " + j.dump();
                // Every mode and corner must give a non-empty mesh, even for the empty and
                // transparent photos.
                ASSERT_FALSE(m.empty()) << name;
                EXPECT_TRUE(test::isClosedSolid(m)) << name;
                EXPECT_TRUE(test::standsOnBed(m)) << name;
            }
        }
    }
}

TEST(BuildFigure, SquarePhotoStandsOnAFootWiderThanTheFigure)
{
    FigureParams p;
    // Keeping the background makes the whole black square the figure.
    p.removeBg = false;
    const Pixels photo = test::plainPixels(10, 10, test::kBlack);
    const Mesh m = buildFigure(p, photo, 1.0);
    ASSERT_TRUE(test::isClosedSolid(m));
    // The foot is the last 8 vertices, a box, so the rest is the relief standing upright.
    const Bounds figure = reliefBounds(m, 8);
    EXPECT_NEAR(figure[3] - figure[0], 100, 1e-3) << "100 mm wide";
    EXPECT_NEAR(figure[5] - figure[2], 100, 1e-3) << "100 mm high, upright";
    EXPECT_NEAR(figure[4] - figure[1], 2.5, 1e-3) << "a black photo is the bare plate, along y";
    const Bounds all = m.bounds();
    // 110 = 100 + 5 on each side.
    EXPECT_NEAR(all[3] - all[0], 110, 1e-3) << "the foot reaches 5 mm beyond each side";
    EXPECT_NEAR(all[4] - all[1], 28, 1e-3);
    EXPECT_NEAR(all[5] - all[2], 104, 1e-3) << "the foot hangs 4 mm below the figure";
    EXPECT_NEAR(figure[2] - all[2], 4, 1e-3);
    // The foot's centre in y is half the plate's full thickness behind its front face.
    EXPECT_NEAR(centreOf(lastVertices(m, 8)).y, figure[4] - (p.base + p.relief) / 2, 1e-3)
        << "the foot is centred on the middle of the plate and its full relief";
}

TEST(BuildFigure, FootSpansTheSubjectNotThePhoto)
{
    // A dark disc in the middle of a wide white photo: the foot follows the disc.
    FigureParams p;
    // A 200 by 100 photo makes a 200 mm wide stand at size 100, so a pixel is 1 mm and the
    // radius-30 disc is 60 mm across.
    const Pixels photo = test::discOnWhite(200, 100, 100, 50, 30);
    const Mesh m = buildFigure(p, photo, 1.0);
    ASSERT_TRUE(test::isClosedSolid(m));
    const Bounds figure = reliefBounds(m, 8);
    EXPECT_NEAR(figure[3] - figure[0], 60, 3) << "the disc is 60 of the photo's 200 mm";
    const Bounds all = m.bounds();
    // With the background removed, the foot still adds 5 on each side, but now to the disc's width
    // rather than the photo's.
    EXPECT_NEAR((all[3] - all[0]) - (figure[3] - figure[0]), 10, 1e-3);
}

TEST(BuildFigure, KeychainRingHangsAboveTheMiddleOfTheTopRow)
{
    FigureParams p;
    p.mode = FigureMode::keychain;
    const Pixels photo = test::discOnWhite(100, 100, 50, 50, 40);
    // The ring is the last 192 vertices.
    const Mesh m = buildFigure(p, photo, 0.5);
    ASSERT_TRUE(test::isClosedSolid(m));
    const Bounds figure = reliefBounds(m, 192);
    const std::vector<Vec3> ring = lastVertices(m, 192);
    const Vec3 centre = centreOf(ring);
    EXPECT_NEAR(centre.x, (figure[0] + figure[3]) / 2, 0.5);
    EXPECT_NEAR(centre.y, figure[4] + 3.025, 1e-3) << "3.025 mm above the top edge";
    for (const Vec3& q : ring) {
        const double r = std::hypot(q.x - centre.x, q.y - centre.y);
        // Every ring vertex lies on the inner radius 2.6 or the outer 5.5, at z = 0 or at the
        // plate's base height, so the ring is a flat washer as thick as the base.
        EXPECT_TRUE(std::abs(r - 2.6) < 1e-3 || std::abs(r - 5.5) < 1e-3) << r;
        EXPECT_TRUE(std::abs(q.z) < 1e-5 || std::abs(q.z - p.base) < 1e-5) << q.z;
    }
    // A keychain lies flat, so its relief is no thicker than base plus relief.
    EXPECT_LT(figure[5] - figure[2], p.base + p.relief + 1e-4) << "lying flat";
}

TEST(BuildFigure, KeychainRingFindsTheFigureWhenTheTopRowHasAGap)
{
    // Two equal towers: the mean of the top row lies in the empty middle, where
    // a ring would print as a loose piece; it hangs over a tower instead.
    FigureParams p;
    p.mode = FigureMode::keychain;
    // Towers at x 10–29 and 70–89 span rows 20–89, and a bar over rows 80–89 joins them, so the
    // top row has a gap between the towers.
    const Pixels photo = test::drawPixels(100, 100, [](int x, int y) {
        const bool tower = y >= 20 && y < 90 && ((x >= 10 && x < 30) || (x >= 70 && x < 90));
        return tower || (y >= 80 && y < 90 && x >= 10 && x < 90) ? test::kDark : test::kWhite;
    });
    const Mesh m = buildFigure(p, photo, 1.0);
    ASSERT_TRUE(test::isClosedSolid(m));
    const Bounds figure = reliefBounds(m, 192);
    // At size 100 on a 100-pixel photo, a pixel is 1 mm, so the left tower covers 0 to 20 mm from
    // the figure's left edge.
    const double x = centreOf(lastVertices(m, 192)).x - figure[0];
    const double towerLeft = 0, towerRight = 20; // the left tower, relative to the figure's left edge
    EXPECT_GE(x, towerLeft);
    EXPECT_LE(x, towerRight);
}

TEST(BuildFigure, WidePhotoSizes)
{
    const Pixels photo = test::plainPixels(40, 20, test::kDark);
    struct Case {
        FigureMode mode;
        double width, height;
    };
    // On a 40 by 20 photo: the stand is the size tall and twice as wide, the keychain's long side
    // is the size, and the medal is size × size whatever the photo.
    for (const Case c : {Case{FigureMode::stand, 200, 100}, Case{FigureMode::keychain, 100, 50},
                         Case{FigureMode::medal, 100, 100}}) {
        FigureParams p;
        p.mode = c.mode;
        p.removeBg = false;
        const Mesh m = buildFigure(p, photo, 1.0);
        // The medal adds no trailing vertices; its rim is counted with the relief.
        const int extra = c.mode == FigureMode::stand ? 8 : c.mode == FigureMode::keychain ? 192 : 0;
        const Bounds b = reliefBounds(m, extra);
        // A stand rises along z, while a keychain and a medal lie flat, so their height runs along
        // y.
        const double tall = c.mode == FigureMode::stand ? b[5] - b[2] : b[4] - b[1];
        EXPECT_NEAR(b[3] - b[0], c.width, 1.0) << figureModeName(c.mode);
        EXPECT_NEAR(tall, c.height, 1.0) << figureModeName(c.mode);
    }
}

TEST(BuildFigure, MedalShowsTheCentredSquareInsideAFullHeightRim)
{
    // Black in the middle half, white in the outer quarters: the medal sees only black.
    const Pixels photo = test::drawPixels(200, 100, [](int x, int) {
        return x >= 50 && x < 150 ? test::kBlack : test::kWhite;
    });
    FigureParams p;
    p.mode = FigureMode::medal;
    const Mesh m = buildFigure(p, photo, 0.5);
    ASSERT_TRUE(test::isClosedSolid(m));
    const Bounds b = m.bounds();
    const double cx = (b[0] + b[3]) / 2, cy = (b[1] + b[4]) / 2;
    EXPECT_NEAR(b[3] - b[0], 100, 0.5);
    const auto pos = m.positions();
    int rim = 0, inside = 0;
    for (int v = 0; v < m.vertexCount(); ++v) {
        const double z = pos[3 * v + 2];
        if (z < 1e-6)
            continue; // the flat back
        const double r = std::hypot(pos[3 * v] - cx, pos[3 * v + 1] - cy);
        // 200 cells of 0.5 mm: the rim is 4 cells (2 mm) wide at full height,
        // counted in chessboard steps, so it reaches deeper along the diagonals.
        if (r > 48.6) {
            // Beyond 48.6 from the centre the rim stands at the full base plus relief.
            EXPECT_NEAR(z, p.base + p.relief, 1e-5) << "rim at r = " << r;
            ++rim;
        } else if (r < 46.5) {
            // The black picture is the bare plate, so inside 46.5 the top surface sits at the base
            // height.
            EXPECT_NEAR(z, p.base, 1e-5) << "picture at r = " << r;
            ++inside;
        }
    }
    // Both counts guard against the loop passing because it skipped most vertices.
    EXPECT_GT(rim, 500);
    EXPECT_GT(inside, 20000);
}

TEST(BuildFigure, MaskThatSmoothsAwayGivesAnEmptyMesh)
{
    // A single dark cell on white survives as a candidate but not the smoothing.
    const Pixels photo = test::drawPixels(40, 40, [](int x, int y) {
        return x == 20 && y == 20 ? test::kBlack : test::kWhite;
    });
    for (const FigureMode mode : {FigureMode::stand, FigureMode::keychain}) {
        FigureParams p;
        p.mode = mode;
        // size / 40 is 2.5 mm, one grid cell per pixel for a square 100 mm figure.
        const Mesh m = buildFigure(p, photo, p.size / 40);
        EXPECT_TRUE(m.empty()) << figureModeName(mode);
        // An empty relief must also drop the foot and the ring, not leave them as a loose mesh.
        EXPECT_EQ(m.vertexCount(), 0) << "no foot or ring: " << figureModeName(mode);
    }
}

} // namespace
} // namespace vt
