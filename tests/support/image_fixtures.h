#pragma once
// Small photos drawn in memory for the photo tools and the generators' tests.
// Every fixture is opaque unless it says otherwise; colours are RGBA bytes.
#include <array>
#include <cstdint>
#include <functional>

#include "core/photo/image_tools.h"

namespace vt::test {

using Rgba = std::array<std::uint8_t, 4>;

inline constexpr Rgba kWhite{255, 255, 255, 255};
inline constexpr Rgba kBlack{0, 0, 0, 255};
inline constexpr Rgba kDark{40, 30, 30, 255};

// A w × h photo whose pixel (x, y) is colourAt(x, y).
Pixels drawPixels(int w, int h, const std::function<Rgba(int x, int y)>& colourAt);

// One colour everywhere.
Pixels plainPixels(int w, int h, Rgba colour);

// A disc of `colour` on white, centred at (cx, cy) in pixels; a pixel belongs
// to the disc when its centre lies within `radius`.
Pixels discOnWhite(int w, int h, double cx, double cy, double radius, Rgba colour = kDark);

// Two dark discs on white: a larger one of `bigRadius` around (0.3·w, 0.5·h)
// and a smaller one of `smallRadius` around (0.75·w, 0.5·h).
Pixels twoObjectsOnWhite(int w, int h, double bigRadius, double smallRadius);

// Every pixel fully transparent, with colour bytes that vary (a decoder may
// leave anything there).
Pixels transparentPixels(int w, int h);

// A scan of a print: white bands of `margin`·h at the top and bottom, and a
// mid-tone picture (a diagonal gradient between greys 70 and 180, never near
// white or black) in between.
Pixels scannedPhoto(int w, int h, double margin);

} // namespace vt::test
