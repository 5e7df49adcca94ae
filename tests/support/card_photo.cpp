/*
 * Renders a synthetic photo of a colour card. Each pixel takes the light of the plate cell under
 * its centre, computed from a copy of the card's plate whose filaments are replaced by `truth`,
 * scaled by the camera's lamp field. The light then gets an optional box blur, seeded Gaussian
 * noise added after sRGB encoding, and 8-bit rounding into RGBA.
 */
#include "support/card_photo.h"

#include <algorithm>
#include <cmath>
#include <random>

#include "core/photo/tone_model.h"

namespace vt::test {

Pixels photograph(const ColourCard& card, const std::vector<Filament>& truth, const Camera& camera)
{
    ColourPlate plate = card.plate;
    plate.model.filaments = truth;
    // Sizes are millimetres times pixels per millimetre, rounded: 60 mm at 8 px/mm gives 480
    // pixels.
    const int w = static_cast<int>(std::lround(card.width * camera.pixelsPerMm));
    const int h = static_cast<int>(std::lround(card.height * camera.pixelsPerMm));
    const double base = kColourCardBaseLayers * kColourCardLayer;
    std::vector<Rgb> light(static_cast<std::size_t>(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Pixel centres map into [0, 1), and the min keeps the index on the last cell should
            // fx × columns reach columns.
            const double fx = (x + 0.5) / w, fy = (y + 0.5) / h;
            const int u = std::min(static_cast<int>(fx * plate.columns), plate.columns - 1);
            const int v = std::min(static_cast<int>(fy * plate.rows), plate.rows - 1);
            Rgb l = plate.light(u, v);
            // Cells whose mask entry is false take 1 / lightPerMm^base per channel, from the
            // filament at index card.relief.
            if (!plate.mask[plate.cell(u, v)])
                for (std::size_t c = 0; c < 3; ++c)
                    l[c] = 1 / std::pow(truth[static_cast<std::size_t>(card.relief)].lightPerMm[c], base);
            for (double& value : l)
                value *= camera.lamp(fx, fy);
            light[static_cast<std::size_t>(y) * w + x] = l;
        }
    // A box blur run three times is close to a Gaussian.
    for (int pass = 0; camera.blur > 0 && pass < 3; ++pass)
        for (int axis = 0; axis < 2; ++axis) {
            std::vector<Rgb> out(light.size());
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    Rgb sum{};
                    int n = 0;
                    for (int d = -camera.blur; d <= camera.blur; ++d) {
                        const int sx = axis == 0 ? std::clamp(x + d, 0, w - 1) : x;
                        const int sy = axis == 1 ? std::clamp(y + d, 0, h - 1) : y;
                        for (std::size_t c = 0; c < 3; ++c)
                            sum[c] += light[static_cast<std::size_t>(sy) * w + sx][c];
                        ++n;
                    }
                    for (std::size_t c = 0; c < 3; ++c)
                        out[static_cast<std::size_t>(y) * w + x][c] = sum[c] / n;
                }
            light = std::move(out);
        }
    // The fixed seed gives the same noise on every run.
    std::mt19937 random(7);
    // Noise is given in sRGB steps: a noise of 2 is a standard deviation of 2/255.
    std::normal_distribution<double> noise(0, camera.noise / 255);
    std::vector<std::uint8_t> rgba(light.size() * 4, 255);
    for (std::size_t i = 0; i < light.size(); ++i)
        for (std::size_t c = 0; c < 3; ++c) {
            // Light is clamped to [0, 1] before encoding, noise is added after it, and the result
            // is rounded to a byte; alpha stays 255 from the initial fill.
            const double encoded = linearToSrgb(std::clamp(light[i][c], 0.0, 1.0)) + (camera.noise > 0 ? noise(random) : 0);
            rgba[i * 4 + c] = static_cast<std::uint8_t>(std::clamp(std::lround(encoded * 255), 0L, 255L));
        }
    return Pixels(w, h, std::move(rgba));
}

} // namespace vt::test
