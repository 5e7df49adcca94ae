#pragma once
// How a lithophane's thickness turns into the light a print lets through.
//
// Light through plastic falls off exponentially with thickness: with T1 the
// fraction a filament lets through 1 mm, a plate t mm thick lets T1^t
// through. A plate between t0 (its thinnest, white) and t1 (its thickest,
// black) therefore spans the contrast T1^-(t1 - t0), and its light values are
// measured against its thinnest point: 1 at t0, 0 at t1.
//
// The filament mapping chooses thicknesses so that equal steps of the tone in
// linear light give equal steps of light let through; it works in linear light
// throughout, decoding sRGB with its exact piecewise transfer function.
#include <array>
#include <string_view>

#include "core/photo/image_tools.h"

namespace vt {

// How a lithophane's tone becomes thickness: even thickness steps (the first
// mapping, kept byte for byte) or matched to the filament's light per mm.
enum class ToneModel { linear, filament };

// Names as stored in parameter maps, indexed by the enumeration's value.
inline constexpr std::array<std::string_view, 2> kToneModelNames{"linear", "filament"};

// The fraction of light a filament lets through 1 mm: the user's setting,
// whole percentages from 20 to 90, 50 % unless changed.
inline constexpr double kDefaultLightPerMm = 0.5;
inline constexpr double kMinLightPerMm = 0.2;
inline constexpr double kMaxLightPerMm = 0.9;

// Into [kMinLightPerMm, kMaxLightPerMm]; a value that is not finite is the default.
double clampLightPerMm(double fraction);

// The sRGB transfer function and its inverse, both on [0, 1] (values outside
// are clamped first): the linear piece below 0.04045 (encoded) or 0.0031308
// (linear), the 2.4 power above.
double srgbToLinear(double encoded);
double linearToSrgb(double linear);

// Relative luminance of pixel (x, y) in linear light, 0 black … 1 white: the
// channels decoded from sRGB, weighed by the sRGB primaries' luminance
// (0.2126, 0.7152, 0.0722) and composited over white by alpha, so a fully
// transparent pixel reads 1 as it does for Pixels::lumAt. Coordinates are
// clamped into the image; an empty image reads 1.
double linearLumAt(const Pixels& pixels, int x, int y);
// The same interpolated bilinearly in linear light at (u, v), placed as
// Pixels::lum places them (u = 0 left edge, v = 0 top, pixel centres at
// half-integers; non-finite positions read as the nearest edge, NaN as 0).
double linearLum(const Pixels& pixels, double u, double v);

// The exponential law for one plate, between t0 (white) and t1 (black,
// t1 > t0), and one filament, with its constants worked out once: what the
// two functions below compute, for a plate's every corner.
class LightLaw {
public:
    LightLaw(double t0, double t1, double lightPerMm);
    double thickness(double y) const; // filamentThickness
    double light(double t) const;     // lightThrough

private:
    double t0_, t1_, logPerMm_, tMin_;
};

// The thickness (mm) between t0 (white) and t1 (black, t1 > t0) that lets
// through the fraction `y` (linear light, clamped into [0, 1]) of the range
// between black and white: t0 + ln(Tmin + (1 - Tmin)·y) / ln T1 with
// Tmin = T1^(t1 - t0). y = 1 gives t0 and y = 0 gives t1 exactly.
double filamentThickness(double y, double t0, double t1, double lightPerMm);

// The light value of thickness t on a plate between t0 and t1:
// (T1^(t - t0) - Tmin) / (1 - Tmin), the light let through relative to the
// plate's thinnest point with its thickest taken as black; 1 at t0, 0 at t1
// (exactly), and for filamentThickness(y, …) the tone y itself.
double lightThrough(double t, double t0, double t1, double lightPerMm);

// The contrast a plate can show: the light its thinnest point lets through
// over the light its thickest point lets through, T1^-(t1 - t0).
double contrastRange(double t0, double t1, double lightPerMm);

} // namespace vt
