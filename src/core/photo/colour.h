#pragma once
// Colour measured as people see it: linear sRGB light to CIE XYZ and CIELAB
// under D65, and the CIEDE2000 difference between two CIELAB colours. Linear
// light uses the sRGB primaries with 1 as the white the photo is matched to.
#include <array>

namespace vt {

using Rgb = std::array<double, 3>; // linear light per channel (red, green, blue), 1 = white

struct Lab {
    double L = 0, a = 0, b = 0;
};

// The sRGB encoding of every channel decoded to linear light, and back (both
// with srgbToLinear / linearToSrgb, values clamped into [0, 1]).
Rgb linearFromSrgb(const Rgb& encoded);
Rgb srgbFromLinear(const Rgb& linear);

// CIELAB (D65 white, 2° observer) of linear sRGB light; channels are not
// clamped, so light above white reads above L = 100. (1, 1, 1) is L = 100,
// a = b = 0 to within 1e-4.
Lab labFromLinear(const Rgb& linear);

// Relative luminance (Y) of linear sRGB light: 0.2126 R + 0.7152 G + 0.0722 B.
double luminance(const Rgb& linear);

// CIEDE2000 colour difference with kL = kC = kH = 1, exactly as published
// (including the hue's mean and difference rules when a chroma is zero).
double ciede2000(const Lab& x, const Lab& y);

// A lower bound of ciede2000(x, y) from the lightness alone: |ΔL| / SL never
// exceeds the difference and SL is at most kMaxLightnessWeight, so a search
// ordered by L may stop once |ΔL| / kMaxLightnessWeight reaches its best.
inline constexpr double kMaxLightnessWeight = 1.7472;

} // namespace vt
