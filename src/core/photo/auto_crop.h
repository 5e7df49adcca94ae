#pragma once
// Automatic crop: a proposed crop rectangle around a photo's subject, or
// without its plain black or white borders.
#include "core/photo/image_tools.h"

namespace vt {

// Background tolerance for designs that carry none of their own.
inline constexpr double kDefaultCropTolerance = 0.18;

// The reduced grid the automatic crop examines: at most 320 cells on the long
// side (never scaled up), at least 8 on each; cell (x, y) stands for photo
// pixel (⌊x / scale⌋, ⌊y / scale⌋), clamped into the photo.
struct CropGrid {
    int w = 0;
    int h = 0;
    double scale = 1.0;
};
CropGrid autoCropGrid(int photoW, int photoH);

// Subject mode (`subject` set): the bounding box of the subject mask (with
// `tolerance`, a colour distance such as 0.18) on the reduced grid, widened
// by 4 % of the box plus one cell on each side. Border mode: trims rows and
// columns that are flat (within 0.05) against a near-black (< 0.12) or
// near-white (> 0.94) reference taken at the middle of each edge, top first,
// then bottom, left, right, never closer than 8 cells to the opposite edge.
// Never fails: photos of 7 pixels or less on a side, a mask without subject
// and a result narrower than 4 % give the whole frame.
CropRect autoCrop(const Pixels& pixels, bool subject, double tolerance = kDefaultCropTolerance);

} // namespace vt
