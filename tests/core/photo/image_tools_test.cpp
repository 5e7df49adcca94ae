/*
 * Tests the photo helpers. normCrop turns a JSON value or a rectangle of fractional left, top,
 * right and bottom edges into a usable crop, or into the full frame. Pixels is an RGBA image whose
 * copies share one byte buffer. It is checked for brightness reads per pixel and bilinear over 0
 * to 1 coordinates, for aspect, for cropping with outward-rounded edges, and for a map form with
 * w, h and binary rgba that fromMap validates. The last test reads shared copies from four threads
 * at once.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <thread>

#include "core/photo/image_tools.h"
#include "support/image_fixtures.h"

namespace vt {
namespace {

using test::Rgba;

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// ---------------------------------------------------------------- normCrop

struct CropCase {
    const char* name;
    Json value;
    CropRect expected;
};

TEST(NormCrop, TableOfValues)
{
    // normCrop clamps each edge to 0..1 and returns kFullFrame unless there are exactly four
    // finite numbers, left below right and top below bottom, and a width and height of at least 4
    // %: 0.02 is too narrow, 0.04 is kept.
    const CropCase cases[] = {
        {"kept", Json::array({0.1, 0.2, 0.9, 0.8}), {0.1, 0.2, 0.9, 0.8}},
        {"clampedToFull", Json::array({-0.5, 0, 1.5, 1}), kFullFrame},
        {"clampedPartly", Json::array({-0.5, 0.1, 0.5, 2}), {0, 0.1, 0.5, 1}},
        {"integersAccepted", Json::array({0, 0, 1, 1}), kFullFrame},
        {"twoPercentWide", Json::array({0.5, 0, 0.52, 1}), kFullFrame},
        {"twoPercentHigh", Json::array({0, 0.5, 1, 0.52}), kFullFrame},
        {"exactlyFourPercent", Json::array({0, 0, 0.04, 1}), {0, 0, 0.04, 1}},
        {"swapped", Json::array({0.9, 0, 0.1, 1}), kFullFrame},
        {"threeNumbers", Json::array({0.1, 0.1, 0.9}), kFullFrame},
        {"fiveNumbers", Json::array({0.1, 0.1, 0.9, 0.9, 0.5}), kFullFrame},
        {"text", Json("0.1,0.1,0.9,0.9"), kFullFrame},
        {"null", Json(), kFullFrame},
        {"object", Json{{"left", 0.1}}, kFullFrame},
        {"infinite", Json::array({0.1, 0.1, kInf, 0.9}), kFullFrame},
        {"numberAsText", Json::array({"0.1", 0.1, 0.9, 0.9}), kFullFrame},
        {"boolean", Json::array({false, 0.1, 0.9, 0.9}), kFullFrame},
        {"nestedList", Json::array({Json::array({0.1}), 0.1, 0.9, 0.9}), kFullFrame},
    };
    for (const auto& c : cases)
        EXPECT_EQ(normCrop(c.value), c.expected) << c.name << ": " << c.value.dump();
}

TEST(NormCrop, RectOverloadRejectsNonFinite)
{
    // The rectangle overload keeps the same rules, and NaN or infinity in any edge gives the full
    // frame.
    EXPECT_EQ(normCrop(CropRect{0.1, kNaN, 0.9, 0.9}), kFullFrame);
    EXPECT_EQ(normCrop(CropRect{0.1, 0.1, kInf, 0.9}), kFullFrame);
    EXPECT_EQ(normCrop(CropRect{0.1, 0.2, 0.9, 0.8}), (CropRect{0.1, 0.2, 0.9, 0.8}));
    EXPECT_EQ(normCrop(cropToJson({0.1, 0.2, 0.9, 0.8})), (CropRect{0.1, 0.2, 0.9, 0.8}));
}

// ---------------------------------------------------------------- brightness

TEST(PixelsLum, OnePixelColours)
{
    struct Case {
        const char* name;
        Rgba colour;
        double expected;
    };
    // Green alone gives its weight, 0.587, and grey 200 gives 200/255, so bytes are scaled without
    // sRGB decoding. Alpha composites over white: black at alpha 102 (0.4) reads 1 − 0.4 = 0.6,
    // and alpha 0 reads 1.
    const Case cases[] = {
        {"white", {255, 255, 255, 255}, 1.0},
        {"black", {0, 0, 0, 255}, 0.0},
        {"transparentBlack", {0, 0, 0, 0}, 1.0},
        {"grey200", {200, 200, 200, 255}, 200.0 / 255},
        {"pureGreen", {0, 255, 0, 255}, 0.587},
        {"halfAlphaBlack", {0, 0, 0, 102}, 0.6},
    };
    for (const auto& c : cases) {
        Pixels p = test::plainPixels(1, 1, c.colour);
        EXPECT_NEAR(p.lumAt(0, 0), c.expected, 1e-12) << c.name;
    }
}

TEST(PixelsLum, ClampsCoordinates)
{
    Pixels p = test::drawPixels(3, 2, [](int x, int y) {
        // Each pixel's grey is 40·x + 120·y, so every position has its own value and any clamping
        // shows.
        auto g = static_cast<std::uint8_t>(40 * x + 120 * y);
        return Rgba{g, g, g, 255};
    });
    // Each coordinate clamps separately to the nearest edge pixel.
    EXPECT_EQ(p.lumAt(-5, -5), p.lumAt(0, 0));
    EXPECT_EQ(p.lumAt(99, 99), p.lumAt(2, 1));
    EXPECT_EQ(p.lumAt(1, 99), p.lumAt(1, 1));
}

TEST(PixelsLum, BilinearWithCentresAtHalfPixels)
{
    // Columns 0 and 1 of grey 0 and 255: halfway between the centres is 0.5.
    Pixels p = test::drawPixels(2, 2, [](int x, int) { return x == 0 ? test::kBlack : test::kWhite; });
    // Only u matters here, since both rows are alike; 0.375 lies (0.375 − 0.25) / 0.5 = a quarter
    // of the way from the black centre at 0.25 to the white one at 0.75.
    EXPECT_DOUBLE_EQ(p.lum(0.5, 0.5), 0.5);
    EXPECT_DOUBLE_EQ(p.lum(0.25, 0.25), 0.0);  // centre of pixel (0, 0)
    EXPECT_DOUBLE_EQ(p.lum(0.375, 0.9), 0.25); // a quarter of the way
    EXPECT_DOUBLE_EQ(p.lum(0.0, 0.0), 0.0);    // clamped to the left centre
    EXPECT_DOUBLE_EQ(p.lum(1.0, 1.0), 1.0);
}

TEST(PixelsLum, CornersMatchCornerPixelsExactly)
{
    Pixels p = test::drawPixels(7, 5, [](int x, int y) {
        return Rgba{static_cast<std::uint8_t>(x * 31 + y), static_cast<std::uint8_t>(y * 47), 90,
                    static_cast<std::uint8_t>(200 + x)};
    });
    // Coordinates clamp to the outermost pixel centres, so each corner reads one pixel with no
    // blending and equality is exact.
    EXPECT_EQ(p.lum(0, 0), p.lumAt(0, 0));
    EXPECT_EQ(p.lum(1, 1), p.lumAt(6, 4));
    EXPECT_EQ(p.lum(1, 0), p.lumAt(6, 0));
    EXPECT_EQ(p.lum(0, 1), p.lumAt(0, 4));
}

TEST(PixelsLum, OnePixelImageIsTheSameEverywhere)
{
    Pixels p = test::plainPixels(1, 1, {10, 200, 30, 255});
    double l = p.lumAt(0, 0);
    // With a single pixel, every coordinate, even an infinite or NaN one, must return that pixel's
    // value.
    for (double u : {-1.0, 0.0, 0.3, 0.5, 1.0, 2.0, kInf, -kInf, kNaN})
        for (double v : {0.0, 0.7, 1.0, kNaN})
            EXPECT_EQ(p.lum(u, v), l) << u << "," << v;
}

TEST(PixelsLum, EmptyImageReadsWhite)
{
    Pixels p;
    EXPECT_EQ(p.w(), 0);
    // An empty image reads white, like a transparent pixel, has aspect 1, and crops to itself
    // while sharing its bytes.
    EXPECT_EQ(p.lumAt(0, 0), 1.0);
    EXPECT_EQ(p.lum(0.5, 0.5), 1.0);
    EXPECT_EQ(p.aspect(), 1.0);
    EXPECT_EQ(p.crop({0.2, 0.2, 0.5, 0.5}).bytes(), p.bytes());
}

TEST(PixelsAspect, WidthOverHeight)
{
    EXPECT_DOUBLE_EQ(Pixels(400, 300, Pixels::Bytes(400 * 300 * 4)).aspect(), 4.0 / 3.0);
    // A zero height gives aspect 1 instead of a division by zero.
    EXPECT_EQ(Pixels(5, 0, Pixels::Bytes{}).aspect(), 1.0);
}

// ---------------------------------------------------------------- crop

// A 10 × 10 image whose pixel (x, y) has R = x, G = y, so every crop shows
// where it came from.
Pixels coordinateImage(int w, int h)
{
    // Channels are cast to 8 bits, so red wraps past column 255; the checks below cast the same
    // way.
    return test::drawPixels(w, h, [](int x, int y) {
        return Rgba{static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y), 7, 255};
    });
}

TEST(PixelsCrop, WholeFrameSharesTheBytes)
{
    Pixels p = coordinateImage(10, 10);
    // The full frame, a rectangle that clamps to it, and one 1 % wide that normCrop rejects all
    // leave the image whole and share its bytes.
    for (CropRect r : {kFullFrame, CropRect{-1, -1, 2, 2}, CropRect{0.5, 0.5, 0.51, 0.9}}) {
        Pixels c = p.crop(r);
        EXPECT_EQ(c.bytes(), p.bytes());
        EXPECT_EQ(c.w(), 10);
    }
}

struct PixelCropCase {
    const char* name;
    int w, h;
    CropRect rect;
    int x0, y0, cw, ch;
};

TEST(PixelsCrop, EdgesRoundOutward)
{
    // Left and top round down, right and bottom round up: 0.25·10 = 2.5 gives column 2 and 0.75·10
    // = 7.5 gives 8, so 6 columns; 0.51 to 0.55 of 10 columns spans 5.1 to 5.5 and keeps column 5
    // alone; half of 3 rows is 1.5, which rounds up to 2.
    const PixelCropCase cases[] = {
        {"quarterInset", 10, 10, {0.25, 0.25, 0.75, 0.75}, 2, 2, 6, 6},
        {"exactPixels", 10, 10, {0.2, 0.3, 0.6, 0.9}, 2, 3, 4, 6},
        {"narrowerThanAPixel", 10, 100, {0.51, 0, 0.55, 1}, 5, 0, 1, 100},
        {"rightEdgeColumn", 10, 10, {0.96, 0, 1, 1}, 9, 0, 1, 10},
        {"onePixelImage", 1, 1, {0.5, 0.5, 0.6, 0.6}, 0, 0, 1, 1},
        {"wideStrip", 4000, 3, {0.1, 0.0, 0.2, 0.5}, 400, 0, 400, 2},
    };
    for (const auto& c : cases) {
        Pixels p = coordinateImage(c.w, c.h);
        Pixels q = p.crop(c.rect);
        ASSERT_EQ(q.w(), c.cw) << c.name;
        ASSERT_EQ(q.h(), c.ch) << c.name;
        ASSERT_EQ(q.rgba().size(), 4u * c.cw * c.ch) << c.name;
        // A real crop copies into a new buffer instead of sharing the source's bytes.
        EXPECT_NE(q.bytes(), p.bytes()) << c.name;
        for (int y = 0; y < q.h(); ++y)
            for (int x = 0; x < q.w(); ++x) {
                auto px = q.rgba().subspan(4 * (static_cast<std::size_t>(y) * q.w() + x), 4);
                // Each copied pixel must carry its source coordinates, offset by the crop's
                // origin.
                ASSERT_EQ(px[0], static_cast<std::uint8_t>(c.x0 + x)) << c.name << " at " << x << "," << y;
                ASSERT_EQ(px[1], static_cast<std::uint8_t>(c.y0 + y)) << c.name << " at " << x << "," << y;
            }
    }
}

TEST(PixelsCrop, IgnoresBytesBeyondTheImage)
{
    // A 4×4 image given 77 bytes; the 13 extra stay out of rgba() and out of any crop.
    Pixels::Bytes bytes(4 * 4 * 4 + 13, 9);
    Pixels p(4, 4, std::move(bytes));
    EXPECT_EQ(p.rgba().size(), 64u);
    Pixels q = p.crop({0.5, 0.5, 1, 1});
    EXPECT_EQ(q.w(), 2);
    EXPECT_EQ(q.rgba().size(), 16u);
}

// ---------------------------------------------------------------- map form

TEST(PixelsMap, RoundTrip)
{
    Pixels p = coordinateImage(5, 3);
    Json m = p.toMap();
    ASSERT_TRUE(m.is_object());
    // The map holds exactly three keys, with an integer width and binary pixel bytes.
    EXPECT_EQ(m.size(), 3u);
    EXPECT_TRUE(m["w"].is_number_integer());
    EXPECT_TRUE(m["rgba"].is_binary());
    auto back = Pixels::fromMap(m);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->w(), 5);
    EXPECT_EQ(back->h(), 3);
    EXPECT_TRUE(std::ranges::equal(back->rgba(), p.rgba()));

    auto moved = Pixels::fromMap(std::move(m));
    ASSERT_TRUE(moved);
    EXPECT_TRUE(std::ranges::equal(moved->rgba(), p.rgba()));
}

TEST(PixelsMap, EmptyImageRoundTrips)
{
    auto back = Pixels::fromMap(Pixels().toMap());
    ASSERT_TRUE(back);
    EXPECT_EQ(back->w(), 0);
    EXPECT_EQ(back->h(), 0);
}

TEST(PixelsMap, RejectsWhatIsNotAPhoto)
{
    auto bin = [](std::size_t n) { return Json::binary(Pixels::Bytes(n, 1)); };
    auto map = [](Json w, Json h, Json rgba) {
        Json m = Json::object();
        m["w"] = std::move(w);
        m["h"] = std::move(h);
        m["rgba"] = std::move(rgba);
        return m;
    };
    struct Case {
        const char* name;
        Json value;
    };
    // Accepted maps are objects with integer w and h and binary rgba of at least w·h·4 bytes. Here
    // 2.0, text and booleans are not integers, negative sizes fail even with zero area, and a
    // width beyond int or a w·h that overflows is refused.
    const Case cases[] = {
        {"null", Json()},
        {"list", Json::array({2, 2, bin(16)})},
        {"text", Json("pixels")},
        {"missingRgba", Json{{"w", 2}, {"h", 2}}},
        {"missingW", Json{{"h", 2}, {"rgba", bin(16)}}},
        {"shortBytes", map(2, 2, bin(15))},
        {"realWidth", map(2.0, 2, bin(16))},
        {"realHeight", map(2, 2.0, bin(16))},
        {"textWidth", map("2", 2, bin(16))},
        {"boolWidth", map(true, 1, bin(16))},
        {"negativeWidth", map(-2, -2, bin(16))},
        {"negativeOne", map(-1, 0, bin(0))},
        {"rgbaAsList", map(1, 1, Json::array({1, 2, 3, 4}))},
        {"rgbaAsText", map(1, 1, Json("abcd"))},
        {"hugeWidth", map(std::uint64_t{1} << 40, 1, bin(16))},
        {"overflowingArea", map(std::numeric_limits<int>::max(), std::numeric_limits<int>::max(), bin(16))},
    };
    for (const auto& c : cases)
        EXPECT_FALSE(Pixels::fromMap(c.value)) << c.name;
    // Extra bytes are allowed, and a zero width with no bytes is a valid empty photo.
    EXPECT_TRUE(Pixels::fromMap(map(2, 2, bin(17))));
    EXPECT_TRUE(Pixels::fromMap(map(0, 7, bin(0))));
}

TEST(Pixels, CopiesShareBytesAcrossThreads)
{
    Pixels p = test::discOnWhite(64, 48, 32, 24, 10);
    double expected = 0;
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x)
            expected += p.lumAt(x, y);
    double sums[4] = {};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([copy = p, &sums, t] {
            for (int y = 0; y < 48; ++y)
                for (int x = 0; x < 64; ++x)
                    sums[t] += copy.lumAt(x, y);
        });
    for (auto& t : threads)
        t.join();
    // Every sum adds the same values in the same order, so it must equal the single-threaded sum
    // exactly.
    for (double s : sums)
        EXPECT_EQ(s, expected);
    Pixels copy = p;
    // A copy refers to the same bytes rather than duplicating them.
    EXPECT_EQ(copy.bytes(), p.bytes());
}

} // namespace
} // namespace vt
