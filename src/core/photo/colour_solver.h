#pragma once
// Choosing a colour lithophane's stacks. A stack is, from the viewed face up,
// some layers of each colour filament and a white relief above them; light
// through it is, per channel, the product of every filament's light through
// 1 mm raised to its thickness. The plate's thinnest white with no colour is
// white (the photo's white is matched to it), so a stack's colour is its light
// relative to that.
//
// The candidate set is every combination of 0 … maxLayers layers per colour
// filament with every white thickness from whiteMin to whiteMax layers. A
// colour is matched to the candidate of least CIEDE2000 over the whole set:
// exactly, by a search in lightness order that stops where the lightness
// alone exceeds the best difference found.
#include <cstdint>
#include <span>
#include <vector>

#include "core/photo/colour.h"
#include "core/photo/filament.h"
#include "core/photo/image_tools.h"

namespace vt {

// More combinations of colour layers than this make the set too slow to
// search; maxLayers is lowered until (maxLayers + 1)^colours fits.
inline constexpr int kMaxLayerCombinations = 4096;

struct StackModel {
    std::vector<Filament> filaments;
    int relief = 0;                  // the white filament's index
    std::vector<int> colours;        // the colour filaments' indices, from the viewed face up
    double layerHeight = 0.1;        // mm
    int maxLayers = 5;               // per colour filament
    int whiteMin = 8, whiteMax = 30; // white thickness in layers, whiteMin < whiteMax

    // Light through a stack relative to whiteMin layers of white alone.
    // `layers` holds one count per colour filament, in `colours` order.
    Rgb light(std::span<const int> layers, int white) const;
};

// The model for `filaments` (their relief filament must exist: asserted):
// every other filament a colour one in list order, `layers` per colour
// filament (lowered as kMaxLayerCombinations says), white from t0 to t1 mm
// (0 < t0 < t1) in whole layers of `layerHeight` mm (at least one layer
// apart).
StackModel stackModel(const std::vector<Filament>& filaments, int layers, double layerHeight, double t0, double t1);

class ColourSolver {
public:
    explicit ColourSolver(StackModel model);

    const StackModel& model() const { return model_; }
    std::size_t candidates() const { return white_.size(); }
    // Candidate i: its layers per colour filament, white layers, light and colour.
    std::span<const std::uint8_t> layers(std::size_t i) const;
    int white(std::size_t i) const { return white_[i]; }
    const Rgb& light(std::size_t i) const { return light_[i]; }
    const Lab& lab(std::size_t i) const { return lab_[i]; }

    // The candidate of least CIEDE2000 from `target`, the lowest index among equals.
    std::size_t nearest(const Lab& target) const;

    // nearest() for linear light, through a table over the sRGB cube in
    // kSteps steps per channel, each entry found exactly for its grid colour
    // when first asked: the target is rounded to the grid first.
    static constexpr int kSteps = 64;
    std::size_t match(const Rgb& linear);

    // One candidate per cell of a columns × rows grid of linear-light targets
    // (entry column + columns · row); cells whose `use` entry is 0 get 0 and
    // take no part. With `diffuse` the difference between each target and
    // its candidate's light is passed on to the cells not yet chosen
    // (Floyd–Steinberg, row by row), so areas keep their mean colour.
    std::vector<std::uint32_t> solve(std::span<const Rgb> targets, int columns, int rows,
                                     std::span<const std::uint8_t> use, bool diffuse);

private:
    StackModel model_;
    std::vector<std::uint8_t> layers_; // colours per candidate
    std::vector<int> white_;
    std::vector<Rgb> light_;
    std::vector<Lab> lab_;
    std::vector<std::uint32_t> byLightness_; // candidate indices sorted by L
    std::vector<std::int32_t> table_;        // kSteps³ entries, -1 until asked
};

// Colour of the photo at (u, v) in linear light, interpolated bilinearly in
// linear light and composited over white by alpha; placed as Pixels::lum
// places them. An empty image reads white.
Rgb linearRgb(const Pixels& pixels, double u, double v);

} // namespace vt
