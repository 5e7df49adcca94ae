/*
 * Tests the colour lithophane: colourPlate turns a photo into a grid of cells, and each cell holds
 * a stack of layer intervals, one per filament, while colourMeshes turns that plate into one mesh
 * per filament. The plate tests walk every cell's intervals to check how they stack, sample the
 * light at chosen cells to see colours land where the photo has them, and check the frame. The
 * mesh tests compare each filament's volume and bounds with its columns, and probe sample points
 * to show no two filaments share volume. Every test builds from the same quarters() picture, the
 * 0.5 fine step and the default filaments.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/kinds/colour_litho.h"
#include "support/image_fixtures.h"
#include "support/solid_check.h"

namespace vt {
namespace {

// Four colour quarters: red top left, green top right, blue bottom left and a
// white-to-black ramp bottom right, so cells differ in colour and brightness.
Pixels quarters()
{
    // A 60 by 40 picture whose top half splits at x = 30 and whose bottom half splits at the same
    // column.
    return test::drawPixels(60, 40, [](int x, int y) -> test::Rgba {
        if (y < 20)
            return x < 30 ? test::Rgba{220, 30, 30, 255} : test::Rgba{30, 200, 60, 255};
        if (x < 30)
            return {40, 60, 210, 255};
        // The grey falls by 8 per pixel, from 255 at x = 30 to 255 - 29·8 = 23 at x = 59, so it
        // stays within a byte.
        const auto grey = static_cast<std::uint8_t>(255 - (x - 30) * 8);
        return {grey, grey, grey, 255};
    });
}

// Width 60 matches the picture's 60 pixels, and ColourMeshes expects a flat plate 60 wide. Frame 3
// and no dithering are the defaults; the other fields keep LithoParams' own defaults.
LithoParams colourParams(LithoShape shape, double frame = 3, bool dither = false)
{
    LithoParams p;
    p.shape = shape;
    p.colorMode = ColorMode::color;
    p.width = 60;
    p.frame = frame;
    p.dither = dither;
    return p;
}

struct Shape {
    const char* name;
    LithoParams params;
};

// Flat and heart outlines, each with and without a frame; only the frameless flat case is
// dithered.
const Shape kShapes[] = {
    {"flat", colourParams(LithoShape::flat)},
    {"flat without frame, dithered", colourParams(LithoShape::flat, 0, true)},
    {"heart", colourParams(LithoShape::heart)},
    {"heart without frame", colourParams(LithoShape::heart, 0)},
};

TEST(ColourPlate, ColumnsFillThePlateFromTheBedWithNoIslandBelowAColourCell)
{
    for (const Shape& s : kShapes) {
        const ColourPlate plate = colourPlate(s.params, quarters(), 0.5, defaultFilaments());
        // Three colour filaments, then the white relief at index 3, which the loops below read as
        // the last stack entry.
        ASSERT_EQ(plate.stack.size(), 4u) << s.name;
        EXPECT_EQ(plate.stack.back(), 0) << s.name << ": the white relief on top";
        EXPECT_EQ(plate.block, 2) << s.name << ": 0.8 mm colour cells of 0.4 mm fine cells";
        bool anyColour = false;
        for (int v = 0; v < plate.rows; ++v)
            for (int u = 0; u < plate.columns; ++u) {
                // The mask marks cells inside the outline, and the interval checks below run for
                // both kinds of cell.
                const bool solid = plate.mask[plate.cell(u, v)];
                // The stack is contiguous from the bed: every layer below the top is printed.
                int top = 0;
                // Each interval must start where the previous one ended, so after the loop top is
                // the cell's total height in layers.
                for (std::size_t k = 0; k < plate.stack.size(); ++k) {
                    const auto [lo, hi] = plate.interval(u, v, k);
                    ASSERT_EQ(lo, top) << s.name << " cell " << u << "," << v;
                    top = hi;
                }
                // Outside the outline every interval is empty, so the total height stays 0.
                if (!solid) {
                    ASSERT_EQ(top, 0) << s.name << ": outside the outline";
                    continue;
                }
                // The white layer count must stay between the model's whiteMin and whiteMax for
                // every cell inside the outline.
                const int white = plate.layersAt(u, v, 3);
                ASSERT_GE(white, plate.model.whiteMin) << s.name;
                ASSERT_LE(white, plate.model.whiteMax) << s.name;
                for (std::size_t k = 0; k < 3; ++k)
                    anyColour = anyColour || plate.layersAt(u, v, k) > 0;
            }
        EXPECT_TRUE(anyColour) << s.name;

        // Along every row and column, each colour filament's run of cells at
        // any layer is at least a colour cell long.
        for (std::size_t k = 0; k < 3; ++k) {
            // Only layer levels 0 to 15 are scanned for runs.
            for (int level = 0; level < 16; ++level) {
                auto has = [&](int u, int v) {
                    const auto [lo, hi] = plate.interval(u, v, k);
                    return level >= lo && level < hi;
                };
                for (int pass = 0; pass < 2; ++pass) {
                    const int lines = pass == 0 ? plate.rows : plate.columns;
                    const int length = pass == 0 ? plate.columns : plate.rows;
                    for (int line = 0; line < lines; ++line) {
                        int run = 0;
                        // The loop goes one step past the end, where on is false, so a run that
                        // touches the line's end is still checked.
                        for (int i = 0; i <= length; ++i) {
                            const bool on = i < length && (pass == 0 ? has(i, line) : has(line, i));
                            if (on) {
                                ++run;
                            } else {
                                // With block 2 a single isolated cell of a filament fails here; a
                                // run of 0 means the filament is absent at this level.
                                ASSERT_TRUE(run == 0 || run >= plate.block)
                                    << s.name << ": filament " << k << " level " << level << " line " << line;
                                run = 0;
                            }
                        }
                    }
                }
            }
        }
    }
}

TEST(ColourPlate, ColoursLandWhereThePhotoHasThem)
{
    // Frame 0, so the fractions below map the grid straight onto the picture.
    const LithoParams p = colourParams(LithoShape::flat, 0);
    const ColourPlate plate = colourPlate(p, quarters(), 0.5, defaultFilaments());
    struct Case {
        const char* name;
        double fu, fv;
        int strongest; // channel the light leans to
    };
    // fu and fv are fractions of the columns and rows; (0.2, 0.2) falls in the red quarter, and
    // strongest indexes the red, green and blue channels of the light.
    const Case cases[] = {{"red, top left", 0.2, 0.2, 0}, {"green, top right", 0.8, 0.2, 1}, {"blue, bottom left", 0.2, 0.8, 2}};
    for (const Case& c : cases) {
        const Rgb light = plate.light(static_cast<int>(c.fu * plate.columns), static_cast<int>(c.fv * plate.rows));
        for (std::size_t ch = 0; ch < 3; ++ch) {
            if (static_cast<int>(ch) != c.strongest) {
                // The leading channel must be more than twice each of the other two.
                EXPECT_GT(light[static_cast<std::size_t>(c.strongest)], 2 * light[ch]) << c.name;
            }
        }
    }
    // The ramp: brighter to the left, by the white relief alone when grey.
    const int v = plate.rows * 3 / 4;
    // Integer division picks about 55% and 95% across; at those points the ramp is near x = 33
    // (grey 231) and x = 57 (grey 39), so the left sample must be over 1.5 times as bright.
    EXPECT_GT(luminance(plate.light(plate.columns * 55 / 100, v)), 1.5 * luminance(plate.light(plate.columns * 95 / 100, v)));
}

TEST(ColourPlate, FrameIsWhiteAtTheFullThickness)
{
    const LithoParams p = colourParams(LithoShape::flat, 3);
    const ColourPlate plate = colourPlate(p, quarters(), 0.5, defaultFilaments());
    // One corner, the middle of the right edge and a cell near the left end of the bottom row, all
    // inside a 3-wide frame.
    for (const auto& [u, v] : {std::pair{0, 0}, std::pair{plate.columns - 1, plate.rows / 2}, std::pair{3, plate.rows - 1}}) {
        EXPECT_EQ(plate.layersAt(u, v, 3), plate.model.whiteMax) << u << "," << v;
        for (std::size_t k = 0; k < 3; ++k)
            EXPECT_EQ(plate.layersAt(u, v, k), 0) << u << "," << v;
    }
}

TEST(ColourMeshes, ClosedSolidsPerFilamentThatTogetherAreThePlate)
{
    for (const Shape& s : kShapes) {
        const ColourPlate plate = colourPlate(s.params, quarters(), 0.5, defaultFilaments());
        const std::vector<FilamentMesh> pieces = colourMeshes(plate);
        // One mesh per stack entry, in stack order, so piece k pairs with plate interval k.
        ASSERT_EQ(pieces.size(), 4u) << s.name;
        // The footprint of one cell; times the layers and the layer height, it gives a column's
        // volume.
        const double cellArea = plate.width / plate.columns * plate.height / plate.rows;
        double whole = 0;
        // Bounds holds min x, y, z at indices 0 to 2 and max x, y, z at 3 to 5; it starts inverted
        // so the first mesh sets it.
        Bounds all{1e9f, 1e9f, 1e9f, -1e9f, -1e9f, -1e9f};
        for (std::size_t k = 0; k < pieces.size(); ++k) {
            const FilamentMesh& piece = pieces[k];
            // stack[k] indexes the filament list, so each piece takes the name of its filament.
            EXPECT_EQ(piece.name, defaultFilaments()[static_cast<std::size_t>(plate.stack[k])].name) << s.name;
            ASSERT_TRUE(test::isClosedSolid(piece.mesh, test::EdgeRule::balanced)) << s.name << " " << piece.name;
            // Its volume is exactly its columns': no face missing or doubled
            // where it touches another filament.
            double columns = 0;
            for (int v = 0; v < plate.rows; ++v)
                for (int u = 0; u < plate.columns; ++u)
                    columns += plate.layersAt(u, v, k) * plate.model.layerHeight * cellArea;
            // The relative tolerance covers large volumes, and the 1e-3 floor lets a filament with
            // no layers match a volume of 0.
            EXPECT_NEAR(test::signedVolume(piece.mesh), columns, 1e-6 * columns + 1e-3) << s.name << " " << piece.name;
            whole += columns;
            const Bounds b = piece.mesh.bounds();
            for (int i = 0; i < 3; ++i) {
                all[i] = std::min(all[i], b[i]);
                all[i + 3] = std::max(all[i + 3], b[i + 3]);
            }
        }
        EXPECT_GT(whole, 0) << s.name;
        // Together: the plate lying on the bed, centred, as wide and high as the picture.
        EXPECT_NEAR(all[2], 0, 1e-5) << s.name;
        // The lowest and highest x sum to 0 only when the plate is centred in x.
        EXPECT_NEAR(all[0] + all[3], 0, 1e-3) << s.name;
        // Only flat plates are checked for full size, because the heart's outline leaves the
        // picture's corners empty.
        if (s.params.shape == LithoShape::flat) {
            EXPECT_NEAR(all[3] - all[0], 60, 1e-3) << s.name;
            EXPECT_NEAR(all[4] - all[1], 40, 1e-3) << s.name;
        }
    }
}

TEST(ColourMeshes, SolidsSampledAtPointsNeverOverlap)
{
    // Each sample point lies in at most one filament by ray parity: the
    // solids share faces but no volume.
    const ColourPlate plate = colourPlate(colourParams(LithoShape::heart), quarters(), 0.5, defaultFilaments());
    const std::vector<FilamentMesh> pieces = colourMeshes(plate);
    // Projects each triangle onto the xy plane and finds the point's barycentric weights in it; a
    // zero d means an edge-on wall, which an upward ray cannot cross.
    auto inside = [](const Mesh& mesh, double x, double y, double z) {
        // Upward ray parity over the triangles; sample points avoid lattice planes.
        int crossings = 0;
        const auto p = mesh.positions();
        const auto t = mesh.triangles();
        for (std::size_t i = 0; i < t.size(); i += 3) {
            const float* a = &p[3 * static_cast<std::size_t>(t[i])];
            const float* b = &p[3 * static_cast<std::size_t>(t[i + 1])];
            const float* c = &p[3 * static_cast<std::size_t>(t[i + 2])];
            const double d = (b[0] - a[0]) * (c[1] - a[1]) - (b[1] - a[1]) * (c[0] - a[0]);
            if (d == 0)
                continue;
            const double l1 = ((b[0] - x) * (c[1] - y) - (b[1] - y) * (c[0] - x)) / d;
            const double l2 = ((c[0] - x) * (a[1] - y) - (c[1] - y) * (a[0] - x)) / d;
            const double l3 = 1 - l1 - l2;
            if (l1 < 0 || l2 < 0 || l3 < 0)
                continue;
            // Interpolates the triangle's height at (x, y) and counts it when it lies above the
            // point, so an odd count means inside.
            if (l1 * a[2] + l2 * b[2] + l3 * c[2] > z)
                ++crossings;
        }
        return crossings % 2 == 1;
    };
    const double dx = plate.width / plate.columns, dy = plate.height / plate.rows, dz = plate.model.layerHeight;
    int filled = 0;
    // Strides of 11 rows and 13 columns keep the sample sparse but spread over the plate.
    for (int v = 1; v < plate.rows; v += 11)
        for (int u = 1; u < plate.columns; u += 13) {
            // The 0.37 and 0.41 offsets keep points off cell edges, and the half-layer offset
            // below keeps them off layer planes, so no ray meets a shared edge.
            const double x = -plate.width / 2 + (u + 0.37) * dx, y = -plate.height / 2 + (v + 0.41) * dy;
            int top = 0;
            // Only the last interval's upper end is kept; since the intervals are contiguous, that
            // is the cell's full height.
            for (std::size_t k = 0; k < pieces.size(); ++k)
                top = plate.interval(u, v, k).second;
            // Steps of 3 reach up to top + 1, so levels just above the column are sampled too and
            // must lie in no filament.
            for (int level = 0; level < top + 2; level += 3) {
                int holders = 0;
                for (const FilamentMesh& piece : pieces)
                    holders += inside(piece.mesh, x, y, (level + 0.5) * dz) ? 1 : 0;
                ASSERT_EQ(holders, level < top ? 1 : 0) << u << "," << v << " level " << level;
                filled += holders;
            }
        }
    // Guards against the sampling missing the plate entirely and passing with nothing filled.
    EXPECT_GT(filled, 50);
}

} // namespace
} // namespace vt
