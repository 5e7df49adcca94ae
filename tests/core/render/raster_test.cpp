#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <ostream>
#include <cstdint>
#include <random>
#include <set>
#include <span>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "core/render/raster.h"

namespace vt {
namespace {

using Corners = std::array<float, 6>;
using Pixel = std::pair<int, int>; // x, y

// How often each pixel of a width × height image is written by the triangles.
std::vector<int> writeCounts(const std::vector<Corners>& triangles, int width, int height)
{
    std::vector<int> counts(static_cast<std::size_t>(width * height));
    for (const Corners& t : triangles) {
        raster::coverTriangle(t, width, height, [&](int y, int begin, int end) {
            ASSERT_GE(y, 0);
            ASSERT_LT(y, height);
            ASSERT_GE(begin, 0);
            ASSERT_LE(end, width);
            ASSERT_LT(begin, end);
            for (int x = begin; x < end; ++x)
                ++counts[static_cast<std::size_t>(x + width * y)];
        });
    }
    return counts;
}

std::set<Pixel> covered(const Corners& t, int width, int height)
{
    std::set<Pixel> out;
    const std::vector<int> counts = writeCounts({t}, width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (counts[static_cast<std::size_t>(x + width * y)] > 0)
                out.insert({x, y});
    return out;
}

std::string show(const std::set<Pixel>& pixels)
{
    std::ostringstream out;
    for (auto [x, y] : pixels)
        out << '(' << x << ',' << y << ") ";
    return out.str();
}

// ---------------------------------------------------------------------------
// Coverage of single triangles.

struct CoverCase {
    std::string name;
    Corners corners;
    std::set<Pixel> expected;
};
void PrintTo(const CoverCase& c, std::ostream* out) { *out << c.name; }


std::vector<CoverCase> coverCases()
{
    const std::set<Pixel> lowerLeftHalf = {{0, 0}, {1, 0}, {2, 0}, {0, 1}, {1, 1}, {0, 2}};
    return {
        // The hypotenuse x + y = 4 runs through the centres (0.5, 3.5) … (3.5, 0.5):
        // a bottom-right edge, so they belong to the neighbour.
        {"CornerAtOrigin", {0, 0, 4, 0, 0, 4}, lowerLeftHalf},
        {"CornerAtOriginOtherWinding", {0, 0, 0, 4, 4, 0}, lowerLeftHalf},
        // Top and left edges through a row and a column of centres: those are drawn.
        {"TopAndLeftEdgesOnCentres", {0.5f, 0.5f, 3.5f, 0.5f, 0.5f, 3.5f}, lowerLeftHalf},
        // Its complement in the square: bottom and right edges on centres are not
        // drawn, the shared diagonal now is a top-left edge.
        {"BottomAndRightEdgesOnCentres", {3.5f, 3.5f, 0.5f, 3.5f, 3.5f, 0.5f}, {{2, 1}, {1, 2}, {2, 2}}},
        {"ThinSliverMissesEveryCentre", {0.1f, 0.1f, 5.9f, 0.2f, 0.1f, 0.3f}, {}},
        {"TinyTriangleAroundOneCentre", {2.4f, 1.4f, 2.6f, 1.4f, 2.5f, 1.6f}, {{2, 1}}},
        {"Degenerate", {0, 0, 2, 2, 4, 4}, {}},
        {"ClippedByTheImage", {-10, -10, 30, -10, -10, 30}, [] {
             std::set<Pixel> all;
             for (int y = 0; y < 6; ++y)
                 for (int x = 0; x < 6; ++x)
                     all.insert({x, y});
             return all;
         }()},
        {"EntirelyOutside", {10, 10, 20, 10, 10, 20}, {}},
        {"NotANumber", {0, 0, 4, 0, std::nanf(""), 4}, {}},
        {"FarBeyondTheGuardBand", {0, 0, 4, 0, 0, 1e9f}, {}},
    };
}

class RasterCover : public ::testing::TestWithParam<CoverCase> {};

TEST_P(RasterCover, CoversExactlyTheExpectedPixels)
{
    const std::set<Pixel> got = covered(GetParam().corners, 6, 6);
    EXPECT_EQ(got, GetParam().expected) << "got " << show(got);
}

INSTANTIATE_TEST_SUITE_P(Raster, RasterCover, ::testing::ValuesIn(coverCases()),
                         [](const auto& info) { return info.param.name; });

TEST(RasterCoverExact, SpansHoldExactlyThePixelsInsideAllThreeEdges)
{
    // Random triangles, from slivers to ones reaching far past the image,
    // against the edge functions evaluated at every pixel of the box.
    std::mt19937 random(5);
    std::uniform_real_distribution<float> near(-4, 36), far(-3000, 3000), jitter(-0.02f, 0.02f);
    const int w = 32, h = 24;
    for (int n = 0; n < 3000; ++n) {
        Corners t;
        for (int k = 0; k < 6; ++k)
            t[static_cast<std::size_t>(k)] = n % 5 == 4 && k == 4 ? far(random) : near(random);
        if (n % 3 == 0) { // a sliver: the third corner close to the line through the others
            const float u = std::uniform_real_distribution<float>(-0.5f, 1.5f)(random);
            t[4] = t[0] + u * (t[2] - t[0]) + jitter(random);
            t[5] = t[1] + u * (t[3] - t[1]) + jitter(random);
        }
        const std::optional<raster::Edges> e = raster::setUp(t, w, h);
        std::set<Pixel> expected;
        if (e) {
            for (int y = e->yMin; y <= e->yMax; ++y)
                for (int x = e->xMin; x <= e->xMax; ++x)
                    if (e->a[0] * x + e->b[0] * y + e->c[0] >= 0 && e->a[1] * x + e->b[1] * y + e->c[1] >= 0 &&
                        e->a[2] * x + e->b[2] * y + e->c[2] >= 0)
                        expected.insert({x, y});
        }
        const std::set<Pixel> got = covered(t, w, h);
        ASSERT_EQ(got, expected) << "triangle " << n << ": " << t[0] << ", " << t[1] << ", " << t[2] << ", " << t[3]
                                 << ", " << t[4] << ", " << t[5];
    }
}

// ---------------------------------------------------------------------------
// Neighbouring triangles: no cracks, no pixel twice.

// The pixels whose centres lie in [x0, x1) × [y0, y1).
std::vector<int> rectangleMask(double x0, double y0, double x1, double y1, int width, int height)
{
    std::vector<int> mask(static_cast<std::size_t>(width * height));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            mask[static_cast<std::size_t>(x + width * y)] = x + 0.5 >= x0 && x + 0.5 < x1 && y + 0.5 >= y0 && y + 0.5 < y1;
    return mask;
}

struct MeshCase {
    std::string name;
    std::vector<Corners> triangles;
    std::vector<int> expected;
};
void PrintTo(const MeshCase& c, std::ostream* out) { *out << c.name; }


// A grid of quads over [x0, x1) × [y0, y1) whose inner points are jittered (or,
// with `onCentres`, put on pixel centres and edges), each quad split along a
// random diagonal and each triangle wound at random.
std::vector<Corners> jitteredGrid(int n, double x0, double y0, double x1, double y1, bool onCentres, unsigned seed)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> jitter(-0.25, 0.25);
    std::uniform_int_distribution<int> coin(0, 1);
    const double sx = (x1 - x0) / n, sy = (y1 - y0) / n;
    std::vector<std::array<float, 2>> points;
    for (int j = 0; j <= n; ++j)
        for (int i = 0; i <= n; ++i) {
            double x = x0 + i * sx, y = y0 + j * sy;
            if (i > 0 && i < n && j > 0 && j < n) {
                if (onCentres) {
                    x = std::round(x * 2) / 2;
                    y = std::round(y * 2) / 2;
                } else {
                    x += jitter(random) * sx;
                    y += jitter(random) * sy;
                }
            }
            points.push_back({static_cast<float>(x), static_cast<float>(y)});
        }
    std::vector<Corners> triangles;
    auto add = [&](int a, int b, int c) {
        const auto& pa = points[static_cast<std::size_t>(a)];
        auto pb = points[static_cast<std::size_t>(b)], pc = points[static_cast<std::size_t>(c)];
        if (coin(random))
            std::swap(pb, pc);
        triangles.push_back({pa[0], pa[1], pb[0], pb[1], pc[0], pc[1]});
    };
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            const int a = i + (n + 1) * j, b = a + 1, c = a + n + 2, d = a + n + 1;
            if (coin(random)) {
                add(a, b, c), add(a, c, d);
            } else {
                add(a, b, d), add(b, c, d);
            }
        }
    return triangles;
}

// A fan of triangles around the centre of pixel (10, 10), every one sharing it.
std::vector<Corners> fanAroundACentre(int spokes)
{
    std::vector<Corners> triangles;
    const float cx = 10.5f, cy = 10.5f;
    for (int k = 0; k < spokes; ++k) {
        const double a0 = 2 * std::numbers::pi * k / spokes, a1 = 2 * std::numbers::pi * (k + 1) / spokes;
        // Rim points on a square of half-side 7.3; with 8 spokes they are its
        // corners and side middles, so the fan covers the square exactly.
        auto rim = [&](double a) {
            const double c = std::cos(a), s = std::sin(a), t = 7.3 / std::max(std::abs(c), std::abs(s));
            return std::array<float, 2>{static_cast<float>(cx + t * c), static_cast<float>(cy + t * s)};
        };
        const auto p = rim(a0), q = rim(a1);
        triangles.push_back({cx, cy, p[0], p[1], q[0], q[1]});
    }
    return triangles;
}

std::vector<MeshCase> meshCases()
{
    const int w = 24, h = 20;
    return {
        {"SquareSplitAlongItsDiagonal",
         {{1, 1, 9, 1, 9, 9}, {1, 1, 9, 9, 1, 9}},
         rectangleMask(1, 1, 9, 9, w, h)},
        {"SquareOnPixelCentresBothWindings",
         {{0.5f, 0.5f, 8.5f, 8.5f, 8.5f, 0.5f}, {0.5f, 0.5f, 0.5f, 8.5f, 8.5f, 8.5f}},
         rectangleMask(0.5, 0.5, 8.5, 8.5, w, h)},
        {"JitteredGrid", jitteredGrid(7, 1.3, 2.7, 22.6, 18.2, false, 7), rectangleMask(1.3, 2.7, 22.6, 18.2, w, h)},
        {"GridOnCentresAndEdges", jitteredGrid(9, 0.5, 0.5, 21.5, 18.5, true, 11),
         rectangleMask(0.5, 0.5, 21.5, 18.5, w, h)},
        {"GridPartlyOutside", jitteredGrid(8, -5.2, -3.1, 30.3, 25.7, false, 3), rectangleMask(-6, -6, 40, 40, w, h)},
        {"FanAroundAPixelCentre", fanAroundACentre(8), rectangleMask(10.5 - 7.3, 10.5 - 7.3, 10.5 + 7.3, 10.5 + 7.3, w, h)},
    };
}

class RasterSharedEdges : public ::testing::TestWithParam<MeshCase> {};

TEST_P(RasterSharedEdges, EveryPixelOfTheUnionIsDrawnExactlyOnce)
{
    const int w = 24, h = 20;
    const std::vector<int> counts = writeCounts(GetParam().triangles, w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const auto i = static_cast<std::size_t>(x + w * y);
            EXPECT_EQ(counts[i], GetParam().expected[i]) << "pixel (" << x << ", " << y << ")";
        }
}

INSTANTIATE_TEST_SUITE_P(Raster, RasterSharedEdges, ::testing::ValuesIn(meshCases()),
                         [](const auto& info) { return info.param.name; });

// ---------------------------------------------------------------------------
// Filling.

RgbaImage blankImage(int width, int height, Argb color = argb(0, 0, 0))
{
    return {width, height, std::vector<std::uint32_t>(static_cast<std::size_t>(width * height), pixelWord(color))};
}

// Drawn in order, without a depth test.
TriangleBatch batchOf(const std::vector<float>& positions, const std::vector<Argb>& colors)
{
    return {positions, colors, {}};
}

TEST(RasterFill, CornerColoursAreInterpolatedAcrossTheTriangle)
{
    const Argb red = argb(255, 0, 0), green = argb(0, 255, 0), blue = argb(0, 0, 255);
    const std::vector<float> corners = {0.5f, 0.5f, 60.5f, 0.5f, 0.5f, 40.5f};
    const std::vector<Argb> colors = {red, green, blue};
    RgbaImage image = blankImage(64, 48);
    fillTriangles(image, batchOf(corners, colors));

    EXPECT_EQ(image.colorAt(0, 0), red) << "a corner on a pixel centre has its own colour";
    int checked = 0;
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x) {
            // The exact barycentric weights of the pixel centre; centres on the
            // long edge (2x + 3y = 120) belong to a neighbour below it.
            const double u = x / 60.0, v = y / 40.0;
            if (2 * x + 3 * y >= 120) {
                EXPECT_EQ(image.colorAt(x, y), argb(0, 0, 0)) << x << ", " << y;
                continue;
            }
            const Argb got = image.colorAt(x, y);
            EXPECT_NEAR(redOf(got), 255 * (1 - u - v), 1.0) << x << ", " << y;
            EXPECT_NEAR(greenOf(got), 255 * u, 1.0) << x << ", " << y;
            EXPECT_NEAR(blueOf(got), 255 * v, 1.0) << x << ", " << y;
            ++checked;
        }
    EXPECT_GT(checked, 1000);
}

TEST(RasterFill, InterpolationDoesNotDependOnWinding)
{
    const std::vector<Argb> colors = {argb(200, 10, 30), argb(20, 220, 90), argb(90, 40, 250)};
    const std::vector<float> one = {3.2f, 1.7f, 28.9f, 6.1f, 9.4f, 22.8f};
    const std::vector<float> other = {3.2f, 1.7f, 9.4f, 22.8f, 28.9f, 6.1f};
    const std::vector<Argb> otherColors = {colors[0], colors[2], colors[1]};
    RgbaImage a = blankImage(32, 24), b = blankImage(32, 24);
    fillTriangles(a, batchOf(one, colors));
    fillTriangles(b, batchOf(other, otherColors));
    EXPECT_EQ(a.pixels, b.pixels);
}

TEST(RasterFill, LaterTrianglesPaintOverEarlierOnesAndFlatOnesAreOneColour)
{
    const std::vector<float> corners = {0, 0, 16, 0, 0, 16, /* second */ 0, 0, 16, 16, 0, 16};
    const Argb first = argb(10, 20, 30), second = argb(200, 150, 100);
    const std::vector<Argb> colors = {first, first, first, second, second, second};
    RgbaImage image = blankImage(16, 16, argb(1, 2, 3));
    fillTriangles(image, batchOf(corners, colors));
    EXPECT_EQ(image.colorAt(12, 1), first);
    EXPECT_EQ(image.colorAt(2, 5), second) << "both cover it; the later one wins";
    EXPECT_EQ(image.colorAt(15, 3), argb(1, 2, 3));
    EXPECT_EQ(image.pixels[16 * 5 + 2], 0xFFC89664u) << "one 0xAARRGGBB word per pixel, row by row";
}

// ---------------------------------------------------------------------------
// The depth test.

// Two squares over the same pixels of a 16 × 16 image, each with one depth at
// every corner; the first one flat, the second one shaded when asked.
struct Overlap {
    std::vector<float> positions;
    std::vector<Argb> colors;
    std::vector<float> depths;
};

Overlap overlappingSquares(float firstDepth, float secondDepth, bool shaded)
{
    const std::vector<float> square = {2, 2, 14, 2, 14, 14, /* */ 2, 2, 14, 14, 2, 14};
    Overlap o;
    for (int k = 0; k < 2; ++k)
        o.positions.insert(o.positions.end(), square.begin(), square.end());
    o.colors.assign(6, argb(10, 20, 30));
    for (int c = 0; c < 6; ++c)
        o.colors.push_back(shaded ? argb(200 + 5 * (c % 3), 150, 100) : argb(200, 150, 100));
    o.depths.assign(6, firstDepth);
    o.depths.insert(o.depths.end(), 6, secondDepth);
    return o;
}

TEST(RasterDepth, TheNearerTriangleWinsWhateverTheOrder)
{
    struct Case {
        std::string name;
        float first, second;
        bool shaded;
        bool firstShows;
    };
    const std::vector<Case> cases = {
        {"near one first, flat", 0.5f, 0.25f, false, true},
        {"near one last, flat", 0.25f, 0.5f, false, false},
        {"near one first, shaded over it", 0.5f, 0.25f, true, true},
        {"near one last, shaded", 0.25f, 0.5f, true, false},
        {"a tie goes to the later one", 0.5f, 0.5f, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Overlap o = overlappingSquares(c.first, c.second, c.shaded);
        const TriangleBatch batch{o.positions, o.colors, o.depths};
        RgbaImage drawn = blankImage(16, 16, argb(1, 2, 3));
        DepthBuffer depth(16 * 16, 0.0f);
        fillTriangles(drawn, depth, batch);

        // What the winner alone draws.
        const std::size_t winner = c.firstShows ? 0 : 1;
        const TriangleBatch alone{std::span(o.positions).subspan(winner * 12, 12),
                                  std::span(o.colors).subspan(winner * 6, 6), {}};
        RgbaImage expected = blankImage(16, 16, argb(1, 2, 3));
        fillTriangles(expected, alone);
        EXPECT_EQ(drawn.pixels, expected.pixels);
        EXPECT_EQ(depth[5 + 16 * 5], c.firstShows ? c.first : c.second) << "the buffer keeps the nearer depth";
        EXPECT_EQ(depth[0], 0.0f) << "nothing drawn in the corner";

        RgbaImage ownBuffer = blankImage(16, 16, argb(1, 2, 3));
        fillTriangles(ownBuffer, batch);
        EXPECT_EQ(ownBuffer.pixels, expected.pixels) << "without a buffer given, one of its own";
    }
}

TEST(RasterDepth, CrossingTrianglesMeetAlongTheirIntersection)
{
    // Two rectangles over the whole image: a flat one at depth 0.5 drawn
    // last, and a tilted one before it whose depth runs from 0.3 at the left
    // edge to 0.7 at the right, so the two cross at x = 32. Each shows where
    // it is the nearer, pixel by pixel, not triangle by triangle.
    const int w = 64, h = 8;
    const std::vector<float> rectangle = {0, 0, 64, 0, 64, 8, /* */ 0, 0, 64, 8, 0, 8};
    std::vector<float> positions = rectangle;
    positions.insert(positions.end(), rectangle.begin(), rectangle.end());
    const Argb tilted = argb(200, 0, 0), flat = argb(0, 0, 200);
    std::vector<Argb> colors(6, tilted);
    colors.insert(colors.end(), 6, flat);
    const std::vector<float> depths = {0.3f, 0.7f, 0.7f, 0.3f, 0.7f, 0.3f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f};
    RgbaImage image = blankImage(w, h);
    fillTriangles(image, {positions, colors, depths});
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            EXPECT_EQ(image.colorAt(x, y), x < 32 ? flat : tilted) << x << ", " << y;
}

// ---------------------------------------------------------------------------
// Background and frames.

TEST(RasterBackground, DitheredRadialGradientFromTheCentreToTheCorners)
{
    struct Look {
        bool lit;
        Argb centre, rim;
    };
    for (const Look& look : {Look{false, argb(20, 54, 90), argb(4, 12, 24)}, Look{true, argb(26, 18, 8), argb(5, 3, 2)}}) {
        SCOPED_TRACE(look.lit ? "lit" : "normal");
        RgbaImage small = blankImage(101, 61);
        paintBackground(small, look.lit);
        EXPECT_EQ(small.colorAt(50, 30), look.centre);
        for (auto [x, y] : {Pixel{0, 0}, Pixel{100, 0}, Pixel{0, 60}, Pixel{100, 60}}) {
            const Argb c = small.colorAt(x, y);
            EXPECT_NEAR(redOf(c), redOf(look.rim), 1);
            EXPECT_NEAR(greenOf(c), greenOf(look.rim), 1);
            EXPECT_NEAR(blueOf(c), blueOf(look.rim), 1);
        }

        // Over a large canvas the gradient changes by a level only every 10 to
        // 60 pixels: rounding each pixel would draw flat rings, whose 16 × 16
        // blocks miss the exact gradient by up to a third of a level.
        const int w = 1280, h = 720, block = 16;
        RgbaImage image = blankImage(w, h);
        paintBackground(image, look.lit);
        auto exact = [&](int (*channelOf)(Argb), int x, int y) {
            const double t = std::min(std::hypot(x + 0.5 - w / 2.0, y + 0.5 - h / 2.0) / (std::hypot(w, h) / 2), 1.0);
            return channelOf(look.centre) + (channelOf(look.rim) - channelOf(look.centre)) * t;
        };
        for (int (*channelOf)(Argb) : {redOf, greenOf, blueOf}) {
            double worst = 0;
            for (int by = 0; by < h; by += block)
                for (int bx = 0; bx < w; bx += block) {
                    double got = 0, want = 0;
                    for (int y = by; y < by + block; ++y)
                        for (int x = bx; x < bx + block; ++x) {
                            const double level = exact(channelOf, x, y);
                            const int pixel = channelOf(image.colorAt(x, y));
                            // Each pixel is one of the two bytes either side of the exact level.
                            ASSERT_LT(std::abs(pixel - level), 1.0) << x << ", " << y;
                            got += pixel;
                            want += level;
                        }
                    worst = std::max(worst, std::abs(got - want) / (block * block));
                }
            EXPECT_LT(worst, 0.08) << "blocks average to the exact gradient";
        }
        RgbaImage again = blankImage(w, h);
        paintBackground(again, look.lit);
        EXPECT_EQ(again.pixels, image.pixels) << "the same pattern every time, so nothing flickers";
    }
}

TEST(RasterFrame, PaintsAtAnySize)
{
    FramePainter painter;
    for (auto [w, h] : {std::pair{1, 1}, std::pair{0, 10}, std::pair{10, 0}, std::pair{-3, 4}, std::pair{7, 3}, std::pair{1280, 720}}) {
        const RgbaImage& image = painter.paint(w, h, false, std::nullopt);
        EXPECT_EQ(image.width, std::max(w, 0));
        EXPECT_EQ(image.height, std::max(h, 0));
        EXPECT_EQ(image.pixels.size(), static_cast<std::size_t>(std::max(w, 0) * std::max(h, 0)));
    }
    EXPECT_EQ(painter.paint(1, 1, true, std::nullopt).colorAt(0, 0), argb(26, 18, 8));
}

TEST(RasterFrame, DrawsTheRenderedModelOverTheBackgroundOfItsLook)
{
    Mesh box;
    box.box(-1, -1, -1, 1, 1, 1);
    Renderer renderer;
    FramePainter painter;
    RenderSettings settings;
    settings.width = 120;
    settings.height = 80;
    for (bool lit : {false, true}) {
        SCOPED_TRACE(lit ? "lit" : "normal");
        settings.lit = lit;
        const auto batch = renderer.render(previewOf(box), settings);
        ASSERT_TRUE(batch);
        const RgbaImage& frame = painter.paint(120, 80, lit, batch);
        // The front face, head-on: 0.8096 of the model colour, or the brown at j = 0.72.
        EXPECT_EQ(frame.colorAt(60, 40), lit ? argb(40, 34, 28) : argb(192, 186, 175));
        RgbaImage background = blankImage(120, 80);
        paintBackground(background, lit);
        EXPECT_EQ(frame.colorAt(2, 2), background.colorAt(2, 2));
        // Drawing nothing over the same look gives the bare background back.
        EXPECT_EQ(painter.paint(120, 80, lit, std::nullopt).pixels, background.pixels);
    }
}

TEST(RasterFrame, EachFrameIsDrawnAsOnAFreshCanvas)
{
    // The painter restores only where the last frame drew: nothing of an
    // earlier frame's pixels or depths may show through or hide the next.
    Mesh boxes;
    boxes.box(-1, -1, -1, 1, 1, 1);
    boxes.box(1.5, -0.5, -0.5, 2.5, 0.5, 0.5);
    struct View {
        double yaw, pitch, zoom;
        bool lit, drawn;
    };
    const std::vector<View> views = {
        {0.3, 0.2, 1.0, false, true}, {2.0, -0.6, 0.4, false, true}, {2.0, -0.6, 0.4, false, false},
        {-0.8, 1.2, 3.5, false, true}, {-0.8, 1.2, 3.5, true, true},  {0.5, 0.1, 0.3, true, true},
        {0.1, 0.1, 6.0, true, true},
    };
    FramePainter painter;
    Renderer renderer;
    for (std::size_t i = 0; i < views.size(); ++i) {
        SCOPED_TRACE("frame " + std::to_string(i));
        RenderSettings settings;
        settings.width = 96;
        settings.height = 64;
        settings.yaw = views[i].yaw;
        settings.pitch = views[i].pitch;
        settings.zoom = views[i].zoom;
        settings.lit = views[i].lit;
        const auto batch = views[i].drawn ? renderer.render(previewOf(boxes), settings) : std::nullopt;
        const RgbaImage& frame = painter.paint(96, 64, views[i].lit, batch);
        FramePainter fresh;
        EXPECT_EQ(frame.pixels, fresh.paint(96, 64, views[i].lit, batch).pixels);
    }
}

TEST(RasterFrame, WhereNothingOverlapsTheDepthTestChangesNoPixel)
{
    // A convex solid shows each pixel once: drawn with the depth test it must
    // give exactly the painter's picture, shaded corners and all.
    Mesh box;
    box.box(-1, -2, -1.5, 1, 2, 1.5);
    std::vector<float> light(box.light().size());
    for (std::size_t v = 0; v < light.size(); ++v)
        light[v] = static_cast<float>(v % 5) / 4;
    PreviewMesh data = previewOf(box);
    data.light = light;
    for (bool lit : {false, true})
        for (double yaw : {0.4, 2.1, -1.0}) {
            SCOPED_TRACE(std::string(lit ? "lit" : "normal") + ", yaw " + std::to_string(yaw));
            RenderSettings settings;
            settings.width = 120;
            settings.height = 150;
            settings.lit = lit;
            settings.yaw = yaw;
            settings.pitch = 0.5;
            Renderer renderer;
            const auto batch = renderer.render(data, settings);
            ASSERT_TRUE(batch);
            RgbaImage tested = blankImage(120, 150), painted = blankImage(120, 150);
            fillTriangles(tested, *batch);
            fillTriangles(painted, {batch->positions, batch->colors, {}});
            EXPECT_EQ(tested.pixels, painted.pixels);
            EXPECT_NE(tested.pixels, blankImage(120, 150).pixels);
        }
}

// A large plate seen from above with a small box floating over its far part:
// the plate's two big triangles lie nearer on average than the box's faces,
// so drawing farthest first by triangle would paint the plate over the box.
TEST(RasterFrame, NoPixelOfALargePlateShowsOverASmallBoxInFrontOfIt)
{
    Mesh scene;
    scene.box(-50, -50, -1, 50, 50, 0);
    const std::int32_t boxFrom = scene.vertexCount();
    scene.box(-8, 26, 2, 8, 42, 14);
    // In the lit view the box glows at light 1 and the plate is dim brown.
    std::vector<float> light(scene.light().begin(), scene.light().end());
    std::fill(light.begin() + boxFrom, light.end(), 1.0f);
    PreviewMesh all = previewOf(scene);
    all.light = light;
    // The box alone, framed as in the scene.
    PreviewMesh boxOnly = all;
    boxOnly.triangles = scene.triangles().subspan(12 * 3);

    for (double yaw : {0.0, -0.3, 0.4}) {
        SCOPED_TRACE("yaw " + std::to_string(yaw));
        RenderSettings settings;
        settings.width = 200;
        settings.height = 150;
        settings.lit = true;
        settings.yaw = yaw;
        settings.pitch = 0.5;
        Renderer renderer;
        FramePainter painter;
        const RgbaImage box = painter.paint(200, 150, true, renderer.render(boxOnly, settings));
        const RgbaImage background = painter.paint(200, 150, true, std::nullopt);
        const RgbaImage& frame = painter.paint(200, 150, true, renderer.render(all, settings));
        int boxPixels = 0, platePixels = 0, hidden = 0;
        Pixel firstHidden{-1, -1};
        for (int y = 0; y < 150; ++y)
            for (int x = 0; x < 200; ++x) {
                if (box.colorAt(x, y) != background.colorAt(x, y)) {
                    ++boxPixels;
                    if (frame.colorAt(x, y) != box.colorAt(x, y) && hidden++ == 0)
                        firstHidden = {x, y};
                } else if (frame.colorAt(x, y) != background.colorAt(x, y)) {
                    ++platePixels;
                }
            }
        EXPECT_EQ(hidden, 0) << "box pixels drawn over, the first at " << firstHidden.first << ", "
                             << firstHidden.second;
        EXPECT_GT(boxPixels, 100);
        EXPECT_GT(platePixels, 3000);
    }
}

} // namespace
} // namespace vt
