// The colour card and the fit of filaments from its photo: the card's
// patches hold the layers they promise, its numbers are holes that can be
// counted, its solids are closed and fill it, and photos of it drawn by the
// stack model through an uneven lamp, blur and noise give back the filaments
// they were drawn with.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/kinds/colour_calibration.h"
#include "core/kinds/colour_card.h"
#include "core/photo/tone_model.h"
#include "support/card_photo.h"
#include "support/solid_check.h"

namespace vt {
namespace {

using test::Camera;
using test::photograph;

// Filaments unlike the defaults, so a fit that only echoed them would fail.
std::vector<Filament> measuredFilaments()
{
    // Each entry has a name, an RGB colour and three per-channel values. Ivory, the second entry,
    // gives the "white second" card case.
    return {{"Cyan", {0x00, 0x9F, 0xDF}, {0.05, 0.52, 0.81}},
            {"Ivory", {0xF8, 0xF0, 0xE0}, {0.62, 0.58, 0.50}},
            {"Magenta", {0xD8, 0x1B, 0x7E}, {0.47, 0.04, 0.41}},
            {"Yellow", {0xF6, 0xD3, 0x00}, {0.90, 0.71, 0.08}}};
}

// Three filaments, but only Red and Blue are colours; White is the third.
std::vector<Filament> twoColours()
{
    return {{"White", {0xF4, 0xF4, 0xF0}, {0.44, 0.47, 0.45}},
            {"Red", {0xC0, 0x10, 0x10}, {0.88, 0.03, 0.06}},
            {"Blue", {0x10, 0x20, 0xC0}, {0.07, 0.16, 0.93}}};
}

// Counts the 4-connected groups of holes (cells off the card) whose cells all
// lie in the rectangle [u0, u1) × [v0, v1) of cells.
int holesIn(const ColourPlate& plate, int u0, int v0, int u1, int v1)
{
    // Marks cells as they are pushed, so no cell is queued twice.
    std::vector<std::uint8_t> seen(plate.mask.size(), 0);
    int groups = 0;
    for (int v = v0; v < v1; ++v)
        for (int u = u0; u < u1; ++u) {
            // A true mask cell is card; only false cells count as holes.
            if (plate.mask[plate.cell(u, v)] || seen[plate.cell(u, v)])
                continue;
            ++groups;
            // An explicit stack replaces recursion, so a large hole cannot overflow the call
            // stack.
            std::vector<std::pair<int, int>> todo{{u, v}};
            seen[plate.cell(u, v)] = 1;
            while (!todo.empty()) {
                const auto [a, b] = todo.back();
                todo.pop_back();
                const std::pair<int, int> next[] = {{a + 1, b}, {a - 1, b}, {a, b + 1}, {a, b - 1}};
                // Neighbours outside the rectangle are not followed, so only the part of a hole
                // inside the rectangle is grouped.
                for (const auto& [x, y] : next)
                    if (x >= u0 && x < u1 && y >= v0 && y < v1 && !plate.mask[plate.cell(x, y)] &&
                        !seen[plate.cell(x, y)]) {
                        seen[plate.cell(x, y)] = 1;
                        todo.push_back({x, y});
                    }
            }
        }
    return groups;
}

// floor instead of truncation keeps negative positions in the right cell. A patch's far edge maps
// to the first cell past it, so loops up to cellOf(x1) stay inside the patch.
int cellOf(double mm) { return static_cast<int>(std::floor(mm / kColourCardCell)); }

TEST(ColourCard, PatchesHoldTheirLayersAndEveryRowAndColumnIsNumberedByHoles)
{
    struct Case {
        const char* name;
        std::vector<Filament> filaments;
        int steps;
    };
    const Case cases[] = {
        {"defaults, five steps", defaultFilaments(), 5},
        {"white second, eight steps", measuredFilaments(), 8},
        {"two colours, one step", twoColours(), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ColourCard card = colourCard(c.filaments, c.steps);
        const ColourPlate& plate = card.plate;
        // One row per colour plus a last row of the relief filament.
        const int rows = static_cast<int>(card.colours.size()) + 1;
        // Each row has steps + 2 patches: the first and last columns are references.
        ASSERT_EQ(card.patches.size(), static_cast<std::size_t>(rows * (c.steps + 2)));
        EXPECT_EQ(plate.model.filaments[static_cast<std::size_t>(card.relief)].name,
                  c.filaments[static_cast<std::size_t>(reliefFilament(c.filaments))].name);

        for (std::size_t i = 0; i < card.patches.size(); ++i) {
            const ColourCardPatch& p = card.patches[i];
            const int row = static_cast<int>(i) / (c.steps + 2), column = static_cast<int>(i) % (c.steps + 2);
            const bool whiteRow = row == rows - 1;
            EXPECT_EQ(p.reference, column == 0 || column == c.steps + 1) << "patch " << i;
            EXPECT_EQ(p.filament, whiteRow ? card.relief : card.colours[static_cast<std::size_t>(row)]);
            // In colour rows, patch n holds n colour layers; reference and white-row patches hold
            // none.
            EXPECT_EQ(p.colourLayers, whiteRow || p.reference ? 0 : column);
            // White-row patches add kColourCardWhiteStep layers per column above the base.
            EXPECT_EQ(p.whiteLayers, kColourCardBaseLayers + (whiteRow && !p.reference ? column * kColourCardWhiteStep : 0));
            // Every cell of the patch holds exactly its layers.
            for (int v = cellOf(p.y0); v < cellOf(p.y1); ++v)
                for (int u = cellOf(p.x0); u < cellOf(p.x1); ++u) {
                    int colour = 0;
                    // The last stack slot is checked on its own below, so this loop stops short of
                    // it.
                    for (std::size_t k = 0; k + 1 < plate.stack.size(); ++k) {
                        const int layers = plate.layersAt(u, v, k);
                        if (layers > 0) {
                            // Any colour layers in a cell must come from the patch's own filament.
                            EXPECT_EQ(plate.stack[k], p.filament);
                            colour += layers;
                        }
                    }
                    ASSERT_EQ(colour, p.colourLayers) << "patch " << i << " cell " << u << ", " << v;
                    ASSERT_EQ(plate.layersAt(u, v, plate.stack.size() - 1), p.whiteLayers);
                }
            // The holes left of the row and above the column say their numbers.
            const int band = cellOf(card.patches.front().x0) - 1;
            if (column == 0) {
                // Row r is labelled with r + 1 holes.
                EXPECT_EQ(holesIn(plate, 0, cellOf(p.y0), band, cellOf(p.y1)), row + 1) << "row " << row;
            }
            if (row == 0) {
                EXPECT_EQ(holesIn(plate, cellOf(p.x0), 0, cellOf(p.x1), band), p.reference ? 0 : column)
                    << "column " << column;
            }
        }
        // Row labels total 1 + … + rows, and column labels total 1 + … + steps; with 5 steps that
        // second sum is 15.
        EXPECT_EQ(holesIn(plate, 0, 0, plate.columns, plate.rows),
                  rows * (rows + 1) / 2 + c.steps * (c.steps + 1) / 2)
            << "no hole elsewhere";
    }
}

TEST(ColourCard, SolidsAreClosedAndTogetherHoldEveryLayerOfTheCard)
{
    const ColourCard card = colourCard(defaultFilaments(), kColourCardSteps);
    const std::vector<FilamentMesh> pieces = buildColourCard(defaultFilaments(), kColourCardSteps);
    ASSERT_EQ(pieces.size(), 4u);
    EXPECT_EQ(pieces.back().name, "White") << "the white prints last, above the colours";
    // One cell one layer high, so a piece's volume is its layer count times this.
    const double cellVolume = kColourCardCell * kColourCardCell * kColourCardLayer;
    for (std::size_t k = 0; k < pieces.size(); ++k) {
        SCOPED_TRACE(pieces[k].name);
        // Each piece must form a closed solid under the balanced edge rule.
        EXPECT_TRUE(test::isClosedSolid(pieces[k].mesh, test::EdgeRule::balanced));
        double layers = 0;
        for (int v = 0; v < card.plate.rows; ++v)
            for (int u = 0; u < card.plate.columns; ++u)
                layers += card.plate.layersAt(u, v, k);
        // The tolerance is 0.1 % of the expected volume.
        EXPECT_NEAR(test::signedVolume(pieces[k].mesh), layers * cellVolume, 1e-3 * layers * cellVolume);
    }
    // The white piece must span the whole card.
    const Bounds b = pieces.back().mesh.bounds();
    EXPECT_NEAR(b[3] - b[0], card.width, 1e-3);
    EXPECT_NEAR(b[4] - b[1], card.height, 1e-3);
}

TEST(ColourCardFit, RecoversEveryFilamentFromPhotosDrawnByTheModel)
{
    const auto even = [](double, double) { return 0.8; };
    const auto sideways = [](double x, double y) { return 0.55 + 0.35 * x - 0.1 * y; };
    const auto vignette = [](double x, double y) {
        const double r2 = (x - 0.45) * (x - 0.45) + (y - 0.55) * (y - 0.55);
        return 0.85 * (1 - 0.6 * r2);
    };
    struct Case {
        const char* name;
        std::vector<Filament> truth;
        int steps;
        Camera camera;
    };
    const Case cases[] = {
        {"sharp, even lamp", measuredFilaments(), 5, {8, even, 0, 0}},
        {"blurred and noisy", measuredFilaments(), 5, {8, even, 3, 3}},
        {"lamp brighter on one side", measuredFilaments(), 5, {8, sideways, 2, 2}},
        {"lamp falling off to the edges, blurred and noisy", measuredFilaments(), 5, {6, vignette, 3, 3}},
        {"two colours, eight steps, all at once", twoColours(), 8, {7, vignette, 3, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The card is printed from the values the user had; the photo shows the true ones.
        std::vector<Filament> nominal = c.truth;
        // Replaces the per-mm values with flat guesses, 0.5 for white and 0.3 otherwise, so the
        // fit has to recover the true values from the photo.
        for (Filament& f : nominal)
            f.lightPerMm = isWhite(f) ? std::array<double, 3>{0.5, 0.5, 0.5} : std::array<double, 3>{0.3, 0.3, 0.3};
        const ColourCard card = colourCard(nominal, c.steps);
        // The photo is drawn from the true filaments, not the nominal ones the card was made with.
        const Pixels photo = photograph(card, c.truth, c.camera);
        const Expected<ColourCardFit> fit = fitColourCard(card, photo);
        ASSERT_TRUE(fit) << fit.error().reason;
        ASSERT_EQ(fit->filaments.size(), c.truth.size());
        for (std::size_t f = 0; f < c.truth.size(); ++f)
            for (std::size_t ch = 0; ch < 3; ++ch)
                EXPECT_NEAR(fit->filaments[f].lightPerMm[ch], c.truth[f].lightPerMm[ch], 0.03)
                    << c.truth[f].name << ", channel " << ch;
        EXPECT_EQ(fit->filaments[0].name, c.truth[0].name);
        EXPECT_LT(fit->residual, 0.1);
        for (std::size_t i = 0; i < fit->patches.size(); ++i) {
            if (!fit->patches[i].used)
                continue;
            for (std::size_t ch = 0; ch < 3; ++ch) {
                // A log ratio within 0.15 bounds the fitted value to about 16 % either way of the
                // measured one.
                EXPECT_NEAR(std::log(fit->patches[i].fitted[ch] / fit->patches[i].measured[ch]), 0, 0.15)
                    << "patch " << i;
            }
        }
    }
}

TEST(ColourCardFit, RefusesPhotosItCannotReadWithTheReason)
{
    const ColourCard card = colourCard(defaultFilaments());
    struct Case {
        const char* name;
        Pixels photo;
        const char* reason;
        CardRefusal refusal;
    };
    // RGBA buffers: 20 × 12 black and 600 × 380 fully white.
    const std::vector<std::uint8_t> black(20 * 12 * 4, 0);
    std::vector<std::uint8_t> white(600 * 380 * 4, 255);
    const Case cases[] = {
        {"a thumbnail", Pixels(20, 12, black), "too small", CardRefusal::tooSmall},
        {"no photo", Pixels(), "too small", CardRefusal::tooSmall},
        {"blown out", Pixels(600, 380, white), "too dark or too bright", CardRefusal::unreadable},
    };
    for (const Case& c : cases) {
        const Expected<ColourCardFit> fit = fitColourCard(card, c.photo);
        ASSERT_FALSE(fit) << c.name;
        EXPECT_NE(fit.error().reason.find(c.reason), std::string::npos) << c.name << ": " << fit.error().reason;
        EXPECT_EQ(cardRefusal(fit.error()), c.refusal) << c.name;
    }
    // A failure that did not come from reading a photo maps to other.
    EXPECT_EQ(cardRefusal(Failure{"the card has no patches"}), CardRefusal::other);
}

} // namespace
} // namespace vt
