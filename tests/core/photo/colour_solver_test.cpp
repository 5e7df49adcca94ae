/*
 * Tests the stack model and the colour solver built on it, using a hand-made white, cyan, magenta
 * and yellow set that gives each filament's light per millimetre and leaves its display colour at
 * zero. stackModel turns filaments and layer settings into a model that reports its layer limits
 * and the light passing a given stack. ColourSolver numbers the model's candidate stacks and finds
 * the nearest one by CIEDE2000. match answers from a table of quantised colours, and solve picks a
 * candidate per cell for a whole area. The file ends with linearRgb, which samples linear targets
 * from a photo.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/photo/colour_solver.h"
#include "core/photo/tone_model.h"

namespace vt {
namespace {

// Builds a filament with a black display colour; r, g and b are the fractions of red, green and
// blue light that one millimetre passes, as the cases below use them.
Filament filament(const char* name, double r, double g, double b) { return {name, {0, 0, 0}, {r, g, b}}; }

// White comes first, so relief 0 and colours 1 to 3 below follow from this order.
const std::vector<Filament> kCmy{filament("W", 0.5, 0.5, 0.5), filament("C", 0.02, 0.6, 0.75),
                                 filament("M", 0.55, 0.02, 0.5), filament("Y", 0.85, 0.78, 0.03)};

TEST(StackModel, LightIsTheProductOfEveryFilamentToItsThickness)
{
    const StackModel m = stackModel(kCmy, 5, 0.1, 0.8, 3);
    EXPECT_EQ(m.relief, 0);
    EXPECT_EQ(m.colours, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(m.whiteMin, 8);
    EXPECT_EQ(m.whiteMax, 30);
    struct Case {
        const char* name;
        std::vector<int> layers;
        int white;
        Rgb light;
    };
    // One layer is 0.1 mm here: 10 cyan layers pass cyan's per-mm light, and white 18 is 10 layers
    // above whiteMin, so it passes 0.5. In the last case, 0.2, 0.3 and 0.4 mm of dye and 2 mm of
    // extra white each raise their light to that thickness and multiply.
    const Case cases[] = {
        {"thinnest white is white", {0, 0, 0}, 8, {1, 1, 1}},
        {"1 mm more white", {0, 0, 0}, 18, {0.5, 0.5, 0.5}},
        {"1 mm of cyan", {10, 0, 0}, 8, {0.02, 0.6, 0.75}},
        {"0.5 mm cyan and 0.5 mm yellow", {5, 0, 5}, 8,
         {std::sqrt(0.02 * 0.85), std::sqrt(0.6 * 0.78), std::sqrt(0.75 * 0.03)}},
        {"everything", {2, 3, 4}, 28,
         {std::pow(0.02, 0.2) * std::pow(0.55, 0.3) * std::pow(0.85, 0.4) * std::pow(0.5, 2.0),
          std::pow(0.6, 0.2) * std::pow(0.02, 0.3) * std::pow(0.78, 0.4) * std::pow(0.5, 2.0),
          std::pow(0.75, 0.2) * std::pow(0.5, 0.3) * std::pow(0.03, 0.4) * std::pow(0.5, 2.0)}},
    };
    for (const Case& c : cases) {
        const Rgb light = m.light(c.layers, c.white);
        for (std::size_t ch = 0; ch < 3; ++ch)
            EXPECT_NEAR(light[ch], c.light[ch], 1e-12) << c.name << " channel " << ch;
    }
}

TEST(StackModel, LayersAreLoweredUntilTheCombinationsFit)
{
    std::vector<Filament> eight{filament("W", 0.5, 0.5, 0.5)};
    for (int i = 0; i < 7; ++i)
        eight.push_back(filament("C", 0.02, 0.6, 0.75 - i * 0.01));
    const StackModel m = stackModel(eight, 10, 0.1, 0.8, 3);
    // Seven colours with 0 to 2 layers each give 3^7 combinations, which fits; 0 to 3 layers give
    // 4^7 = 16384, which does not, so the requested 10 is lowered to 2.
    EXPECT_EQ(m.maxLayers, 2) << "3^7 = 2187 fits, 4^7 does not";
    // Three colours with 0 to 10 layers each give 11^3 = 1331 combinations, so the request is
    // kept.
    EXPECT_EQ(stackModel(kCmy, 10, 0.1, 0.8, 3).maxLayers, 10);
}

TEST(ColourSolver, NearestIsTheExactOptimumOverEveryCandidate)
{
    // A small set, checked against a plain search over all of it.
    ColourSolver solver(stackModel(kCmy, 3, 0.2, 0.8, 2));
    // Four layer counts (0 to 3) for each of the three colours, times seven white thicknesses.
    ASSERT_EQ(solver.candidates(), 4u * 4 * 4 * 7);
    for (int i = 0; i < 300; ++i) {
        // Stepping s and keeping fractional parts spreads 300 targets over the unit cube of linear
        // colour.
        const double s = i * 0.754877666;
        const Rgb target{std::fmod(s * 3.1, 1.0), std::fmod(s * 5.3, 1.0), std::fmod(s * 7.7, 1.0)};
        const Lab lab = labFromLinear(target);
        std::size_t best = 0;
        // The search moves to a new index only on a strictly smaller distance, so on ties the
        // lowest index stays, and nearest must break ties the same way.
        for (std::size_t k = 1; k < solver.candidates(); ++k)
            if (ciede2000(lab, solver.lab(k)) < ciede2000(lab, solver.lab(best)))
                best = k;
        ASSERT_EQ(solver.nearest(lab), best) << "target " << target[0] << " " << target[1] << " " << target[2];
    }
    // A candidate's own colour finds itself.
    for (std::size_t k = 0; k < solver.candidates(); k += 37)
        EXPECT_EQ(ciede2000(solver.lab(solver.nearest(solver.lab(k))), solver.lab(k)), 0) << k;
}

TEST(ColourSolver, MatchAnswersForTheGridColour)
{
    ColourSolver solver(stackModel(kCmy, 5, 0.1, 0.8, 3));
    struct Case {
        const char* name;
        Rgb linear;
    };
    const Case cases[] = {{"white", {1, 1, 1}}, {"red", {0.6, 0.05, 0.04}}, {"sky", {0.3, 0.5, 0.9}},
                          {"dark", {0.03, 0.02, 0.02}}, {"beyond white", {1.4, -0.2, 0.5}}};
    for (const Case& c : cases) {
        Rgb grid{};
        // Each channel is snapped to one of 64 sRGB levels and decoded back, giving the grid
        // colour whose nearest candidate match is expected to return.
        for (std::size_t ch = 0; ch < 3; ++ch)
            grid[ch] = srgbToLinear(std::round(linearToSrgb(c.linear[ch]) * 63) / 63);
        const std::size_t first = solver.match(c.linear);
        EXPECT_EQ(first, solver.nearest(labFromLinear(grid))) << c.name;
        EXPECT_EQ(solver.match(c.linear), first) << c.name << ": the table gives the same answer again";
    }
    const std::size_t white = solver.match({1, 1, 1});
    EXPECT_EQ(solver.white(white), solver.model().whiteMin);
    for (const auto n : solver.layers(white))
        EXPECT_EQ(n, 0) << "white is the thinnest white with no colour";
}

TEST(ColourSolver, DiffusionKeepsAnAreasMeanColour)
{
    ColourSolver solver(stackModel(kCmy, 3, 0.1, 0.8, 3));
    const int n = 40;
    // Halfway between two candidates' light: no candidate has it, yet an
    // area can show it by mixing them.
    struct Case {
        const char* name;
        std::size_t a, b;
    };
    const Case cases[] = {{"cyan and yellow mixed", 1 * 23 + 5, 3 * 16 * 23 + 9},
                          {"magenta and white", 2 * 4 * 23 + 3, 0},
                          {"dark red and grey", (2 * 4 + 3 * 16) * 23 + 4, 20}};
    for (const Case& c : cases) {
        Rgb colour{};
        for (std::size_t ch = 0; ch < 3; ++ch)
            colour[ch] = (solver.light(c.a)[ch] + solver.light(c.b)[ch]) / 2;
        const std::vector<Rgb> targets(n * n, colour);
        const std::vector<std::uint8_t> use(n * n, 1);
        // Averages the light of the chosen candidates over all n·n cells and returns the summed
        // absolute per-channel error against the target.
        auto meanError = [&](bool diffuse) {
            Rgb sum{};
            for (const std::uint32_t k : solver.solve(targets, n, n, use, diffuse))
                for (std::size_t ch = 0; ch < 3; ++ch)
                    sum[ch] += solver.light(k)[ch] / (n * n);
            return std::abs(sum[0] - colour[0]) + std::abs(sum[1] - colour[1]) + std::abs(sum[2] - colour[2]);
        };
        const double plain = meanError(false), diffused = meanError(true);
        EXPECT_LT(diffused, 0.01) << c.name;
        EXPECT_LT(diffused, plain) << c.name;
    }
    // Cells left out get candidate 0 and pass nothing on.
    const std::vector<Rgb> targets(4, Rgb{0.5, 0.2, 0.1});
    const std::vector<std::uint8_t> use{1, 0, 0, 1};
    const auto chosen = solver.solve(targets, 2, 2, use, true);
    EXPECT_EQ(chosen[1], 0u);
    EXPECT_EQ(chosen[2], 0u);
}

TEST(LinearRgb, DecodesEachChannelAndCompositesOverWhite)
{
    // Opaque red, then blue with alpha 0; u 0.25 and 0.75 hit the two pixel centres.
    const Pixels photo(2, 1, Pixels::Bytes{255, 0, 0, 255, 0, 0, 255, 0});
    const Rgb left = linearRgb(photo, 0.25, 0.5);
    EXPECT_NEAR(left[0], 1, 1e-12);
    EXPECT_NEAR(left[1], 0, 1e-12);
    const Rgb right = linearRgb(photo, 0.75, 0.5);
    EXPECT_NEAR(right[0], 1, 1e-12) << "transparent reads white";
    // Halfway between the centres, green blends 0 from the red pixel with 1 from the transparent
    // one, which reads as white.
    const Rgb middle = linearRgb(photo, 0.5, 0.5);
    EXPECT_NEAR(middle[1], 0.5, 1e-12) << "interpolated in linear light";
    EXPECT_EQ(linearRgb(Pixels(), 0.5, 0.5), (Rgb{1, 1, 1}));
}

} // namespace
} // namespace vt
