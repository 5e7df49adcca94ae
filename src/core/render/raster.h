#pragma once
// Rasteriser for the renderer's triangle batches: fills triangles with their
// corner colours interpolated, over the viewer's radial background, into a
// plain RGBA image of any size. A batch that carries depths is drawn with a
// depth test per pixel, so what lies nearer the eye wins whatever the order
// of the triangles; one without is drawn in order, later over earlier.
//
// Coverage is decided at pixel centres with exact integer edge functions on
// corners snapped to 1/256 pixel, and a centre lying exactly on an edge belongs
// to the triangle for which that edge is a top or a left edge. Triangles that
// share an edge therefore leave no crack between them and never both draw the
// same pixel.
#include <algorithm>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "core/render/render.h"

namespace vt {

// 8-bit RGBA pixels, row by row from the top (width words per row). Each 32-bit
// word holds one pixel as an `Argb` value, 0xAARRGGBB: the native layout of
// 32-bit RGB images in the usual toolkits, so a frame is shown by copying it,
// without converting a pixel.
struct RgbaImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;

    // The pixel at column x, row y, as an opaque colour (its alpha is dropped).
    Argb colorAt(int x, int y) const;
};

// One pixel word from a colour: the colour itself, made opaque.
constexpr std::uint32_t pixelWord(Argb color)
{
    return color | 0xFF000000u;
}

// The viewer's background: a radial gradient from the centre colour to the
// rim colour at the image's corners. Normal view: deep blue, (20, 54, 90) to
// (4, 12, 24); lit view: a dark room, (26, 18, 8) to (5, 3, 2). The gradient
// spans a few dozen levels over a thousand pixels or more, so it is quantised
// to bytes through an 8 × 8 ordered dither: no visible rings, and the same
// pixels for the same size every time, so nothing flickers from frame to frame.
void paintBackground(RgbaImage& image, bool lit);

// Per pixel, the nearness of what was drawn there: the depth values of the
// batch (larger is nearer), 0 where nothing was drawn. Row by row like the
// image it belongs to.
using DepthBuffer = std::vector<float>;

// Draws the batch's triangles over what the image holds, each corner colour
// interpolated across its triangle. Triangles of either winding are drawn;
// ones with a corner that is not a number or lies more than 2^21 pixels from
// the image are skipped, as such corners only come from broken data.
//
// When the batch has depths, a pixel is drawn only when the triangle's depth
// there, interpolated linearly across it, is at least the buffer's (a tie goes
// to the later triangle, as without depths), and the buffer then takes it.
// `depth` holds one value per pixel of the image; a new frame starts with it
// filled with 0. The overload without one uses a buffer of its own.
void fillTriangles(RgbaImage& image, const TriangleBatch& batch);
void fillTriangles(RgbaImage& image, DepthBuffer& depth, const TriangleBatch& batch);

namespace raster {

inline constexpr int kSubpixelBits = 8;
inline constexpr double kGuardBand = 1 << 21; // pixels

// A triangle ready for scanning, corners snapped to fixed point and ordered so
// that its area is positive. Edge k (opposite corner k) at pixel (x, y) is
// a[k]·x + b[k]·y + c[k]: at least 0 exactly for the covered pixel centres
// (the top-left rule is folded into c[k]); adding `bias[k]` gives the plain edge
// function, which over `area` is corner k's barycentric weight.
struct Edges {
    std::int64_t a[3], b[3], c[3];
    std::int64_t bias[3];
    std::int64_t area;
    int order[3]; // batch corner of each snapped corner
    int xMin, yMin, xMax, yMax; // pixel box to scan, inclusive, inside the image
};

// Pixel columns [x0, x1) of rows [y0, y1); empty while x0 ≥ x1 or y0 ≥ y1.
struct PixelBox {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;

    bool empty() const { return x0 >= x1 || y0 >= y1; }
    // Grows to hold a triangle's pixel box.
    void add(const Edges& e)
    {
        if (empty()) {
            *this = {e.xMin, e.yMin, e.xMax + 1, e.yMax + 1};
            return;
        }
        x0 = std::min(x0, e.xMin), y0 = std::min(y0, e.yMin);
        x1 = std::max(x1, e.xMax + 1), y1 = std::max(y1, e.yMax + 1);
    }
};

// Nothing when the triangle is degenerate, lies outside the image or is broken.
std::optional<Edges> setUp(std::span<const float, 6> corners, int width, int height);

// Calls span(y, xBegin, xEnd) for every row holding covered pixels, with the
// covered columns [xBegin, xEnd).
template <typename SpanFn>
void forEachSpan(const Edges& e, SpanFn&& span)
{
    for (int y = e.yMin; y <= e.yMax; ++y) {
        std::int64_t w0 = e.a[0] * e.xMin + e.b[0] * y + e.c[0];
        std::int64_t w1 = e.a[1] * e.xMin + e.b[1] * y + e.c[1];
        std::int64_t w2 = e.a[2] * e.xMin + e.b[2] * y + e.c[2];
        int begin = -1, x = e.xMin;
        for (; x <= e.xMax; ++x, w0 += e.a[0], w1 += e.a[1], w2 += e.a[2]) {
            if ((w0 | w1 | w2) >= 0) {
                if (begin < 0)
                    begin = x;
            } else if (begin >= 0) {
                break; // a triangle covers one run per row
            }
        }
        if (begin >= 0)
            span(y, begin, x);
    }
}

// The covered pixels of one triangle (x, y of three corners, pixels, y down) in
// an image of the given size, row by row.
template <typename SpanFn>
void coverTriangle(std::span<const float, 6> corners, int width, int height, SpanFn&& span)
{
    if (const std::optional<Edges> edges = setUp(corners, width, height))
        forEachSpan(*edges, span);
}

} // namespace raster

// Draws whole viewer frames into one image kept between frames. The background
// of the last size and look is kept too, and so is a depth buffer: a frame
// costs restoring both where the last frame's triangles lay, and the new
// triangles.
class FramePainter {
public:
    // The background of the look, then the batch when there is one. A width or
    // height of zero or less gives an empty image.
    const RgbaImage& paint(int width, int height, bool lit, const std::optional<TriangleBatch>& batch);
    const RgbaImage& image() const { return image_; }

private:
    RgbaImage background_;
    bool backgroundLit_ = false;
    RgbaImage image_;
    DepthBuffer depth_;
    raster::PixelBox drawn_; // the pixels the last frame's triangles may have touched
};

} // namespace vt
