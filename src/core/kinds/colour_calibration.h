#pragma once
// Calibrating filaments from a photo of the colour card held against the lamp
// (core/kinds/colour_card.h), cropped to the card's outline: each patch's
// light is read from the middle of its square, where blur from the ribs does
// not reach, and every filament's light through 1 mm is fitted per channel by
// least squares on the logarithm of that light.
//
// The model: log light = log lamp(x, y) + Σ thickness · log light per mm,
// where the lamp behind the card (and the camera's exposure) is a smooth
// field, quadratic across the card, fitted together with the filaments. The
// white base alone at both ends of every row ties that field down, so a lamp
// brighter on one side, or falling off towards the edges, is told apart from
// a filament's absorption.
#include <vector>

#include "core/kinds/colour_card.h"
#include "core/params/failure.h"
#include "core/photo/colour.h"
#include "core/photo/image_tools.h"

namespace vt {

struct PatchReading {
    Rgb measured{};    // mean linear light in the patch's middle
    Rgb fitted{};      // what the fitted filaments and lamp give there
    bool used = false; // within the photo's range (neither black nor clipped) in every channel
};

struct ColourCardFit {
    std::vector<Filament> filaments; // the card's, each lightPerMm replaced by its fit
    std::vector<PatchReading> patches; // one per card patch, in its order
    double residual = 0; // root mean square of log(measured / fitted) over the patches used
};

// Fits `card`'s filaments to `photo` (sRGB, cropped to the card, its top the
// card's first row). Fails with the reason when the photo is too small to read
// every patch, or when a filament's patches are too dark or too bright in a
// channel to measure it. Values are clamped into the filament file's range.
Expected<ColourCardFit> fitColourCard(const ColourCard& card, const Pixels& photo);

// What a refusal of fitColourCard was about, for a message in the user's
// language; `other` for any other failure.
enum class CardRefusal { tooSmall, unreadable, misplaced, other };
CardRefusal cardRefusal(const Failure& failure);

} // namespace vt
