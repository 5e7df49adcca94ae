/*
 * Converts between encoded sRGB, linear light and CIELAB, and measures the CIEDE2000 difference
 * that the colour solver ranks its candidates by. labFromLinear goes through XYZ with the sRGB
 * matrix and divides each axis by that matrix's own white, so (1, 1, 1) lands on a = b = 0.
 */
#include "core/photo/colour.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "core/photo/tone_model.h"

namespace vt {

Rgb linearFromSrgb(const Rgb& e) { return {srgbToLinear(e[0]), srgbToLinear(e[1]), srgbToLinear(e[2])}; }

Rgb srgbFromLinear(const Rgb& l) { return {linearToSrgb(l[0]), linearToSrgb(l[1]), linearToSrgb(l[2])}; }

double luminance(const Rgb& c) { return 0.2126 * c[0] + 0.7152 * c[1] + 0.0722 * c[2]; }

namespace {

// D65 white of the sRGB matrix below (its rows summed), so white is exactly a = b = 0.
constexpr double kWhiteX = 0.4124564 + 0.3575761 + 0.1804375;
constexpr double kWhiteY = 0.2126729 + 0.7151522 + 0.0721750;
constexpr double kWhiteZ = 0.0193339 + 0.1191920 + 0.9503041;

double labF(double t)
{
    constexpr double e = 216.0 / 24389.0;
    constexpr double k = 24389.0 / 27.0;
    // The standard CIE split: a cube root above the threshold and a straight line below it, which
    // meet at the threshold and keep the slope finite near black.
    return t > e ? std::cbrt(t) : (k * t + 16) / 116;
}

double degrees(double radians) { return radians * 180 / std::numbers::pi; }
double radians(double degrees) { return degrees * std::numbers::pi / 180; }

} // namespace

Lab labFromLinear(const Rgb& c)
{
    const double x = 0.4124564 * c[0] + 0.3575761 * c[1] + 0.1804375 * c[2];
    const double y = 0.2126729 * c[0] + 0.7151522 * c[1] + 0.0721750 * c[2];
    const double z = 0.0193339 * c[0] + 0.1191920 * c[1] + 0.9503041 * c[2];
    const double fx = labF(x / kWhiteX), fy = labF(y / kWhiteY), fz = labF(z / kWhiteZ);
    return {116 * fy - 16, 500 * (fx - fy), 200 * (fy - fz)};
}

double ciede2000(const Lab& x, const Lab& y)
{
    const double c1 = std::hypot(x.a, x.b), c2 = std::hypot(y.a, y.b);
    const double cMean = (c1 + c2) / 2;
    const double c7 = std::pow(cMean, 7);
    // g stretches a* for near-neutral pairs: at a mean chroma of 0, g = 0.5 and a* grows by half;
    // as the mean chroma grows, g falls towards 0.
    const double g = 0.5 * (1 - std::sqrt(c7 / (c7 + 6103515625.0))); // 25^7
    const double a1 = (1 + g) * x.a, a2 = (1 + g) * y.a;
    const double cp1 = std::hypot(a1, x.b), cp2 = std::hypot(a2, y.b);
    auto hue = [](double b, double a) {
        // An achromatic colour gets hue 0 rather than the undefined atan2(0, 0).
        if (a == 0 && b == 0)
            return 0.0;
        const double h = degrees(std::atan2(b, a));
        return h < 0 ? h + 360 : h;
    };
    const double hp1 = hue(x.b, a1), hp2 = hue(y.b, a2);

    const double dL = y.L - x.L;
    const double dC = cp2 - cp1;
    double dh = 0;
    // If either primed chroma is zero the hue difference stays 0, so dH is 0 and only lightness
    // and chroma count.
    if (cp1 * cp2 != 0) {
        dh = hp2 - hp1;
        if (dh > 180)
            dh -= 360;
        else if (dh < -180)
            dh += 360;
    }
    const double dH = 2 * std::sqrt(cp1 * cp2) * std::sin(radians(dh / 2));

    const double lMean = (x.L + y.L) / 2;
    const double cpMean = (cp1 + cp2) / 2;
    double hMean = hp1 + hp2;
    if (cp1 * cp2 != 0) {
        // Hues more than 180° apart are averaged around the wrap: hp1 = 350 and hp2 = 10 sum to
        // 360, which is not below 360, giving (360 − 360) / 2 = 0.
        if (std::abs(hp1 - hp2) <= 180)
            hMean /= 2;
        else
            hMean = hMean < 360 ? (hMean + 360) / 2 : (hMean - 360) / 2;
    }
    const double t = 1 - 0.17 * std::cos(radians(hMean - 30)) + 0.24 * std::cos(radians(2 * hMean)) +
                     0.32 * std::cos(radians(3 * hMean + 6)) - 0.20 * std::cos(radians(4 * hMean - 63));
    const double dTheta = 30 * std::exp(-std::pow((hMean - 275) / 25, 2));
    const double cp7 = std::pow(cpMean, 7);
    const double rc = 2 * std::sqrt(cp7 / (cp7 + 6103515625.0));
    const double l50 = (lMean - 50) * (lMean - 50);
    const double sl = 1 + 0.015 * l50 / std::sqrt(20 + l50);
    const double sc = 1 + 0.045 * cpMean;
    const double sh = 1 + 0.015 * cpMean * t;
    const double rt = -std::sin(radians(2 * dTheta)) * rc;
    const double tl = dL / sl, tc = dC / sc, th = dH / sh;
    // The rotation term rt · tc · th can be negative; the max keeps the square root from receiving
    // a negative sum.
    return std::sqrt(std::max(tl * tl + tc * tc + th * th + rt * tc * th, 0.0));
}

} // namespace vt
