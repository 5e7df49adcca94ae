#include "core/render/raster.h"

#include <algorithm>
#include <cassert>
#include <cmath>

namespace vt {

Argb RgbaImage::colorAt(int x, int y) const
{
    assert(x >= 0 && y >= 0 && x < width && y < height);
    return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)] |
           0xFF000000u;
}

namespace {

// The thresholds of an 8 × 8 ordered (Bayer) dither: each of 0–63 once, spread
// so that any share of them above a level is scattered evenly over the block.
constexpr std::uint8_t kBayer[8][8] = {
    {0, 32, 8, 40, 2, 34, 10, 42},   {48, 16, 56, 24, 50, 18, 58, 26},
    {12, 44, 4, 36, 14, 46, 6, 38},  {60, 28, 52, 20, 62, 30, 54, 22},
    {3, 35, 11, 43, 1, 33, 9, 41},   {51, 19, 59, 27, 49, 17, 57, 25},
    {15, 47, 7, 39, 13, 45, 5, 37},  {63, 31, 55, 23, 61, 29, 53, 21},
};

} // namespace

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
    // A level between two bytes becomes the upper one at the share of the
    // block's pixels that it lies above the lower one, so each 8 × 8 block
    // averages to the exact gradient. A whole level (the centre) stays itself.
    // Levels are never negative, so truncating is rounding down.
    auto mix = [](int from, int to, double t, double threshold) {
        return static_cast<int>(from + (to - from) * t + threshold);
    };
    for (int y = 0; y < h; ++y) {
        const double dy = y + 0.5 - h / 2.0;
        std::uint32_t* row = &image.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(w)];
        const std::uint8_t* thresholds = kBayer[y & 7];
        for (int x = 0; x < w; ++x) {
            const double dx = x + 0.5 - w / 2.0;
            const double t = std::min(std::sqrt(dx * dx + dy * dy) / radius, 1.0);
            const double threshold = (thresholds[x & 7] + 0.5) / 64;
            row[x] = pixelWord(argb(mix(redOf(centre), redOf(rim), t, threshold),
                                   mix(greenOf(centre), greenOf(rim), t, threshold),
                                   mix(blueOf(centre), blueOf(rim), t, threshold)));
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

std::uint32_t* rowOf(RgbaImage& image, int y)
{
    return &image.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(image.width)];
}

// The depth test's state for one triangle: where its rows lie in the depth
// buffer, and its corners' depths as a plane over the pixels. Without a
// buffer, nothing is tested.
struct DepthPlane {
    float* buffer = nullptr;
    std::size_t stride = 0;
    double base = 0, to1 = 0, to2 = 0; // corner 0's depth, and towards corners 1 and 2
    float step = 0;                    // per pixel along a row

    DepthPlane() = default;
    DepthPlane(DepthBuffer& depth, int width, const raster::Edges& e, const float* corners, double inverseArea)
        : buffer(depth.data()), stride(static_cast<std::size_t>(width)), base(corners[e.order[0]]),
          to1(static_cast<double>(corners[e.order[1]]) - base), to2(static_cast<double>(corners[e.order[2]]) - base),
          step(static_cast<float>((static_cast<double>(e.a[1]) * to1 + static_cast<double>(e.a[2]) * to2) *
                                  inverseArea))
    {
    }
    float* row(int y) const { return buffer + static_cast<std::size_t>(y) * stride; }
    // At the centre of pixel (x, y), from the exact edge functions, so that no
    // error builds up from span to span.
    float at(const raster::Edges& e, int x, int y, double inverseArea) const
    {
        const double w1 = static_cast<double>(e.a[1] * x + e.b[1] * y + e.c[1] + e.bias[1]) * inverseArea;
        const double w2 = static_cast<double>(e.a[2] * x + e.b[2] * y + e.c[2] + e.bias[2]) * inverseArea;
        return static_cast<float>(base + w1 * to1 + w2 * to2);
    }
};

// The depth test of one pixel, without a branch: whether a pixel passes
// changes too often where surfaces cross or meet for a branch to be guessed.
// A tie passes, as the later of two triangles drawn in order wins.
inline void testAndWrite(std::uint32_t& pixel, float& nearness, std::uint32_t word, float z)
{
    const float held = nearness;
    const std::uint32_t pass = 0u - static_cast<std::uint32_t>(z >= held);
    pixel = (word & pass) | (pixel & ~pass);
    nearness = std::max(held, z);
}

void fillFlat(RgbaImage& image, const raster::Edges& edges, Argb color)
{
    const std::uint32_t word = pixelWord(color);
    raster::forEachSpan(edges, [&](int y, int begin, int end) {
        std::uint32_t* row = rowOf(image, y);
        std::fill(row + begin, row + end, word);
    });
}

void fillFlatTested(RgbaImage& image, const DepthPlane& depth, const raster::Edges& e, Argb color)
{
    const std::uint32_t word = pixelWord(color);
    const double inverseArea = 1.0 / static_cast<double>(e.area);
    raster::forEachSpan(e, [&](int y, int begin, int end) {
        std::uint32_t* row = rowOf(image, y);
        float* nearness = depth.row(y);
        float z = depth.at(e, begin, y, inverseArea);
        for (int x = begin; x < end; ++x, z += depth.step)
            testAndWrite(row[x], nearness[x], word, z);
    });
}

template <bool tested>
void fillShaded(RgbaImage& image, const DepthPlane& depth, const raster::Edges& e, const Argb* colors)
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
        std::uint32_t* row = rowOf(image, y);
        if constexpr (tested) {
            float* nearness = depth.row(y);
            float z = depth.at(e, begin, y, inverseArea);
            for (int x = begin; x < end; ++x, z += depth.step) {
                testAndWrite(row[x], nearness[x], pixelWord(argb(byte(value[0]), byte(value[1]), byte(value[2]))), z);
                value[0] += step[0], value[1] += step[1], value[2] += step[2];
            }
        } else {
            for (int x = begin; x < end; ++x) {
                row[x] = pixelWord(argb(byte(value[0]), byte(value[1]), byte(value[2])));
                value[0] += step[0], value[1] += step[1], value[2] += step[2];
            }
        }
    });
}

// Both fills, with the depth buffer when there is one (a batch with depths).
// Gives the box of the pixels the triangles may have touched.
raster::PixelBox fill(RgbaImage& image, DepthBuffer* depth, const TriangleBatch& batch)
{
    raster::PixelBox touched;
    assert(image.pixels.size() == static_cast<std::size_t>(std::max(image.width, 0)) *
                                      static_cast<std::size_t>(std::max(image.height, 0)));
    assert(batch.positions.size() == batch.size() * 6);
    assert(!depth || (batch.depths.size() == batch.size() * 3 && depth->size() == image.pixels.size()));
    raster::Edges edges;
    for (std::size_t t = 0; t < batch.size(); ++t) {
        if (!raster::setUpInto(&batch.positions[t * 6], image.width, image.height, edges))
            continue;
        touched.add(edges);
        const Argb* colors = &batch.colors[t * 3];
        const bool flat = colors[0] == colors[1] && colors[1] == colors[2];
        if (!depth) {
            if (flat)
                fillFlat(image, edges, colors[0]);
            else
                fillShaded<false>(image, DepthPlane(), edges, colors);
            continue;
        }
        const DepthPlane plane(*depth, image.width, edges, &batch.depths[t * 3],
                               1.0 / static_cast<double>(edges.area));
        if (flat)
            fillFlatTested(image, plane, edges, colors[0]);
        else
            fillShaded<true>(image, plane, edges, colors);
    }
    return touched;
}

} // namespace

void fillTriangles(RgbaImage& image, const TriangleBatch& batch)
{
    if (batch.depths.empty()) {
        fill(image, nullptr, batch);
        return;
    }
    DepthBuffer depth(image.pixels.size(), 0.0f);
    fill(image, &depth, batch);
}

void fillTriangles(RgbaImage& image, DepthBuffer& depth, const TriangleBatch& batch)
{
    fill(image, batch.depths.empty() ? nullptr : &depth, batch);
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
        image_ = background_;
        depth_.assign(size, 0.0f);
    } else if (!drawn_.empty()) {
        // Outside the last frame's triangles the image still is the
        // background and the depth buffer still empty: only their box is
        // restored, a fraction of the canvas for most views.
        const auto w = static_cast<std::size_t>(width);
        const auto from = static_cast<std::size_t>(drawn_.x0), count = static_cast<std::size_t>(drawn_.x1 - drawn_.x0);
        for (int y = drawn_.y0; y < drawn_.y1; ++y) {
            const std::size_t at = static_cast<std::size_t>(y) * w + from;
            std::copy_n(background_.pixels.begin() + static_cast<std::ptrdiff_t>(at), count,
                        image_.pixels.begin() + static_cast<std::ptrdiff_t>(at));
            std::fill_n(depth_.begin() + static_cast<std::ptrdiff_t>(at), count, 0.0f);
        }
    }
    drawn_ = {};
    if (batch)
        drawn_ = fill(image_, batch->depths.empty() ? nullptr : &depth_, *batch);
    return image_;
}

} // namespace vt
