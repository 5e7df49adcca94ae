#include "core/raster.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstring>

namespace vt {

Argb RgbaImage::colorAt(int x, int y) const
{
    assert(x >= 0 && y >= 0 && x < width && y < height);
    std::uint8_t rgba[4];
    std::memcpy(rgba, &pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                              static_cast<std::size_t>(x)],
                4);
    return argb(rgba[0], rgba[1], rgba[2]);
}

void paintBackground(RgbaImage& image, bool lit)
{
    const Argb centre = lit ? argb(26, 18, 8) : argb(20, 54, 90);
    const Argb rim = lit ? argb(5, 3, 2) : argb(4, 12, 24);
    const int w = image.width, h = image.height;
    if (w <= 0 || h <= 0)
        return;
    // The gradient reaches the rim colour at the corners, so no part of the
    // canvas is a flat band of it whatever the aspect.
    const double radius = std::hypot(w, h) / 2;
    auto mix = [](int from, int to, double t) { return static_cast<int>(std::round(from + (to - from) * t)); };
    for (int y = 0; y < h; ++y) {
        const double dy = y + 0.5 - h / 2.0;
        std::uint32_t* row = &image.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(w)];
        for (int x = 0; x < w; ++x) {
            const double dx = x + 0.5 - w / 2.0;
            const double t = std::min(std::sqrt(dx * dx + dy * dy) / radius, 1.0);
            row[x] = rgbaWord(argb(mix(redOf(centre), redOf(rim), t), mix(greenOf(centre), greenOf(rim), t),
                                   mix(blueOf(centre), blueOf(rim), t)));
        }
    }
}

namespace raster {
namespace {

// Half away from zero, without a library call: the value is known to be finite
// and well inside the 64-bit range here.
std::int64_t toFixed(double v)
{
    return static_cast<std::int64_t>(v + (v < 0 ? -0.5 : 0.5));
}

// The body of setUp, inlined into the fill loop, where it runs once per triangle.
inline bool setUpInto(const float* corners, int width, int height, Edges& e)
{
    constexpr double unit = 1 << kSubpixelBits;
    constexpr std::int64_t half = std::int64_t{1} << (kSubpixelBits - 1);
    std::int64_t x[3], y[3];
    for (int k = 0; k < 3; ++k) {
        const double px = corners[2 * k], py = corners[2 * k + 1];
        // Also false for anything that is not a number.
        if (!(std::abs(px) <= kGuardBand + width && std::abs(py) <= kGuardBand + height))
            return false;
        x[k] = toFixed(px * unit);
        y[k] = toFixed(py * unit);
    }

    // Pixel centres (i + 1/2) inside the corners' box, clipped to the image.
    auto firstCentre = [](std::int64_t v) { return -((half - v) >> kSubpixelBits); };
    auto lastCentre = [](std::int64_t v) { return (v - half) >> kSubpixelBits; };
    const std::int64_t x0 = std::max<std::int64_t>(firstCentre(std::min({x[0], x[1], x[2]})), 0);
    const std::int64_t x1 = std::min<std::int64_t>(lastCentre(std::max({x[0], x[1], x[2]})), width - 1);
    const std::int64_t y0 = std::max<std::int64_t>(firstCentre(std::min({y[0], y[1], y[2]})), 0);
    const std::int64_t y1 = std::min<std::int64_t>(lastCentre(std::max({y[0], y[1], y[2]})), height - 1);
    if (x0 > x1 || y0 > y1)
        return false;

    e.order[0] = 0, e.order[1] = 1, e.order[2] = 2;
    e.area = (x[1] - x[0]) * (y[2] - y[0]) - (y[1] - y[0]) * (x[2] - x[0]);
    if (e.area == 0)
        return false;
    if (e.area < 0) {
        std::swap(x[1], x[2]);
        std::swap(y[1], y[2]);
        std::swap(e.order[1], e.order[2]);
        e.area = -e.area;
    }
    e.xMin = static_cast<int>(x0), e.xMax = static_cast<int>(x1);
    e.yMin = static_cast<int>(y0), e.yMax = static_cast<int>(y1);

    for (int k = 0; k < 3; ++k) {
        const int from = (k + 1) % 3, to = (k + 2) % 3;
        const std::int64_t dx = x[to] - x[from], dy = y[to] - y[from];
        // With y down and a positive area the inside lies to the right of each
        // edge: an edge running up is a left edge, one running right along a
        // row is a top edge. Centres on any other edge belong to the neighbour.
        const bool topLeft = dy < 0 || (dy == 0 && dx > 0);
        e.bias[k] = topLeft ? 0 : 1;
        e.a[k] = -dy * (1 << kSubpixelBits);
        e.b[k] = dx * (1 << kSubpixelBits);
        e.c[k] = dx * (half - y[from]) - dy * (half - x[from]) - e.bias[k];
    }
    return true;
}

} // namespace

std::optional<Edges> setUp(std::span<const float, 6> corners, int width, int height)
{
    Edges e;
    if (!setUpInto(corners.data(), width, height, e))
        return std::nullopt;
    return e;
}

} // namespace raster

namespace {

void fillFlat(RgbaImage& image, const raster::Edges& edges, Argb color)
{
    const std::uint32_t word = rgbaWord(color);
    raster::forEachSpan(edges, [&](int y, int begin, int end) {
        std::uint32_t* row = &image.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(image.width)];
        std::fill(row + begin, row + end, word);
    });
}

void fillShaded(RgbaImage& image, const raster::Edges& e, const Argb* colors)
{
    // Colour = corner 0's + weight 1 · (corner 1 − corner 0) + weight 2 · (corner 2 − corner 0),
    // the weights being the exact edge functions over the area, started
    // afresh at each span so that no error builds up down the triangle.
    const Argb c0 = colors[e.order[0]], c1 = colors[e.order[1]], c2 = colors[e.order[2]];
    const float base[3] = {float(redOf(c0)), float(greenOf(c0)), float(blueOf(c0))};
    const float to1[3] = {float(redOf(c1) - redOf(c0)), float(greenOf(c1) - greenOf(c0)),
                          float(blueOf(c1) - blueOf(c0))};
    const float to2[3] = {float(redOf(c2) - redOf(c0)), float(greenOf(c2) - greenOf(c0)),
                          float(blueOf(c2) - blueOf(c0))};
    const double inverseArea = 1.0 / static_cast<double>(e.area);
    float step[3];
    for (int ch = 0; ch < 3; ++ch)
        step[ch] = static_cast<float>((e.a[1] * to1[ch] + e.a[2] * to2[ch]) * inverseArea);
    auto byte = [](float v) { return static_cast<int>(std::clamp(v + 0.5f, 0.0f, 255.0f)); };

    raster::forEachSpan(e, [&](int y, int begin, int end) {
        const double w1 = static_cast<double>(e.a[1] * begin + e.b[1] * y + e.c[1] + e.bias[1]) * inverseArea;
        const double w2 = static_cast<double>(e.a[2] * begin + e.b[2] * y + e.c[2] + e.bias[2]) * inverseArea;
        float value[3];
        for (int ch = 0; ch < 3; ++ch)
            value[ch] = static_cast<float>(base[ch] + w1 * to1[ch] + w2 * to2[ch]);
        std::uint32_t* row = &image.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(image.width)];
        for (int x = begin; x < end; ++x) {
            row[x] = rgbaWord(argb(byte(value[0]), byte(value[1]), byte(value[2])));
            value[0] += step[0], value[1] += step[1], value[2] += step[2];
        }
    });
}

} // namespace

void fillTriangles(RgbaImage& image, const TriangleBatch& batch)
{
    assert(image.pixels.size() == static_cast<std::size_t>(std::max(image.width, 0)) *
                                      static_cast<std::size_t>(std::max(image.height, 0)));
    assert(batch.positions.size() == batch.size() * 6);
    raster::Edges edges;
    for (std::size_t t = 0; t < batch.size(); ++t) {
        if (!raster::setUpInto(&batch.positions[t * 6], image.width, image.height, edges))
            continue;
        const Argb* colors = &batch.colors[t * 3];
        if (colors[0] == colors[1] && colors[1] == colors[2])
            fillFlat(image, edges, colors[0]);
        else
            fillShaded(image, edges, colors);
    }
}

const RgbaImage& FramePainter::paint(int width, int height, bool lit, const std::optional<TriangleBatch>& batch)
{
    width = std::max(width, 0);
    height = std::max(height, 0);
    const std::size_t size = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    if (background_.width != width || background_.height != height || backgroundLit_ != lit) {
        background_ = {width, height, std::vector<std::uint32_t>(size)};
        backgroundLit_ = lit;
        paintBackground(background_, lit);
    }
    image_.width = width;
    image_.height = height;
    image_.pixels.assign(background_.pixels.begin(), background_.pixels.end());
    if (batch)
        fillTriangles(image_, *batch);
    return image_;
}

} // namespace vt
