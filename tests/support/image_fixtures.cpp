/*
 * Draws the in-memory test photos. drawPixels fills a row-major RGBA byte buffer by calling a
 * colour function for each pixel, and every other fixture is drawPixels with a function of its
 * own.
 */
#include "support/image_fixtures.h"

#include <algorithm>
#include <cmath>

namespace vt::test {

Pixels drawPixels(int w, int h, const std::function<Rgba(int x, int y)>& colourAt)
{
    // Four bytes per pixel; the sizes are widened before multiplying so large images do not
    // overflow int.
    Pixels::Bytes bytes(4 * static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            Rgba c = colourAt(x, y);
            // For pixel (2, 1) in a width of 10, the bytes start at 4 × 12 = 48.
            std::size_t at = 4 * (static_cast<std::size_t>(y) * w + x);
            for (int k = 0; k < 4; ++k)
                bytes[at + k] = c[k];
        }
    return Pixels(w, h, std::move(bytes));
}

Pixels plainPixels(int w, int h, Rgba colour)
{
    return drawPixels(w, h, [&](int, int) { return colour; });
}

Pixels discOnWhite(int w, int h, double cx, double cy, double radius, Rgba colour)
{
    return drawPixels(w, h, [&](int x, int y) {
        // Distance is measured from the pixel's centre, and a centre exactly on the radius counts
        // as inside.
        return std::hypot(x + 0.5 - cx, y + 0.5 - cy) <= radius ? colour : kWhite;
    });
}

Pixels twoObjectsOnWhite(int w, int h, double bigRadius, double smallRadius)
{
    return drawPixels(w, h, [&](int x, int y) {
        bool big = std::hypot(x + 0.5 - 0.3 * w, y + 0.5 - 0.5 * h) <= bigRadius;
        bool small = std::hypot(x + 0.5 - 0.75 * w, y + 0.5 - 0.5 * h) <= smallRadius;
        return big || small ? kDark : kWhite;
    });
}

Pixels transparentPixels(int w, int h)
{
    return drawPixels(w, h, [](int x, int y) {
        // Alpha is 0 everywhere, and the colour bytes wrap modulo 256: x = 7 gives 259, which
        // becomes 3.
        return Rgba{static_cast<std::uint8_t>(x * 37), static_cast<std::uint8_t>(y * 91),
                    static_cast<std::uint8_t>(x ^ y), 0};
    });
}

Pixels scannedPhoto(int w, int h, double margin)
{
    // A margin of 0.1 with h = 50 gives white bands of 5 rows at the top and at the bottom.
    int band = static_cast<int>(std::lround(margin * h));
    return drawPixels(w, h, [&](int x, int y) {
        if (y < band || y >= h - band)
            return kWhite;
        // t runs from 0 at the top-left pixel to 1 at the bottom-right one; max(1, …) avoids
        // dividing by zero when a side is one pixel.
        double t = (static_cast<double>(x) / std::max(1, w - 1) + static_cast<double>(y) / std::max(1, h - 1)) / 2;
        // The grey spans 70 to 180, so green, at g − 10, stays at 60 or more and blue, at g + 20,
        // at 200 or less, with no byte wrapping.
        auto g = static_cast<std::uint8_t>(std::lround(70 + 110 * t));
        return Rgba{g, static_cast<std::uint8_t>(g - 10), static_cast<std::uint8_t>(g + 20), 255};
    });
}

} // namespace vt::test
