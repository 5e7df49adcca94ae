/*
 * Proposes a crop on a reduced grid of the photo: autoCrop returns the full frame for tiny photos,
 * sizes the grid with autoCropGrid, then either bounds the subject mask or trims plain borders.
 * Both paths work in grid cells and divide by the grid's width and height before normCrop, so the
 * rectangle comes out as fractions of the frame whatever the photo's size.
 */
#include "core/photo/auto_crop.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/photo/subject_mask.h"

namespace vt {

namespace {

constexpr int kMaxGridSide = 320;
constexpr int kMinGridSide = 8;
// Photos this small on either side are never cropped.
constexpr int kTooSmall = 7;
// A trimmed edge stops this many cells short of the opposite one.
constexpr int kKeepCells = 8;
constexpr double kNearBlack = 0.12;
constexpr double kNearWhite = 0.94;
constexpr double kFlatSpread = 0.05;
constexpr double kSubjectMargin = 0.04;

CropRect subjectCrop(const Pixels& pixels, const CropGrid& grid, double tolerance)
{
    Mask mask = figureMask(pixels, grid.h, grid.w, tolerance);
    auto box = maskBounds(mask, grid.w, grid.h);
    if (!box)
        return kFullFrame;
    // The margin grows with the box plus a fixed cell: a box from x0 = 50 to x1 = 150 on a
    // 200-cell grid gives mx = 100 · 0.04 + 1 = 5, so the crop runs from 45 / 200 = 0.225 to 155 /
    // 200 = 0.775.
    double mx = (box->x1 - box->x0) * kSubjectMargin + 1;
    double my = (box->y1 - box->y0) * kSubjectMargin + 1;
    return normCrop(CropRect{(box->x0 - mx) / grid.w, (box->y0 - my) / grid.h, (box->x1 + mx) / grid.w,
                             (box->y1 + my) / grid.h});
}

CropRect borderCrop(const Pixels& pixels, const CropGrid& grid)
{
    const int sw = grid.w;
    const int sh = grid.h;
    // Photo column and row of every grid column and row (lumAt clamps them).
    std::vector<int> px(sw);
    std::vector<int> py(sh);
    for (int x = 0; x < sw; ++x)
        px[x] = static_cast<int>(std::floor(x / grid.scale));
    for (int y = 0; y < sh; ++y)
        py[y] = static_cast<int>(std::floor(y / grid.scale));
    // lum reads through the px / py tables, so each cell's photo position is computed once rather
    // than on every row and column scan.
    auto lum = [&](int x, int y) { return pixels.lumAt(px[x], py[y]); };
    auto plain = [](double r) { return r < kNearBlack || r > kNearWhite; };
    // A line of `count` cells is flat when its reference is plain and every
    // cell lies within kFlatSpread of it.
    auto flat = [&](double r, int count, auto&& lumOf) {
        if (!plain(r))
            return false;
        for (int i = 0; i < count; ++i)
            if (!(std::abs(lumOf(i) - r) <= kFlatSpread))
                return false;
        return true;
    };
    auto flatRow = [&](int y, double r) { return flat(r, sw, [&](int x) { return lum(x, y); }); };
    auto flatCol = [&](int x, double r) { return flat(r, sh, [&](int y) { return lum(x, y); }); };
    // Every line is compared with its edge's middle sample, not with its own, so a border that
    // slowly drifts stops being trimmed once it moves more than kFlatSpread from that sample.
    const double topRef = lum(sw / 2, 0);
    const double bottomRef = lum(sw / 2, sh - 1);
    const double leftRef = lum(0, sh / 2);
    const double rightRef = lum(sw - 1, sh / 2);

    int top = 0;
    // Top, bottom, left and right are trimmed in that order, and bottom and right stop short of
    // what top and left already took; on the minimum 8-cell side, top < 0 and 7 > 8 both fail, so
    // such a side is never trimmed.
    while (top < sh - kKeepCells && flatRow(top, topRef))
        ++top;
    int bottom = sh;
    while (bottom - 1 > top + kKeepCells && flatRow(bottom - 1, bottomRef))
        --bottom;
    int left = 0;
    while (left < sw - kKeepCells && flatCol(left, leftRef))
        ++left;
    int right = sw;
    while (right - 1 > left + kKeepCells && flatCol(right - 1, rightRef))
        --right;
    return normCrop(CropRect{static_cast<double>(left) / sw, static_cast<double>(top) / sh,
                             static_cast<double>(right) / sw, static_cast<double>(bottom) / sh});
}

} // namespace

CropGrid autoCropGrid(int photoW, int photoH)
{
    CropGrid grid;
    // Example: a 2000 × 20 photo gives scale 320 / 2000 = 0.16, so w = 320 and h = round(3.2) = 3,
    // raised to 8; a 100 × 50 photo keeps scale 1 and a 100 × 50 grid.
    grid.scale = std::min(1.0, static_cast<double>(kMaxGridSide) / std::max({photoW, photoH, 1}));
    grid.w = std::max(kMinGridSide, static_cast<int>(std::round(photoW * grid.scale)));
    grid.h = std::max(kMinGridSide, static_cast<int>(std::round(photoH * grid.scale)));
    return grid;
}

CropRect autoCrop(const Pixels& pixels, bool subject, double tolerance)
{
    if (pixels.w() <= kTooSmall || pixels.h() <= kTooSmall)
        return kFullFrame;
    CropGrid grid = autoCropGrid(pixels.w(), pixels.h());
    return subject ? subjectCrop(pixels, grid, tolerance) : borderCrop(pixels, grid);
}

} // namespace vt
