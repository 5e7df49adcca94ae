#pragma once
// Subject masks: which cells of a coarse grid laid over a photo belong to its
// subject, and the small mask tools the generators share.
//
// Grid layout: gw columns × gh rows; cell (x, y) has the row-major index
// y·gw + x (x to the right, y downward from the photo's top row). Every array
// here is laid out so: a mask holds gw·gh bytes (1 for the subject, or inside
// floodBackground for the background; 0 for the rest), a colour grid holds
// 3·gw·gh floats (red, green, blue of each cell in [0, 1], composited over
// white). Every function is pure and returns a new array; fills use explicit
// stacks, so a region of any size is filled without deep calls.
//
// The subject is found on the assumption that the background touches the
// photo's border: border colours are clustered, cells of those colours that
// are reachable from the border through smoothly changing colour are
// background, and the largest connected region of the rest is the subject.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "core/photo/image_tools.h"

namespace vt {

using Mask = std::vector<std::uint8_t>;
using ColourGrid = std::vector<float>;
using Colour = std::array<double, 3>;

// The cells holding a set value: first column and row, and one past the last
// column and row (x1, y1 exclusive).
struct MaskBounds {
    int x0 = 0;
    int y0 = 0;
    int x1 = 0;
    int y1 = 0;
    bool operator==(const MaskBounds&) const = default;
};

// Subject mask of `pixels` on a grid of gh rows × gw columns (the row count
// comes first). `tolerance` is a colour distance in channel units (0 … 1,
// e.g. 0.18): a cell within it (root-mean-square over the channels) of a
// border colour may be background; the lower border uses two thirds of it.
// When nothing is left for a subject the whole grid is the subject (all ones).
// A grid narrower or lower than 2 cells has no border to learn from and is all
// ones too; an empty photo reads white.
Mask figureMask(const Pixels& pixels, int gh, int gw, double tolerance);

// Two passes of a 3 × 3 majority: a cell becomes 1 when more than 4 cells of
// its neighbourhood inside the grid (itself included) are set. Corners, with
// only 4 neighbours inside, always clear.
Mask smoothMask(std::span<const std::uint8_t> mask, int gw, int gh);

// Bounds of the non-zero cells, or nothing when every cell is 0.
std::optional<MaskBounds> maskBounds(std::span<const std::uint8_t> mask, int gw, int gh);

// For cells whose mask value is 1: the chessboard distance d to the nearest
// cell that is not, or to the outside of the grid (a border cell has d = 1),
// written as d for d ≤ n and 255 deeper inside; 0 for every other cell.
// n is capped at 254 so that 255 keeps its meaning.
Mask edgeDistance(std::span<const std::uint8_t> mask, int gw, int gh, int n);

// Square minimum filter of side 2r + 1 (a cell stays 1 only when every cell
// of that square inside the grid is non-zero); the outside counts as set, so
// the grid border never erodes a mask. r ≤ 0 copies the mask (as 0/1).
// Linear in the cell count whatever r is.
Mask erode(std::span<const std::uint8_t> mask, int gw, int gh, int r);

// --- building blocks of figureMask, exposed for their tests ---

// Nearest photo pixel to each cell centre, composited over white.
ColourGrid sampleColours(const Pixels& pixels, int gw, int gh);

// Six colour centres after twelve rounds of k-means over the colours of the
// listed cells (a cell listed twice counts twice); no centres for no cells.
std::vector<Colour> kMeans(std::span<const float> colours, std::span<const int> cells);

// Cells reachable from the seeds through candidate cells (within `tolerance`
// of a centre, then eroded by r) whose neighbours differ by less than 0.12 in
// every channel; 1 marks the background.
Mask floodBackground(std::span<const float> colours, int gw, int gh, std::span<const Colour> centres,
                     std::span<const int> seeds, int r, double tolerance);

} // namespace vt
