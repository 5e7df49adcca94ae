#pragma once
// Photos of the colour card held against a lamp, drawn by the stack model:
// what the calibration must read back, for the core's fit and the screens'.
#include <functional>
#include <vector>

#include "core/kinds/colour_card.h"
#include "core/photo/image_tools.h"

namespace vt::test {

// What a camera sees of the card against a lamp: the stack model's light per
// cell (the holes let the lamp through whole), times the lamp's field, blurred
// by `blur` pixels, with noise of `noise` (in sRGB steps of 1/255), encoded as sRGB.
struct Camera {
    double pixelsPerMm = 8;
    std::function<double(double x, double y)> lamp = [](double, double) { return 0.8; }; // x, y in [0, 1]
    int blur = 0;
    double noise = 0;
};

// `card` photographed through `camera` when its filaments truly are `truth`
// (the card's own, in its order, with other light values); the photo is the
// card alone, edge to edge.
Pixels photograph(const ColourCard& card, const std::vector<Filament>& truth, const Camera& camera);

} // namespace vt::test
