/*
 * Converts between sRGB-encoded and linear values, samples linear luminance from Pixels, and
 * models light through a filament layer. LightLaw normalises exponential absorption between the
 * thicknesses t0 and t1: light(t) = (L^(t−t0) − tMin)/(1 − tMin) with tMin = L^(t1−t0), so t0
 * gives 1 and t1 gives 0, and thickness inverts light. The free functions build a LightLaw for
 * each call.
 */
#include "core/photo/tone_model.h"

#include <algorithm>
#include <cmath>

namespace vt {
namespace {

// Every byte's linear value, computed once: a photo at export detail decodes
// each of its bytes many times over.
struct DecodedBytes {
    std::array<double, 256> value{};
    DecodedBytes()
    {
        for (int i = 0; i < 256; ++i)
            value[static_cast<std::size_t>(i)] = srgbToLinear(i / 255.0);
    }
};

const DecodedBytes& decoded()
{
    static const DecodedBytes table;
    return table;
}

// NaN fails both comparisons and gives 0.
double unit(double x) { return x > 0 ? (x < 1 ? x : 1.0) : 0.0; }

} // namespace

double clampLightPerMm(double fraction)
{
    return std::isfinite(fraction) ? std::clamp(fraction, kMinLightPerMm, kMaxLightPerMm) : kDefaultLightPerMm;
}

double srgbToLinear(double encoded)
{
    const double c = unit(encoded);
    // These are the standard sRGB transfer curves; input is first limited to [0, 1].
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double linearToSrgb(double linear)
{
    const double c = unit(linear);
    return c <= 0.0031308 ? c * 12.92 : 1.055 * std::pow(c, 1 / 2.4) - 0.055;
}

double linearLumAt(const Pixels& pixels, int x, int y)
{
    const int w = pixels.w(), h = pixels.h();
    if (w <= 0 || h <= 0)
        return 1.0;
    x = std::clamp(x, 0, w - 1);
    y = std::clamp(y, 0, h - 1);
    const std::uint8_t* p = pixels.rgba().data() + 4 * (static_cast<std::size_t>(x) + static_cast<std::size_t>(w) * y);
    const auto& lin = decoded().value;
    const double a = p[3] / 255.0;
    // Rec. 709 weights apply to linear values, composited over white like Pixels::lumAt.
    return (0.2126 * lin[p[0]] + 0.7152 * lin[p[1]] + 0.0722 * lin[p[2]]) * a + (1.0 - a);
}

double linearLum(const Pixels& pixels, double u, double v)
{
    const int w = pixels.w(), h = pixels.h();
    if (w <= 0 || h <= 0)
        return 1.0;
    auto clampTo = [](double t, int hi) { return t > 0.0 ? (t < hi ? t : double(hi)) : 0.0; };
    const double x = clampTo(u * w - 0.5, w - 1);
    const double y = clampTo(v * h - 0.5, h - 1);
    const int x0 = static_cast<int>(std::floor(x));
    const int y0 = static_cast<int>(std::floor(y));
    const double fx = x - x0;
    const double fy = y - y0;
    return (linearLumAt(pixels, x0, y0) * (1 - fx) + linearLumAt(pixels, x0 + 1, y0) * fx) * (1 - fy) +
           (linearLumAt(pixels, x0, y0 + 1) * (1 - fx) + linearLumAt(pixels, x0 + 1, y0 + 1) * fx) * fy;
}

// E.g. L = 0.5, t0 = 0.8, t1 = 3.0: tMin = 0.5^2.2 ≈ 0.218, the light left at t1 relative to t0.
LightLaw::LightLaw(double t0, double t1, double lightPerMm)
    : t0_(t0), t1_(t1), logPerMm_(std::log(lightPerMm)), tMin_(std::exp((t1 - t0) * logPerMm_))
{
}

double LightLaw::thickness(double y) const
{
    // The ends are set, not computed, so that white and black land exactly on
    // the plate's limits whatever the rounding of the logarithms.
    if (!(y > 0))
        return t1_;
    if (y >= 1)
        return t0_;
    // E.g. with the numbers above and y = 0.5: ln(0.218 + 0.782·0.5) ≈ −0.496, divided by ln 0.5
    // gives 0.716, so t ≈ 1.52.
    return std::clamp(t0_ + std::log(tMin_ + (1 - tMin_) * y) / logPerMm_, t0_, t1_);
}

double LightLaw::light(double t) const
{
    // The same expression as tMin_, so that t1 gives exactly 0.
    return std::clamp((std::exp((t - t0_) * logPerMm_) - tMin_) / (1 - tMin_), 0.0, 1.0);
}

double filamentThickness(double y, double t0, double t1, double lightPerMm)
{
    return LightLaw(t0, t1, lightPerMm).thickness(y);
}

double lightThrough(double t, double t0, double t1, double lightPerMm)
{
    return LightLaw(t0, t1, lightPerMm).light(t);
}

double contrastRange(double t0, double t1, double lightPerMm)
{
    // This equals 1 / tMin, the light at t0 over the light at t1; about 4.6 for the example above.
    return std::pow(lightPerMm, -(t1 - t0));
}

} // namespace vt
