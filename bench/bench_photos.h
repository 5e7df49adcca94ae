#pragma once
// Photo-like test images for the benchmarks: a smooth, slightly uneven light
// background with a darker, shaded subject whose edge is softened over a
// couple of pixels, as a camera would deliver it after cropping.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <utility>

#include "core/photo/image_tools.h"

namespace vt::bench {

// How far inside the subject (u, v) lies, in units of the long side: positive
// inside, negative outside. u, v in [0, 1], v = 0 at the top.
using Subject = double (*)(double u, double v, double aspect);

// An upright ellipse filling the middle of the frame: a person or an object.
inline double ellipseSubject(double u, double v, double aspect)
{
    const double x = (u - 0.5) * aspect / 0.34, y = (v - 0.52) / 0.42;
    return (1 - std::hypot(x, y)) * 0.3;
}

// A tower: a broad stepped base, a long shaft and a spire reaching the top.
inline double towerSubject(double u, double v, double /*aspect*/)
{
    double half = 0;
    if (v > 0.04 && v < 0.28)
        half = 0.28 * (v - 0.04) / 0.24;
    else if (v >= 0.28 && v < 0.76)
        half = 0.28;
    else if (v >= 0.76 && v < 0.87)
        half = 0.38;
    else if (v >= 0.87 && v < 0.97)
        half = 0.46;
    const double across = half - std::abs(u - 0.5);
    const double along = std::min(v - 0.04, 0.97 - v);
    return std::min(across, along);
}

// `w` × `h` RGBA.
inline Pixels photo(int w, int h, Subject subject)
{
    const double aspect = static_cast<double>(w) / h;
    const double softness = 1.5 / std::max(w, h); // edge blur in long-side units
    Pixels::Bytes rgba(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const double u = (x + 0.5) / w, v = (y + 0.5) / h;
            // Sky-like light background, brighter at the top, with a soft wave.
            const double back = 0.78 + 0.14 * (1 - v) + 0.04 * std::sin(6 * u + 3 * v);
            // Subject lit from the upper left.
            const double body = 0.22 + 0.25 * (1 - u) * (1 - v) + 0.06 * std::sin(25 * v);
            const double cover = std::clamp(0.5 + subject(u, v, aspect) / (2 * softness), 0.0, 1.0);
            const double grey = std::clamp(back + (body - back) * cover, 0.0, 1.0);
            std::uint8_t* px = &rgba[(static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)) * 4];
            px[0] = static_cast<std::uint8_t>(std::lround(255 * std::min(grey * 1.04, 1.0)));
            px[1] = static_cast<std::uint8_t>(std::lround(255 * grey));
            px[2] = static_cast<std::uint8_t>(std::lround(255 * grey * 0.93));
            px[3] = 255;
        }
    return Pixels(w, h, std::move(rgba));
}

// The same scene in colour: a blue sky fading to a pale horizon behind a warm
// subject (skin, brick, foliage tones by height) with a green foreground band.
inline Pixels colourPhoto(int w, int h, Subject subject)
{
    const double aspect = static_cast<double>(w) / h;
    const double softness = 1.5 / std::max(w, h);
    Pixels::Bytes rgba(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const double u = (x + 0.5) / w, v = (y + 0.5) / h;
            const double sky[3] = {0.35 + 0.5 * v, 0.55 + 0.35 * v, 0.9 + 0.05 * std::sin(6 * u)};
            const double ground = std::clamp((v - 0.8) * 12, 0.0, 1.0);
            const double shade = 0.55 + 0.45 * (1 - u) * (1 - v) + 0.06 * std::sin(25 * v);
            const double body[3] = {(0.75 - 0.3 * v) * shade, (0.45 + 0.25 * std::sin(9 * v)) * shade,
                                    (0.3 + 0.2 * u) * shade};
            const double field[3] = {0.25, 0.55 + 0.1 * std::sin(20 * u), 0.2};
            const double cover = std::clamp(0.5 + subject(u, v, aspect) / (2 * softness), 0.0, 1.0);
            std::uint8_t* px = &rgba[(static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)) * 4];
            for (int c = 0; c < 3; ++c) {
                const double back = sky[c] + (field[c] - sky[c]) * ground;
                px[c] = static_cast<std::uint8_t>(std::lround(255 * std::clamp(back + (body[c] - back) * cover, 0.0, 1.0)));
            }
            px[3] = 255;
        }
    return Pixels(w, h, std::move(rgba));
}

// A 3 : 2 landscape and a 2 : 3 portrait whose long side is `longSide` pixels.
inline Pixels landscape(int longSide, Subject subject) { return photo(longSide, longSide * 2 / 3, subject); }
inline Pixels portrait(int longSide, Subject subject) { return photo(longSide * 2 / 3, longSide, subject); }

} // namespace vt::bench
