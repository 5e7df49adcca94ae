/*
 * Tests the lithophane pipeline from settings to solid. First, settings read from and write to
 * JSON with defaults and clamping, and a Tone maps grey levels. lithoSize and lithoGrid then give
 * the outer size and the cell counts. lithoCellMask, lithoCorners and edgeDistance give the
 * per-corner thickness and light, and buildLitho gives meshes that must be closed solids standing
 * on the bed. The mesh helpers depend on one layout: plate vertices come first in pairs, relief
 * face then smooth face, and base or foot vertices follow with negative light. Corner tests call
 * lithoGrid, then lithoCellMask, then lithoCorners on that grid and mask.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

#include "core/kinds/litho.h"
#include "core/photo/subject_mask.h"
#include "support/image_fixtures.h"
#include "support/solid_check.h"

namespace vt {
namespace {

// Every default is written, and the order of the keys is part of the expected text.
TEST(LithoParams, DefaultsWriteEveryKeyInOrder)
{
    const Json j = LithoParams{}.toJson();
    const Json expected = Json::parse(R"({"shape":"flat","width":120.0,"tMin":0.8,"tMax":3.0,"frame":3.0,
        "brightness":0.0,"contrast":1.0,"invert":false,"curveDeg":120.0,"foot":true,"baseHole":40.0,"toneModel":"linear",
        "colorMode":"grey","colorCell":0.8,"layerHeight":0.1,"colorLayers":5,"dither":false})");
    // Comparing the dumped text rather than the objects also checks how each number is spelled, so
    // 120 and 120.0 differ here.
    EXPECT_EQ(j.dump(), expected.dump());
    // colorLayers is the only numeric key that may be an integer. Every other number must be a
    // float, so the default width appears as 120.0.
    for (const auto& [key, value] : j.items()) {
        if (value.is_number()) {
            if (key == "colorLayers") {
                EXPECT_TRUE(value.is_number_integer()) << key << " counts layers";
            } else {
                EXPECT_TRUE(value.is_number_float()) << key << " must be written as a real";
            }
        }
    }
}

// Wrong types fall back to the defaults and numbers outside a range are clamped. Traced: "wide"
// gives width 120, tMax 99 gives 6, foot 0 keeps true, "round" is flat, invert 1 stays false, tMin
// -3 gives 0.4, baseHole 1e308 gives 120, and null contrast gives 1. frame 7 and curveDeg 180 are
// within range and pass through.
TEST(LithoParams, ReadingIsTolerantAndClamped)
{
    const Json map = Json::parse(R"({"width":"wide","tMax":99,"foot":0,"shape":"round","invert":1,
        "tMin":-3,"frame":7,"curveDeg":180,"baseHole":1e308,"contrast":null})");
    const LithoParams p = LithoParams::fromJson(map);
    EXPECT_EQ(p.width, 120);
    EXPECT_EQ(p.tMax, 6);
    EXPECT_TRUE(p.foot);
    EXPECT_EQ(p.shape, LithoShape::flat);
    EXPECT_FALSE(p.invert);
    EXPECT_EQ(p.tMin, 0.4);
    EXPECT_EQ(p.frame, 7);
    EXPECT_EQ(p.curveDeg, 180);
    EXPECT_EQ(p.baseHole, 120);
    EXPECT_EQ(p.contrast, 1);
}

// Only JSON true and false set a flag, and shape names match only in lower case. The strings
// "true" and "false" and the name "Heart" all leave the defaults.
TEST(LithoParams, FlagsFollowOnlyBooleans)
{
    const LithoParams p = LithoParams::fromJson(Json::parse(R"({"invert":true,"foot":false,"shape":"heart"})"));
    EXPECT_TRUE(p.invert);
    EXPECT_FALSE(p.foot);
    EXPECT_EQ(p.shape, LithoShape::heart);
    const LithoParams q = LithoParams::fromJson(Json::parse(R"({"invert":"true","foot":"false","shape":"Heart"})"));
    EXPECT_FALSE(q.invert);
    EXPECT_TRUE(q.foot);
    EXPECT_EQ(q.shape, LithoShape::flat);
}

// The expected values fit a gain about mid-grey followed by the shift and a clamp to 0…1. For
// strong, 0.25 gives (0.25 − 0.5)·2 + 0.5 + 0.5 = 0.5, and 0.6 gives 1.2, which clamps to 1. With
// a shift of -0.5, 0.4 gives -0.2, which clamps to 0.
TEST(Tone, LevelMapsBrightnessThroughGainAndShift)
{
    const Tone plain{};
    EXPECT_DOUBLE_EQ(plain.level(0.3), 0.3);
    // Inverting gives 1 − 0.3 = 0.7.
    EXPECT_DOUBLE_EQ((Tone{0, 1, true}.level(0.3)), 0.7);
    const Tone strong{0.5, 2, false};
    for (const double grey : {0.5, 0.6, 1.0})
        EXPECT_EQ(strong.level(grey), 1.0) << grey;
    EXPECT_DOUBLE_EQ(strong.level(0.25), 0.5);
    EXPECT_EQ((Tone{-0.5, 2, false}.level(0.4)), 0.0);
    LithoParams p;
    p.brightness = 0.1;
    p.contrast = 0.5;
    p.invert = true;
    // tone() carries brightness, contrast and invert over unchanged from the settings.
    const Tone t = p.tone();
    EXPECT_EQ(t.brightness, 0.1);
    EXPECT_EQ(t.contrast, 0.5);
    EXPECT_TRUE(t.invert);
}

TEST(LithoParams, ToneModelReadByNameAndWrittenLast)
{
    struct Case {
        const char* json;
        ToneModel model;
    };
    // The name is read only when it is an exact lower-case string; a missing key, a different
    // case, a number or a boolean all give linear.
    const Case cases[] = {{R"({})", ToneModel::linear},
                          {R"({"toneModel":"filament"})", ToneModel::filament},
                          {R"({"toneModel":"linear"})", ToneModel::linear},
                          {R"({"toneModel":"Filament"})", ToneModel::linear},
                          {R"({"toneModel":1})", ToneModel::linear},
                          {R"({"toneModel":true})", ToneModel::linear}};
    for (const Case& c : cases)
        EXPECT_EQ(LithoParams::fromJson(Json::parse(c.json)).toneModel, c.model) << c.json;

    // A map stored before the choice existed reads as linear; written again it
    // keeps every byte it had and gains the new key at its end.
    const std::string stored = R"({"shape":"curved","width":150.0,"tMin":0.6,"tMax":3.2,"frame":2.5,)"
                               R"("brightness":0.1,"contrast":1.2,"invert":false,"curveDeg":90.0,"foot":true,"baseHole":40.0})";
    // Matching byte for byte needs the key order and the real-number spelling (150.0, 90.0) to
    // survive reading and writing again.
    const std::string written = LithoParams::fromJson(Json::parse(stored)).toJson().dump();
    // The expected text is the stored map without its closing brace, then toneModel, then the five
    // colour keys at their defaults.
    EXPECT_EQ(written, stored.substr(0, stored.size() - 1) + R"(,"toneModel":"linear")" + std::string(R"(,"colorMode":"grey","colorCell":0.8,"layerHeight":0.1,"colorLayers":5,"dither":false)") + "}");

    LithoParams p;
    p.toneModel = ToneModel::filament;
    EXPECT_EQ(p.toJson()["toneModel"], "filament");
    EXPECT_EQ(LithoParams::fromJson(p.toJson()).toneModel, ToneModel::filament);
}

// Each row reads the colour keys and checks the value each one settles to.
TEST(LithoParams, ColourKeysReadWithDefaultsAndRanges)
{
    struct Case {
        const char* json;
        ColorMode mode;
        double cell, layer;
        int layers;
        bool dither;
    };
    // The third row shows the limits: "colour" is not a mode name, cell 0.1 rises to 0.4, layer
    // height 0.5 falls to 0.2, 0 layers rises to 1, and dither 1 is not a boolean. In the fourth
    // row, 12.6 layers caps at 10. In the last, 3.5 layers rounds to 4.
    const Case cases[] = {
        {R"({})", ColorMode::grey, 0.8, 0.1, 5, false},
        {R"({"colorMode":"color","colorCell":1.2,"layerHeight":0.08,"colorLayers":7,"dither":true})", ColorMode::color,
         1.2, 0.08, 7, true},
        {R"({"colorMode":"colour","colorCell":0.1,"layerHeight":0.5,"colorLayers":0,"dither":1})", ColorMode::grey, 0.4,
         0.2, 1, false},
        {R"({"colorMode":"Color","colorCell":"1","layerHeight":null,"colorLayers":12.6,"dither":"true"})",
         ColorMode::grey, 0.8, 0.1, 10, false},
        {R"({"colorLayers":3.5})", ColorMode::grey, 0.8, 0.1, 4, false},
    };
    for (const Case& c : cases) {
        const LithoParams p = LithoParams::fromJson(Json::parse(c.json));
        EXPECT_EQ(p.colorMode, c.mode) << c.json;
        EXPECT_EQ(p.colorCell, c.cell) << c.json;
        EXPECT_EQ(p.layerHeight, c.layer) << c.json;
        EXPECT_EQ(p.colorLayers, c.layers) << c.json;
        EXPECT_EQ(p.dither, c.dither) << c.json;
    }
    // Colour applies to the shapes printed lying flat only.
    for (const LithoShape shape : {LithoShape::flat, LithoShape::curved, LithoShape::cylinder, LithoShape::heart}) {
        LithoParams p;
        p.shape = shape;
        p.colorMode = ColorMode::color;
        // colour() is true only in colour mode and only for the flat and heart shapes.
        EXPECT_EQ(p.colour(), shape == LithoShape::flat || shape == LithoShape::heart) << lithoShapeName(shape);
    }
}

// Default flat plate on a 1.5 aspect photo: 120 wide, 120 / 1.5 = 80 high plus a 3 mm foot = 83.
// Its depth is tMax 3 plus a bar reaching 8 mm in front and behind = 19.
TEST(LithoSize, OuterSizePerShape)
{
    LithoParams p;
    auto size = lithoSize(p, 1.5);
    EXPECT_DOUBLE_EQ(size[0], 120);
    EXPECT_DOUBLE_EQ(size[1], 19);
    EXPECT_DOUBLE_EQ(size[2], 83);
    // Without the foot the depth is just tMax and the height just the picture.
    p.foot = false;
    size = lithoSize(p, 1.5);
    EXPECT_DOUBLE_EQ(size[1], 3);
    EXPECT_DOUBLE_EQ(size[2], 80);

    // A 180° curve is half a tube whose arc is the 120 mm width, so r = 120 / π ≈ 38.2. The width
    // is the diameter and the depth is r plus tMax.
    p.shape = LithoShape::curved;
    p.curveDeg = 180;
    size = lithoSize(p, 1.5);
    EXPECT_NEAR(size[0], 76.39, 0.01); // a half tube of radius 38.2
    EXPECT_NEAR(size[1], 120 / std::numbers::pi + 3, 1e-9);

    // A 200 mm wide cylinder on a 2:1 photo is 100 high. The base ring adds 3 mm all round and
    // lifts it 3 mm, so it is 200 / π + 6 across and 103 tall.
    p.shape = LithoShape::cylinder;
    p.width = 200;
    size = lithoSize(p, 2);
    EXPECT_NEAR(size[0], 200 / std::numbers::pi + 6, 1e-9);
    EXPECT_EQ(size[0], size[1]);
    EXPECT_DOUBLE_EQ(size[2], 103);
    // With no base hole there is no ring, so the size is the bare tube.
    p.baseHole = 0;
    size = lithoSize(p, 2);
    EXPECT_NEAR(size[0], 200 / std::numbers::pi, 1e-9);
    EXPECT_DOUBLE_EQ(size[2], 100);
    // A colour plate lies flat, with no foot: the picture's height along Y.
    p = LithoParams{};
    // Layer Z is tMax 3 plus the 5 × 0.1 mm colour layers, taken three times by default. Passing 1
    // as the third argument takes them once, giving 3.5.
    p.colorMode = ColorMode::color;
    size = lithoSize(p, 1.5);
    EXPECT_DOUBLE_EQ(size[0], 120);
    EXPECT_DOUBLE_EQ(size[1], 80);
    EXPECT_DOUBLE_EQ(size[2], 3 + 3 * 5 * 0.1);
    EXPECT_DOUBLE_EQ(lithoSize(p, 1.5, 1)[2], 3 + 5 * 0.1);
}

// Zero, negative, NaN and infinite aspects all give a square picture, 120 high.
TEST(LithoSize, UnusableAspectCountsAsSquare)
{
    LithoParams p;
    p.foot = false;
    for (const double aspect : {0.0, -2.0, std::numeric_limits<double>::quiet_NaN(),
                                std::numeric_limits<double>::infinity()})
        EXPECT_DOUBLE_EQ(lithoSize(p, aspect)[2], 120) << aspect;
}

// An opaque photo whose pixel (x, y) has the grey value grey(x, y).
template <typename GreyFn>
Pixels greyPhoto(int w, int h, GreyFn&& grey)
{
    // Four bytes per pixel, row by row, with alpha 255; the callers here pass greys within 0…255.
    Pixels::Bytes bytes(static_cast<std::size_t>(4 * w * h));
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const auto g = static_cast<std::uint8_t>(grey(x, y));
            std::uint8_t* px = &bytes[static_cast<std::size_t>(4 * (x + w * y))];
            px[0] = px[1] = px[2] = g;
            px[3] = 255;
        }
    }
    return Pixels(w, h, std::move(bytes));
}

Pixels plainPhoto(int w, int h, int grey)
{
    // Every pixel gets the same grey.
    return greyPhoto(w, h, [grey](int, int) { return grey; });
}

// A dark disc on a light diagonal ramp: every tone from black to white, sharp edges and smooth areas.
Pixels photoLike()
{
    // Inside the disc of radius 18 the greys run 20…59. Outside, the ramp's largest x + 2y is 95 +
    // 2·63 = 221, so it spans 90 at the origin up to exactly 255 at the far corner.
    return greyPhoto(96, 64, [](int x, int y) {
        const double dx = x - 40, dy = y - 30;
        if (dx * dx + dy * dy < 18 * 18)
            return 20 + (x * 7 + y * 3) % 40;
        return 90 + (x + 2 * y) * 165 / (95 + 126);
    });
}

// The cell size the build jobs pass for a lithophane with the given budget.
double jobCell(const LithoParams& p, const Pixels& pixels, double budget)
{
    // The cell is the side of a square such that the plate area divided by the cell area equals
    // the budget, never under 0.3 mm. A 300 × 200 photo gives 120 × 80 = 9600 mm²: a budget of
    // 320000 gives √0.03 ≈ 0.17, raised to 0.3, and 20000 gives √0.48 ≈ 0.693. An aspect that is
    // not positive, as from an empty photo, counts as 1.
    const double a = pixels.aspect() > 0 ? pixels.aspect() : 1.0;
    return std::max(std::sqrt(p.width * (p.width / a) / budget), 0.3);
}

// Number of plate vertices: the sheet's pairs come first, base vertices after them.
std::size_t plateVertices(const Mesh& mesh)
{
    // Only the trailing run of negative light values is counted off, so a negative value inside
    // the plate would not shorten the count.
    const auto light = mesh.light();
    std::size_t n = light.size();
    while (n > 0 && light[n - 1] < 0)
        --n;
    return n;
}

// Distance between the two faces at each plate corner (vertices come in pairs A then B).
std::vector<double> plateThickness(const Mesh& mesh)
{
    // Only X and Y enter the distance, so each pair's two vertices are expected at the same
    // height, facing each other across the plate.
    const auto pos = mesh.positions();
    std::vector<double> t;
    // k steps by two over the pairs; a lone last vertex is left out.
    for (std::size_t k = 0; k + 1 < plateVertices(mesh); k += 2)
        t.push_back(std::hypot(pos[3 * k] - pos[3 * k + 3], pos[3 * k + 1] - pos[3 * k + 4]));
    return t;
}

// With the 0.3 mm cell, 120 / 0.3 = 400 columns and 80 / 0.3 ≈ 266.7 gives 267 rows. The preview
// cell of about 0.693 gives 173.2 → 173 and 115.5 → 115. A 50 mm cell would give 2.4 × 1.6 cells,
// yet the grid keeps 8 columns and 4 rows.
TEST(LithoGrid, PhotoProportionsAndCellCounts)
{
    const LithoParams p;
    const Pixels photo = plainPhoto(300, 200, 128);
    const LithoGrid g = lithoGrid(p, photo.aspect(), jobCell(p, photo, 320000));
    EXPECT_DOUBLE_EQ(g.height, 80);
    EXPECT_EQ(g.columns, 400);
    EXPECT_EQ(g.rows, 267);
    const LithoGrid coarse = lithoGrid(p, 1.5, 50);
    EXPECT_EQ(coarse.columns, 8);
    EXPECT_EQ(coarse.rows, 4);
    const LithoGrid preview = lithoGrid(p, 1.5, jobCell(p, photo, 20000));
    EXPECT_EQ(preview.columns, 173);
    EXPECT_EQ(preview.rows, 115);
}

TEST(BuildLitho, ExportPlateHasOneVertexPairPerCorner)
{
    LithoParams p;
    p.foot = false;
    const Mesh mesh = buildLitho(p, plainPhoto(300, 200, 128), 0.3);
    // 401 × 268 corners with two vertices each.
    EXPECT_EQ(mesh.vertexCount(), 2 * 401 * 268);
    // Two faces of two triangles per cell. The rim has 2 · (400 + 267) edge segments, and each is
    // closed by a quad of two triangles.
    EXPECT_EQ(mesh.triangleCount(), 4 * 400 * 267 + 2 * 2 * (400 + 267));
    EXPECT_TRUE(test::standsOnBed(mesh));
    const Bounds b = mesh.bounds();
    EXPECT_NEAR(b[3] - b[0], 120, 1e-4);
    // Bounds hold the minimum X, Y, Z then the maximum X, Y, Z.
    EXPECT_NEAR(b[5] - b[2], 80, 1e-4); // without a foot the plate's lower edge is the lowest point
}

// One uniform photo at a time. Every plate pair must have the listed thickness and every plate
// vertex the listed light.
TEST(BuildLitho, PlainPhotosGiveUniformThicknessAndLight)
{
    struct Case {
        const char* name;
        int grey;
        bool invert;
        double tMin, tMax;
        double thickness, light;
    };
    // In the crossed rows tMin 2.0 lies above tMax 1.5. Black takes tMax 1.5 and white 1.3, so the
    // thin limit ends 0.2 mm under the thick one.
    const Case cases[] = {
        {"white", 255, false, 0.8, 3, 0.8, 1},   {"black", 0, false, 0.8, 3, 3, 0},
        {"white inverted", 255, true, 0.8, 3, 3, 0}, {"black inverted", 0, true, 0.8, 3, 0.8, 1},
        {"crossed limits, white", 255, false, 2.0, 1.5, 1.3, 1}, {"crossed limits, black", 0, false, 2.0, 1.5, 1.5, 0},
    };
    // White and black are the plate's limits under either mapping and for any filament.
    for (const auto shape : {LithoShape::flat, LithoShape::curved, LithoShape::cylinder, LithoShape::heart}) {
        for (const Case& c : cases) {
            for (const auto model : {ToneModel::linear, ToneModel::filament}) {
                LithoParams p;
                p.shape = shape;
                // No frame, so every plate corner shows the photo.
                p.frame = 0;
                p.invert = c.invert;
                p.tMin = c.tMin;
                p.tMax = c.tMax;
                p.toneModel = model;
                // The filament runs use their own per-millimetre transmission of 0.3. White and
                // black must still land on the limits.
                const double perMm = model == ToneModel::linear ? kDefaultLightPerMm : 0.3;
                const Mesh mesh = buildLitho(p, plainPhoto(30, 20, c.grey), 2, perMm);
                const std::string name = std::string(lithoShapeName(shape)) + ", " + c.name + ", " +
                                         std::string(kToneModelNames[static_cast<std::size_t>(model)]);
                ASSERT_TRUE(test::isClosedSolid(mesh)) << name;
                const auto t = plateThickness(mesh);
                ASSERT_FALSE(t.empty()) << name;
                const auto [lo, hi] = std::minmax_element(t.begin(), t.end());
                EXPECT_NEAR(*lo, c.thickness, 1e-4) << name;
                EXPECT_NEAR(*hi, c.thickness, 1e-4) << name;
                // The light values are compared exactly as floats, so white must give 1 and black
                // 0 without rounding.
                const auto light = mesh.light().first(plateVertices(mesh));
                EXPECT_EQ(std::count(light.begin(), light.end(), static_cast<float>(c.light)),
                          static_cast<std::ptrdiff_t>(light.size()))
                    << name;
            }
        }
    }
}

TEST(LithoCorners, FrameIsSolidAndTheWholePhotoShowsInside)
{
    // The photo is 100 × 66 pixels, since 100 / 1.5 truncates to an int. Its greys climb 20…218
    // from left to right.
    LithoParams p; // flat, frame 3 on a 120 × 80 plate
    // A horizontal ramp over 100 pixels: the picture's first and last corner
    // columns must read the photo's first and last pixel column.
    const Pixels ramp = greyPhoto(100, 100 / 1.5, [](int x, int) { return 20 + 2 * x; });
    const LithoGrid g = lithoGrid(p, ramp.aspect(), 0.3);
    const LithoCorners c = lithoCorners(p, ramp, g, lithoCellMask(p, g));
    // A flat plate has one corner more than cells in each direction.
    ASSERT_EQ(c.perRow, g.columns + 1);
    ASSERT_EQ(c.thickness.size(), static_cast<std::size_t>(c.perRow * (g.rows + 1)));
    const double cellU = g.width / g.columns, cellV = g.height / g.rows;
    const int v = g.rows / 2;
    int firstPicture = -1, lastPicture = -1;
    for (int u = 0; u <= g.columns; ++u) {
        const std::size_t k = static_cast<std::size_t>(u + c.perRow * v);
        const double x = u * cellU;
        // Corners within 3 mm of the left or right edge form the frame: full tMax thickness and no
        // light.
        if (x < 3 - 1e-9 || x > 117 + 1e-9) {
            EXPECT_EQ(c.thickness[k], 3.0f) << "x = " << x;
            EXPECT_EQ(c.light[k], 0.0f) << "x = " << x;
        } else {
            lastPicture = u;
            if (firstPicture < 0)
                firstPicture = u;
        }
    }
    ASSERT_GE(firstPicture, 0);
    // Even thickness steps: white at 0.8 mm, black at 3 mm.
    const auto thicknessOf = [](double lum) { return (1 - lum) * 2.2 + 0.8; };
    // The first and last picture columns must sample pixel columns 0 and 99, so the frame does not
    // crop the photo.
    EXPECT_NEAR(c.thickness[static_cast<std::size_t>(firstPicture + c.perRow * v)], thicknessOf(ramp.lumAt(0, 0)), 1e-5);
    EXPECT_NEAR(c.thickness[static_cast<std::size_t>(lastPicture + c.perRow * v)], thicknessOf(ramp.lumAt(99, 0)), 1e-5);
    // Down the middle column, only rows within 3 mm of the top or bottom are dark.
    for (int row = 0; row <= g.rows; ++row) {
        const double y = row * cellV;
        const bool frame = y < 3 - 1e-9 || y > g.height - 3 + 1e-9;
        EXPECT_EQ(c.light[static_cast<std::size_t>(g.columns / 2 + c.perRow * row)] == 0.0f, frame) << "row " << row;
    }
}

// The corner at the middle of a frameless 0.8 … 3 mm plate of one colour.
LithoCorners middleOf(ToneModel model, const Pixels& photo, double perMm, LithoParams p = {})
{
    // Frame 0 and a 10 mm cell give a small grid: 12 × 8 cells for a 1.5 aspect photo.
    p.frame = 0;
    p.toneModel = model;
    const LithoGrid g = lithoGrid(p, photo.aspect(), 10);
    return lithoCorners(p, photo, g, lithoCellMask(p, g), perMm);
}
std::size_t middleCorner(const LithoCorners& c)
{
    // Dividing the corner count by perRow gives the number of corner rows, and the index picks the
    // middle column of the middle row.
    const std::size_t rows = c.thickness.size() / static_cast<std::size_t>(c.perRow);
    return static_cast<std::size_t>(c.perRow / 2) + static_cast<std::size_t>(c.perRow) * (rows / 2);
}

// Mid-grey checked under both mappings at three filament transmissions.
TEST(LithoCorners, MidGreyThicknessAndLightForBothMappings)
{
    struct Case {
        const char* name;
        ToneModel model;
        double perMm;
        double thickness, light;
    };
    // Grey 128: 0.502 encoded, 0.2159 in linear light. The linear mapping keeps
    // its thickness whatever the filament; its light follows T1^(t - t0). The
    // filament mapping lets the linear light of the tone itself through.
    const Case cases[] = {
        {"linear at 20 %", ToneModel::linear, 0.2, 1.895686274509804, 0.14671651174880795},
        {"linear at 50 %", ToneModel::linear, 0.5, 1.895686274509804, 0.31989760958817826},
        {"linear at 80 %", ToneModel::linear, 0.8, 1.895686274509804, 0.4408839440650827},
        {"filament at 20 %", ToneModel::filament, 0.2, 1.6903688900223548, 0.21586050011389926},
        {"filament at 50 %", ToneModel::filament, 0.5, 2.1713896158130845, 0.21586050011389926},
        {"filament at 80 %", ToneModel::filament, 0.8, 2.425345557325189, 0.21586050011389926},
    };
    const Pixels grey = plainPhoto(30, 20, 128);
    for (const Case& c : cases) {
        const LithoCorners corners = middleOf(c.model, grey, c.perMm);
        const std::size_t k = middleCorner(corners);
        EXPECT_NEAR(corners.thickness[k], c.thickness, 1e-6) << c.name;
        EXPECT_NEAR(corners.light[k], c.light, 1e-6) << c.name;
    }
}

// Colours are turned into linear-light luminance, and the filament thickness is solved for that
// light.
TEST(LithoCorners, FilamentMappingReadsColourInLinearLightAndTonesItEncoded)
{
    struct Case {
        const char* name;
        Pixels photo;
        LithoParams params;
        double light; // the tone in linear light, which the filament mapping lets through
    };
    LithoParams negative;
    negative.invert = true;
    LithoParams brighter;
    brighter.brightness = 0.2;
    // Pure green and pure red give their luminance weights, 0.7152 and 0.2126. The
    // half-transparent black expects 1 − 128 / 255, with no decoding applied to it.
    const Case cases[] = {
        {"green", test::plainPixels(4, 4, {0, 255, 0, 255}), {}, 0.7152},
        {"red", test::plainPixels(4, 4, {255, 0, 0, 255}), {}, 0.2126},
        {"black at half alpha", test::plainPixels(4, 4, {0, 0, 0, 128}), {}, 1 - 128 / 255.0},
        // Brightness, contrast and invert act on the encoded tone, then it is decoded.
        {"grey 128, negative", plainPhoto(4, 4, 128), negative, srgbToLinear(1 - 128 / 255.0)},
        {"grey 128, brighter", plainPhoto(4, 4, 128), brighter, srgbToLinear(128 / 255.0 + 0.2)},
    };
    for (const Case& c : cases) {
        const LithoCorners corners = middleOf(ToneModel::filament, c.photo, 0.5, c.params);
        const std::size_t k = middleCorner(corners);
        EXPECT_NEAR(corners.light[k], c.light, 1e-6) << c.name;
        // The thickness must be exactly filamentThickness for that light between 0.8 and 3 mm at
        // 0.5 per mm.
        EXPECT_NEAR(corners.thickness[k], filamentThickness(c.light, 0.8, 3, 0.5), 1e-6) << c.name;
    }
}

TEST(LithoCorners, FrameLightIsZeroAndLinearThicknessIgnoresTheFilament)
{
    LithoParams p; // frame 3
    const Pixels photo = photoLike();
    const LithoGrid g = lithoGrid(p, photo.aspect(), 1);
    const CellMask mask = lithoCellMask(p, g);
    // Same photo, grid and mask, seen through a dim and a clear filament.
    const LithoCorners dim = lithoCorners(p, photo, g, mask, 0.25);
    const LithoCorners clear = lithoCorners(p, photo, g, mask, 0.85);
    EXPECT_EQ(dim.thickness, clear.thickness) << "even steps are the same plate for every filament";
    // Leaving the transmission out gives the same even-step plate.
    EXPECT_EQ(dim.thickness, lithoCorners(p, photo, g, mask).thickness);
    for (std::size_t k = 0; k < dim.light.size(); ++k) {
        // Only frame corners reach exactly 3 mm here, since no photo grey is 0: the darkest is 20.
        if (dim.thickness[k] == 3.0f) {
            ASSERT_EQ(dim.light[k], 0.0f) << k;
            ASSERT_EQ(clear.light[k], 0.0f) << k;
        } else {
            // A clearer filament shows mid-tones brighter: the same plate lets more light through.
            ASSERT_LE(dim.light[k], clear.light[k]) << k;
        }
    }
}

// A cylinder wraps round, so its frame runs only along the top and bottom edges.
TEST(LithoCorners, CylinderFrameOnlyAtTopAndBottom)
{
    LithoParams p;
    p.shape = LithoShape::cylinder;
    const Pixels white = plainPhoto(40, 20, 255);
    const LithoGrid g = lithoGrid(p, white.aspect(), 0.5);
    const LithoCorners c = lithoCorners(p, white, g, lithoCellMask(p, g));
    // The last column meets the first at the seam, so there is one corner per column and none
    // repeated.
    ASSERT_EQ(c.perRow, g.columns);
    for (int row = 0; row <= g.rows; ++row) {
        const bool frame = row * g.height / g.rows < 3 - 1e-9 || row * g.height / g.rows > g.height - 3 + 1e-9;
        // With a white photo, a corner is 0 inside the frame bands and 1 everywhere else.
        for (int u = 0; u < c.perRow; ++u)
            ASSERT_EQ(c.light[static_cast<std::size_t>(u + c.perRow * row)], frame ? 0.0f : 1.0f)
                << "corner " << u << ", " << row;
    }
}

TEST(LithoHeart, MaskCutsTheCornersAndTheTopCentre)
{
    LithoParams p;
    p.shape = LithoShape::heart;
    // An aspect of 1 and a 1 mm cell give a 120 × 120 mask, with one byte per cell, row by row.
    const LithoGrid g = lithoGrid(p, 1.0, 1.0);
    const CellMask mask = lithoCellMask(p, g);
    auto cell = [&](int j, int i) { return mask[static_cast<std::size_t>(j + g.columns * i)]; };
    EXPECT_EQ(cell(g.columns / 2, 0), 0);           // x ≈ 0, y ≈ 1.375: the notch between the lobes
    EXPECT_EQ(cell(g.columns / 2, g.rows / 2), 1);  // the centre
    EXPECT_EQ(cell(0, 0), 0);
    EXPECT_EQ(cell(g.columns - 1, g.rows - 1), 0);
    EXPECT_EQ(cell(g.columns / 4, g.rows / 4), 1);  // a lobe
    p.shape = LithoShape::flat;
    const CellMask full = lithoCellMask(p, g);
    // A flat plate keeps every cell.
    EXPECT_EQ(std::count(full.begin(), full.end(), 1), g.columns * g.rows);
}

TEST(LithoHeart, FrameFollowsTheOutline)
{
    LithoParams p;
    p.shape = LithoShape::heart;
    p.frame = 3;
    const Pixels white = plainPhoto(50, 50, 255);
    // 120 / 0.5 = 240 cells each way, so the 3 mm frame is 6 cells deep measured from the heart's
    // outline.
    const LithoGrid g = lithoGrid(p, 1.0, 0.5); // 240 × 240 cells; 3 mm is 6 rows
    const CellMask mask = lithoCellMask(p, g);
    const LithoCorners c = lithoCorners(p, white, g, mask);
    // Distance in cells from each solid cell to the outline, capped at 255.
    const Mask distance = edgeDistance(mask, g.columns, g.rows, 255);
    // A corner touches up to four cells: the ones at u − 1 or u and v − 1 or v.
    auto depth = [&](int u, int v) { // smallest edge distance of the solid cells around a corner
        int d = 255;
        for (int i = v - 1; i <= v; ++i)
            for (int j = u - 1; j <= u; ++j)
                if (i >= 0 && j >= 0 && i < g.rows && j < g.columns && mask[static_cast<std::size_t>(j + g.columns * i)])
                    d = std::min<int>(d, distance[static_cast<std::size_t>(j + g.columns * i)]);
        return d;
    };
    int frame = 0, picture = 0;
    for (int v = 0; v <= g.rows; ++v) {
        for (int u = 0; u <= g.columns; ++u) {
            const int d = depth(u, v);
            if (d == 255)
                continue; // no solid cell around: not part of the plate
            const float light = c.light[static_cast<std::size_t>(u + c.perRow * v)];
            // Depth 7 is neither checked nor counted, since the edge of the frame may fall either
            // way there.
            if (d <= 6) {
                ASSERT_EQ(light, 0.0f) << "corner " << u << ", " << v;
                ++frame;
            } else if (d >= 8) {
                ASSERT_EQ(light, 1.0f) << "corner " << u << ", " << v;
                ++picture;
            }
        }
    }
    // Both counts must be large, so neither band is checked on a handful of corners alone.
    EXPECT_GT(frame, 1000);
    EXPECT_GT(picture, 10000);
}

TEST(BuildLitho, CylinderBaseRingHoleIsLimitedByTheTube)
{
    LithoParams p;
    p.shape = LithoShape::cylinder;
    // The tube's radius is 200 / 2π ≈ 31.8 mm. A 120 mm hole would be wider than the tube itself.
    p.width = 200;
    p.baseHole = 120;
    const Pixels photo = plainPhoto(60, 40, 128);
    const Mesh mesh = buildLitho(p, photo, 1);
    EXPECT_TRUE(test::isClosedSolid(mesh));
    EXPECT_TRUE(test::standsOnBed(mesh, 0.05));
    const double tube = 200 / (2 * std::numbers::pi);
    const auto pos = mesh.positions();
    // Ring vertices follow the plate's pairs.
    const std::size_t ring = plateVertices(mesh);
    EXPECT_EQ(mesh.light().size() - ring, 4u * 133); // round(200 / 1.5) segments
    double inner = 1e9, outer = 0;
    for (std::size_t k = ring; k < mesh.light().size(); ++k) {
        // Radius measured from the Z axis, around which the tube stands.
        const double r = std::hypot(pos[3 * k], pos[3 * k + 1]);
        inner = std::min(inner, r);
        outer = std::max(outer, r);
    }
    // Here the hole is limited to 2 mm inside the tube's inner face, about 26.8 mm.
    EXPECT_NEAR(inner, tube - 3 - 2, 0.05); // about 26.8 mm instead of 60
    EXPECT_NEAR(outer, tube + 3, 0.05);
    // The tube stands 3 mm up, on the ring it overlaps by 0.6 mm.
    float lowestTube = 1e9f;
    for (std::size_t k = 0; k < ring; ++k)
        lowestTube = std::min(lowestTube, pos[3 * k + 2]);
    EXPECT_NEAR(lowestTube, 3, 1e-4);

    // A 4 mm hole is a diameter and gives an inner radius of 2.
    p.baseHole = 4; // a small hole is kept
    const Mesh small = buildLitho(p, photo, 1);
    inner = 1e9;
    const auto spos = small.positions();
    for (std::size_t k = plateVertices(small); k < small.light().size(); ++k)
        inner = std::min(inner, std::hypot(double(spos[3 * k]), double(spos[3 * k + 1])));
    EXPECT_NEAR(inner, 2, 0.05);

    // With no hole there is no ring at all, and the tube stands directly on the bed, 200 / 1.5 ≈
    // 133.3 mm tall.
    p.baseHole = 0;
    const Mesh open = buildLitho(p, photo, 1);
    EXPECT_EQ(plateVertices(open), open.light().size());
    EXPECT_NEAR(open.bounds()[5], 200 / 1.5, 1e-3);
}

TEST(BuildLitho, CylinderOutsideIsSmoothAndPictureFacesFront)
{
    LithoParams p;
    p.shape = LithoShape::cylinder;
    p.baseHole = 0;
    p.frame = 0;
    // Left half black, right half white: seen from the front (-Y) the dark half is on the left (-X).
    const Pixels photo = greyPhoto(40, 40, [](int x, int) { return x < 20 ? 0 : 255; });
    const Mesh mesh = buildLitho(p, photo, 1);
    const auto pos = mesh.positions();
    const auto light = mesh.light();
    const double tube = 120 / (2 * std::numbers::pi);
    // Odd vertices are each pair's smooth face and must lie on the tube radius.
    for (std::size_t k = 1; k < light.size(); k += 2)
        ASSERT_NEAR(std::hypot(pos[3 * k], pos[3 * k + 1]), tube, 1e-3) << "smooth vertex " << k;
    double frontLeft = 0, frontRight = 0;
    // Only relief vertices on the front of the tube vote: +1 if bright, -1 if dark, on each side
    // of X = 0.
    for (std::size_t k = 0; k < light.size(); k += 2) {
        const double x = pos[3 * k], y = pos[3 * k + 1];
        if (y < -tube * 0.8)
            (x < 0 ? frontLeft : frontRight) += light[k] > 0.5 ? 1 : -1;
    }
    EXPECT_LT(frontLeft, 0);
    EXPECT_GT(frontRight, 0);
}

TEST(BuildLitho, FlatPhotoReadsRightWayRoundFromTheSmoothSide)
{
    LithoParams p;
    p.frame = 0;
    // A 40 × 40 photo gives a 120 × 120 plate standing on its lower edge.
    p.foot = false;
    // Dark top-left quarter only.
    const Pixels photo = greyPhoto(40, 40, [](int x, int y) { return x < 20 && y < 20 ? 0 : 255; });
    const Mesh mesh = buildLitho(p, photo, 1);
    const auto pos = mesh.positions();
    const auto light = mesh.light();
    double smoothY = 0;
    // Odd vertices are the smooth face; their Y values are averaged over the pairs.
    for (std::size_t k = 1; k < light.size(); k += 2)
        smoothY += pos[3 * k + 1];
    smoothY /= double(light.size() / 2);
    double reliefY = 0;
    for (std::size_t k = 0; k < light.size(); k += 2)
        reliefY += pos[3 * k + 1];
    EXPECT_GT(reliefY / double(light.size() / 2), smoothY); // the relief lies behind the smooth face
    for (std::size_t k = 0; k < light.size(); k += 2) {
        // The dark quarter should lie at X < 0 and Z > 60. Keeping 5 mm clear of those borders
        // skips the corners whose samples straddle the two tones.
        const bool dark = pos[3 * k] < -5 && pos[3 * k + 2] > 65;
        const bool bright = pos[3 * k] > 5 || pos[3 * k + 2] < 55;
        if (dark) {
            ASSERT_LT(light[k], 0.1f);
        }
        if (bright) {
            ASSERT_GT(light[k], 0.9f);
        }
    }
}

TEST(BuildLitho, CurvedHalfTube)
{
    LithoParams p;
    p.shape = LithoShape::curved;
    p.curveDeg = 180;
    p.foot = false;
    const Pixels photo = plainPhoto(30, 20, 0);
    // Black gives tMax thickness everywhere, the case that reaches furthest from the axis.
    const Mesh mesh = buildLitho(p, photo, 0.5);
    EXPECT_TRUE(test::isClosedSolid(mesh));
    const auto size = lithoSize(p, photo.aspect());
    const Bounds b = mesh.bounds();
    const double radius = 120 / std::numbers::pi;
    // The radius comes from the 120 mm arc spread over half a turn.
    EXPECT_NEAR(radius, 38.2, 0.05);
    EXPECT_NEAR(b[3] - b[0], size[0], 1e-3);
    EXPECT_NEAR(size[0], 2 * radius, 1e-9);
    // At a half turn the plate's ends lie along X, so its depth is the radius
    // alone; the displayed depth adds tMax, which only the shallow middle has.
    EXPECT_NEAR(b[4] - b[1], radius, 1e-3);
    // The height must match lithoSize's displayed height.
    EXPECT_NEAR(b[5] - b[2], size[2], 1e-3);
}

TEST(BuildLitho, FootBarMatchesTheDisplayedSize)
{
    // Flat and curved plates carry the same bar, and its size must agree with lithoSize.
    for (const auto shape : {LithoShape::flat, LithoShape::curved}) {
        SCOPED_TRACE(lithoShapeName(shape));
        LithoParams p;
        p.shape = shape;
        const Pixels photo = plainPhoto(30, 20, 0);
        const Mesh mesh = buildLitho(p, photo, 0.5);
        const auto size = lithoSize(p, photo.aspect());
        const Bounds b = mesh.bounds();
        const auto name = lithoShapeName(shape);
        EXPECT_NEAR(b[3] - b[0], size[0], 1e-3) << name;
        // The bar reaches 8 mm beyond the plate in front and behind.
        const double depth = shape == LithoShape::flat ? 3 : 120 / (2 * std::numbers::pi / 3) * 0.5 + 1.5;
        EXPECT_NEAR(b[4] - b[1], depth + 16, 1e-3) << name;
        EXPECT_NEAR(b[5] - b[2], size[2], 1e-3) << name;
        // The bar's eight corners come last and carry no light value.
        const auto light = mesh.light();
        // Eight trailing vertices, counted off by their negative light.
        EXPECT_EQ(light.size() - plateVertices(mesh), 8u) << name;
    }
    LithoParams heart;
    heart.shape = LithoShape::heart;
    const Mesh mesh = buildLitho(heart, plainPhoto(20, 20, 0), 0.5);
    const Bounds b = mesh.bounds();
    const auto pos = mesh.positions();
    // The heart's bar vertices are read directly, since its height is not given by lithoSize here.
    float barTop = 0;
    for (std::size_t k = plateVertices(mesh); k < mesh.light().size(); ++k)
        barTop = std::max(barTop, pos[3 * k + 2]);
    // That is 3 + 16.8 = 19.8 mm.
    EXPECT_NEAR(barTop, 3 + 0.14 * 120, 1e-3); // rises to 14 % of the height to hold the point
    // The mesh's lowest point must be exactly on the bed.
    EXPECT_NEAR(b[2], 0, 1e-6);
}

struct LithoCase {
    std::string name;
    LithoShape shape;
    double frame;
    bool foot;
    // Also selects the test photo: photoLike for 2, plain white or black otherwise.
    int photo; // 0 white, 1 black, 2 photo-like
};

std::vector<LithoCase> lithoCases()
{
    std::vector<LithoCase> cases;
    const char* photos[] = {"white", "black", "photo"};
    // Each shape index is cast to LithoShape, so the enum's order must match kLithoShapeNames.
    // Every combination gets a unique name such as "<shape>_frame3_nofoot_photo".
    for (std::size_t s = 0; s < kLithoShapeNames.size(); ++s)
        for (const double frame : {0.0, 3.0})
            for (const bool foot : {true, false})
                for (int photo = 0; photo < 3; ++photo)
                    cases.push_back({std::string(kLithoShapeNames[s]) + "_frame" + std::to_string(int(frame)) +
                                         (foot ? "_foot_" : "_nofoot_") + photos[photo],
                                     static_cast<LithoShape>(s), frame, foot, photo});
    return cases;
}

class LithoSolid : public ::testing::TestWithParam<LithoCase> {};

TEST_P(LithoSolid, IsClosedAndStandsOnTheBed)
{
    const LithoCase& c = GetParam();
    LithoParams p;
    p.shape = c.shape;
    p.frame = c.frame;
    p.foot = c.foot;
    const Pixels photo = c.photo == 2 ? photoLike() : plainPhoto(96, 64, c.photo == 0 ? 255 : 0);
    // The preview cell from a budget of 20000, as the jobs pass it.
    const Mesh mesh = buildLitho(p, photo, jobCell(p, photo, 20000));
    EXPECT_TRUE(test::isClosedSolid(mesh));
    EXPECT_TRUE(test::standsOnBed(mesh, 0.01));
    const auto light = mesh.light();
    const auto lit = plateVertices(mesh);
    // Every plate vertex's light must lie within 0…1.
    EXPECT_TRUE(std::all_of(light.begin(), light.begin() + static_cast<std::ptrdiff_t>(lit),
                            [](float l) { return l >= 0 && l <= 1; }));
}

INSTANTIATE_TEST_SUITE_P(Shapes, LithoSolid, ::testing::ValuesIn(lithoCases()),
                         [](const auto& info) { return info.param.name; });

TEST(BuildLitho, OddPhotosStillBuild)
{
    struct Case {
        const char* name;
        Pixels photo;
    };
    std::vector<Case> cases;
    // An empty Pixels has no usable aspect, so jobCell counts it as square.
    cases.push_back({"empty photo", Pixels()});
    cases.push_back({"one pixel", plainPhoto(1, 1, 90)});
    cases.push_back({"grey 2 x 2", plainPhoto(2, 2, 200)});
    cases.push_back({"1000 x 1 strip", plainPhoto(1000, 1, 90)});
    cases.push_back({"1 x 1000 strip", plainPhoto(1, 1000, 90)});
    for (Case& c : cases) {
        for (const auto shape : {LithoShape::flat, LithoShape::curved, LithoShape::cylinder, LithoShape::heart}) {
            LithoParams p;
            p.shape = shape;
            // A 10 mm frame takes most or all of the narrow strips.
            p.frame = 10;
            const double cell = jobCell(p, c.photo, 20000);
            const Mesh mesh = buildLitho(p, c.photo, cell);
            const std::string name = std::string(c.name) + ", " + std::string(lithoShapeName(shape));
            EXPECT_TRUE(test::isClosedSolid(mesh)) << name;
            EXPECT_TRUE(test::standsOnBed(mesh, 0.01)) << name;
            const auto light = mesh.light();
            // Every light value, base vertices included, must be a number.
            EXPECT_TRUE(std::none_of(light.begin(), light.end(), [](float l) { return std::isnan(l); })) << name;
        }
    }
}

TEST(LithoCorners, FrameTallerThanAWideStripIsAllFrame)
{
    // A 100 × 10 photo on a 120 mm plate is 12 mm high, which two 6 mm frame bands fill entirely.
    LithoParams p; // 120 mm wide, 12 mm high: a 6 mm frame top and bottom leaves no picture
    p.frame = 6;
    const Pixels strip = plainPhoto(100, 10, 255);
    const LithoGrid g = lithoGrid(p, strip.aspect(), 0.3);
    const LithoCorners c = lithoCorners(p, strip, g, lithoCellMask(p, g));
    // No corner lets light through and every corner is full tMax thickness.
    EXPECT_TRUE(std::all_of(c.light.begin(), c.light.end(), [](float l) { return l == 0.0f; }));
    EXPECT_TRUE(std::all_of(c.thickness.begin(), c.thickness.end(), [](float t) { return t == 3.0f; }));
}

} // namespace
} // namespace vt
