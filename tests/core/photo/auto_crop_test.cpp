#include <gtest/gtest.h>

#include "core/photo/auto_crop.h"
#include "support/image_fixtures.h"

namespace vt {
namespace {

using test::Rgba;

void expectRect(const CropRect& got, const CropRect& want, const char* name, double tol = 1e-12)
{
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(got[i], want[i], tol) << name << " edge " << i << ": got [" << got[0] << ", " << got[1]
                                          << ", " << got[2] << ", " << got[3] << "]";
}

TEST(AutoCropGrid, AtMost320CellsNeverScaledUp)
{
    struct Case {
        const char* name;
        int w, h, gw, gh;
    };
    const Case cases[] = {
        {"landscape4000", 4000, 3000, 320, 240},
        {"portrait3000", 3000, 4000, 240, 320},
        {"smallKeepsScale1", 200, 100, 200, 100},
        {"exactly320", 320, 17, 320, 17},
        {"wideStripAtLeast8", 4000, 8, 320, 8},
        {"tallStripAtLeast8", 3, 5000, 8, 320},
        {"tiny", 8, 8, 8, 8},
        {"empty", 0, 0, 8, 8},
    };
    for (const auto& c : cases) {
        CropGrid g = autoCropGrid(c.w, c.h);
        EXPECT_EQ(g.w, c.gw) << c.name;
        EXPECT_EQ(g.h, c.gh) << c.name;
        EXPECT_GT(g.scale, 0) << c.name;
        EXPECT_LE(g.scale, 1) << c.name;
    }
}

TEST(AutoCrop, TinyPhotosAreNeverCropped)
{
    const Pixels photos[] = {Pixels(), test::plainPixels(1, 1, test::kWhite), test::plainPixels(7, 100, test::kWhite),
                             test::plainPixels(100, 7, test::kWhite), test::discOnWhite(7, 7, 3, 3, 2)};
    for (const auto& p : photos)
        for (bool subject : {false, true})
            EXPECT_EQ(autoCrop(p, subject), kFullFrame) << p.w() << "x" << p.h() << " subject " << subject;
}

struct BorderCase {
    const char* name;
    Pixels photo;
    CropRect expected;
};

TEST(AutoCrop, BorderMode)
{
    auto letterbox = [](int w, int h, int bar, Rgba barColour) {
        return test::drawPixels(w, h, [=](int x, int) {
            return x < bar || x >= w - bar ? barColour : Rgba{120, 100, 90, 255};
        });
    };
    auto greyFrame = test::drawPixels(200, 100, [](int x, int y) {
        bool frame = x < 10 || y < 10 || x >= 190 || y >= 90;
        return frame ? Rgba{128, 128, 128, 255} : Rgba{40, 80, 200, 255};
    });
    const BorderCase cases[] = {
        // 300 rows on a 240-row grid: rows 0-23 stand for the white top band.
        {"scanWithWhiteMargins", test::scannedPhoto(400, 300, 0.1), {0, 0.1, 1, 0.9}},
        {"scanAtScale1", test::scannedPhoto(200, 100, 0.1), {0, 0.1, 1, 0.9}},
        {"blackBarsLeftRight", letterbox(200, 100, 20, test::kBlack), {0.1, 0, 0.9, 1}},
        {"nearBlackBarsWithNoise", letterbox(200, 100, 20, Rgba{12, 8, 10, 255}), {0.1, 0, 0.9, 1}},
        {"midGreyFrameKept", greyFrame, kFullFrame},
        {"plainPicture", test::plainPixels(200, 100, Rgba{120, 100, 90, 255}), kFullFrame},
        // Trimming stops 8 cells short: a strip narrower than 4 % is the whole photo.
        {"uniformWhiteLarge", test::plainPixels(4000, 3000, test::kWhite), kFullFrame},
        {"uniformWhiteSmall", test::plainPixels(150, 100, test::kWhite), {142.0 / 150, 92.0 / 100, 1, 1}},
        {"transparentReadsWhite", test::transparentPixels(150, 100), {142.0 / 150, 92.0 / 100, 1, 1}},
        {"uniformBlackSmall", test::plainPixels(150, 100, test::kBlack), {142.0 / 150, 92.0 / 100, 1, 1}},
    };
    for (const auto& c : cases)
        expectRect(autoCrop(c.photo, false), c.expected, c.name);
}

TEST(AutoCrop, BorderModeTrimsTopBeforeBottom)
{
    // White everywhere but a dark row near the bottom: the top moves down to
    // it, and the bottom then stops 8 rows below the new top.
    Pixels photo = test::drawPixels(100, 100, [](int, int y) { return y == 80 ? test::kBlack : test::kWhite; });
    CropRect r = autoCrop(photo, false);
    EXPECT_DOUBLE_EQ(r[1], 0.80);
    EXPECT_DOUBLE_EQ(r[3], 0.89);
    // Every column holds the dark cell, so no column is flat.
    EXPECT_EQ(r[0], 0.0);
    EXPECT_EQ(r[2], 1.0);
}

TEST(AutoCrop, SubjectModeFramesTheSubjectWithAMargin)
{
    // A dark block 100 cells wide and high at (100, 100) on a 320-cell grid:
    // the margin is 100 · 0.04 + 1 = 5 cells on each side.
    Pixels block = test::drawPixels(320, 320, [](int x, int y) {
        return x >= 100 && x < 200 && y >= 100 && y < 200 ? test::kDark : test::kWhite;
    });
    expectRect(autoCrop(block, true), {95.0 / 320, 95.0 / 320, 205.0 / 320, 205.0 / 320}, "block");
    // The same at 4000 px: the grid is 320 cells and the result the same
    // fractions, since rectangles do not depend on the photo's size.
    Pixels bigBlock = test::drawPixels(1280, 1280, [](int x, int y) {
        return x >= 400 && x < 800 && y >= 400 && y < 800 ? test::kDark : test::kWhite;
    });
    expectRect(autoCrop(bigBlock, true), {95.0 / 320, 95.0 / 320, 205.0 / 320, 205.0 / 320}, "bigBlock");
    // A margin that runs past the edge is cut by the clamp: the block from
    // 2 to 62 gets 3.4 cells.
    Pixels corner = test::drawPixels(100, 100, [](int x, int y) {
        return x >= 2 && x < 62 && y >= 2 && y < 62 ? test::kDark : test::kWhite;
    });
    expectRect(autoCrop(corner, true), {0, 0, 0.654, 0.654}, "nearCorner");
}

TEST(AutoCrop, SubjectModeWithoutSubjectIsTheWholePhoto)
{
    const BorderCase cases[] = {
        // All background: the mask is all ones and its box plus margins the frame.
        {"plainWhite", test::plainPixels(300, 200, test::kWhite), kFullFrame},
        {"transparent", test::transparentPixels(300, 200), kFullFrame},
        // A one-pixel speck survives the fill but not the smoothing: no cell is set.
        {"speck", test::drawPixels(100, 100, [](int x, int y) { return x == 50 && y == 50 ? test::kBlack : test::kWhite; }),
         kFullFrame},
    };
    for (const auto& c : cases)
        EXPECT_EQ(autoCrop(c.photo, true), c.expected) << c.name;
}

TEST(AutoCrop, ExtremeAspectRatiosStayValid)
{
    const Pixels photos[] = {test::discOnWhite(4000, 8, 2000, 4, 3), test::discOnWhite(8, 4000, 4, 2000, 3),
                             test::scannedPhoto(5000, 9, 0.2), test::plainPixels(321, 8, test::kBlack)};
    for (const auto& p : photos)
        for (bool subject : {false, true}) {
            CropRect r = autoCrop(p, subject);
            EXPECT_EQ(normCrop(r), r) << p.w() << "x" << p.h() << " subject " << subject;
        }
}

} // namespace
} // namespace vt
