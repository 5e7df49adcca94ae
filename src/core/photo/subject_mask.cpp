/*
 * Builds the subject mask and the grid tools it uses. figureMask samples one colour per cell and
 * splits the border into an upper and a lower seed list. kMeans clusters each list's colours, and
 * floodBackground grows background from the matching seeds, the lower one with a tighter
 * tolerance. The cells neither flood reached are eroded, and only the largest 4-connected region
 * is kept and smoothed by two majority passes. erode and edgeDistance work on any 0/1 grid; erode
 * splits its square filter into a row pass and a column pass through erodeLine.
 */
#include "core/photo/subject_mask.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <limits>

namespace vt {

namespace {

constexpr int kClusters = 6;
constexpr int kRounds = 12;
// Neighbouring background cells may differ by less than this in each channel.
constexpr double kFloodStep = 0.12;
// Share of the tolerance used for the lower border, where floors and tables
// often resemble the subject more than the sky or wall above does.
constexpr double kLowerTolerance = 0.67;

// Non-positive sizes give 0, so every loop over the cells runs zero times.
std::size_t cellCount(int gw, int gh)
{
    return gw > 0 && gh > 0 ? static_cast<std::size_t>(gw) * static_cast<std::size_t>(gh) : 0;
}

// The squared distance is compared with a squared limit, so no square root is needed.
double squaredDistance(const float* c, const Colour& centre)
{
    double dr = c[0] - centre[0];
    double dg = c[1] - centre[1];
    double db = c[2] - centre[2];
    return dr * dr + dg * dg + db * db;
}

// Minimum filter of side 2r + 1 along one line of n cells spaced `stride`
// apart; outside the line counts as set. `run` is scratch of n ints.
void erodeLine(const std::uint8_t* in, std::uint8_t* out, int n, std::ptrdiff_t stride, int r, int* run)
{
    // run[i]: set cells ending at i (looking back).
    int count = 0;
    for (int i = 0; i < n; ++i) {
        count = in[i * stride] ? count + 1 : 0;
        run[i] = count;
    }
    count = 0;
    for (int i = n - 1; i >= 0; --i) {
        count = in[i * stride] ? count + 1 : 0;
        bool back = run[i] >= std::min(r, i) + 1;
        bool ahead = count >= std::min(r, n - 1 - i) + 1;
        out[i * stride] = back && ahead ? 1 : 0;
    }
}

// Calls visit(j) for the cells left, right, above and below cell i, in that
// order, that lie inside a grid of n cells gw wide.
template <typename Visit>
void forEachNeighbour4(int i, int gw, std::size_t n, Visit&& visit)
{
    int x = i % gw;
    if (x > 0)
        visit(i - 1);
    if (x < gw - 1)
        visit(i + 1);
    if (i >= gw)
        visit(i - gw);
    // i + gw < n holds exactly when cell i is not in the last row.
    if (static_cast<std::size_t>(i) + gw < n)
        visit(i + gw);
}

// Largest 4-connected region of set cells, scanned in index order; the first
// found wins a tie. Returns the region as a 0/1 mask, or nothing when no cell
// is set.
std::optional<Mask> largestRegion(const Mask& mask, int gw, int gh)
{
    std::size_t n = cellCount(gw, gh);
    std::vector<std::int32_t> label(n, 0);
    std::vector<int> stack;
    std::int32_t next = 0;
    std::int32_t best = 0;
    std::size_t bestSize = 0;
    for (std::size_t start = 0; start < n; ++start) {
        if (!mask[start] || label[start])
            continue;
        // Labels start at 1, so 0 means unvisited. A cell is labelled when pushed, so each cell
        // enters the stack once.
        ++next;
        std::size_t size = 0;
        label[start] = next;
        stack.push_back(static_cast<int>(start));
        while (!stack.empty()) {
            int i = stack.back();
            stack.pop_back();
            ++size;
            forEachNeighbour4(i, gw, n, [&](int j) {
                if (mask[j] && !label[j]) {
                    label[j] = next;
                    stack.push_back(j);
                }
            });
        }
        // A strict comparison keeps the earlier region when sizes tie.
        if (size > bestSize) {
            bestSize = size;
            best = next;
        }
    }
    if (best == 0)
        return std::nullopt;
    Mask region(n);
    for (std::size_t i = 0; i < n; ++i)
        region[i] = label[i] == best ? 1 : 0;
    return region;
}

} // namespace

ColourGrid sampleColours(const Pixels& pixels, int gw, int gh)
{
    std::size_t n = cellCount(gw, gh);
    // The grid is prefilled with 1.0, so an empty photo returns all-white cells.
    ColourGrid colours(3 * n, 1.0f);
    int w = pixels.w();
    int h = pixels.h();
    if (w <= 0 || h <= 0)
        return colours;
    auto rgba = pixels.rgba();
    std::vector<int> column(gw);
    for (int x = 0; x < gw; ++x)
        column[x] = std::clamp(static_cast<int>(std::floor((x + 0.5) * w / gw)), 0, w - 1);
    for (int y = 0; y < gh; ++y) {
        int row = std::clamp(static_cast<int>(std::floor((y + 0.5) * h / gh)), 0, h - 1);
        const std::uint8_t* line = rgba.data() + 4 * static_cast<std::size_t>(row) * w;
        float* out = colours.data() + 3 * static_cast<std::size_t>(y) * gw;
        for (int x = 0; x < gw; ++x) {
            const std::uint8_t* p = line + 4 * column[x];
            double a = p[3] / 255.0;
            for (int k = 0; k < 3; ++k)
                out[3 * x + k] = static_cast<float>(p[k] / 255.0 * a + (1.0 - a));
        }
    }
    return colours;
}

std::vector<Colour> kMeans(std::span<const float> colours, std::span<const int> cells)
{
    if (cells.empty())
        return {};
    auto colourOf = [&](int cell) { return colours.data() + 3 * static_cast<std::size_t>(cell); };
    std::size_t count = cells.size();
    std::vector<Colour> centres(kClusters);
    for (std::size_t i = 0; i < kClusters; ++i) {
        // The starting centres are spread evenly through the list: with 11 cells they take cells
        // 0, 2, 4, 6, 8 and 10. With one cell all six start equal; later copies then lose every
        // tie to the first and keep their start.
        const float* c = colourOf(cells[i * (count - 1) / (kClusters - 1)]);
        centres[i] = {c[0], c[1], c[2]};
    }
    for (int round = 0; round < kRounds; ++round) {
        std::array<Colour, kClusters> sum{};
        std::array<std::size_t, kClusters> members{};
        for (int cell : cells) {
            const float* c = colourOf(cell);
            std::size_t nearest = 0;
            double nearestD = squaredDistance(c, centres[0]);
            for (std::size_t k = 1; k < kClusters; ++k) {
                double d = squaredDistance(c, centres[k]);
                // A strict comparison sends a tied cell to the lowest-numbered centre.
                if (d < nearestD) {
                    nearestD = d;
                    nearest = k;
                }
            }
            for (int ch = 0; ch < 3; ++ch)
                sum[nearest][ch] += c[ch];
            ++members[nearest];
        }
        for (std::size_t k = 0; k < kClusters; ++k)
            if (members[k] > 0)
                for (int ch = 0; ch < 3; ++ch)
                    centres[k][ch] = sum[k][ch] / static_cast<double>(members[k]);
    }
    return centres;
}

Mask floodBackground(std::span<const float> colours, int gw, int gh, std::span<const Colour> centres,
                     std::span<const int> seeds, int r, double tolerance)
{
    std::size_t n = cellCount(gw, gh);
    assert(colours.size() >= 3 * n);
    // Three squared channel differences against 3·tol² means the root-mean-square difference is
    // within tol; e.g. tol = 0.18 gives a limit of 0.0972.
    double limit = 3 * tolerance * tolerance;
    Mask candidate(n, 0);
    for (std::size_t i = 0; i < n; ++i) {
        const float* c = colours.data() + 3 * i;
        for (const Colour& centre : centres)
            if (squaredDistance(c, centre) <= limit) {
                candidate[i] = 1;
                break;
            }
    }
    // Erosion drops candidate areas narrower than 2r + 1 cells, so the flood cannot pass through
    // them.
    candidate = erode(candidate, gw, gh, r);

    Mask reached(n, 0);
    std::vector<int> stack;
    for (int seed : seeds) {
        assert(seed >= 0 && static_cast<std::size_t>(seed) < n);
        // Seeds outside the candidates start nothing, and a seed listed twice is pushed once.
        if (candidate[seed] && !reached[seed]) {
            reached[seed] = 1;
            stack.push_back(seed);
        }
    }
    while (!stack.empty()) {
        int i = stack.back();
        stack.pop_back();
        const float* c = colours.data() + 3 * static_cast<std::size_t>(i);
        forEachNeighbour4(i, gw, n, [&](int j) {
            if (reached[j] || !candidate[j])
                return;
            const float* d = colours.data() + 3 * static_cast<std::size_t>(j);
            for (int ch = 0; ch < 3; ++ch)
                if (!(std::abs(static_cast<double>(d[ch]) - c[ch]) < kFloodStep))
                    return;
            reached[j] = 1;
            stack.push_back(j);
        });
    }
    return reached;
}

Mask figureMask(const Pixels& pixels, int gh, int gw, double tolerance)
{
    std::size_t n = cellCount(gw, gh);
    // Parameter order is gh then gw; grids below 2 × 2 return all ones at once.
    if (gw < 2 || gh < 2)
        return Mask(n, 1);
    ColourGrid colours = sampleColours(pixels, gw, gh);

    // Split keeps at least one row in each part; e.g. gh = 10 gives 6, so rows 0–5 feed the upper
    // sides and rows 6–9 the lower. Corner cells are listed twice and so weigh double in kMeans.
    int split = std::clamp(static_cast<int>(std::floor(gh * 0.6)), 1, gh - 1);
    std::vector<int> upper;
    std::vector<int> lower;
    upper.reserve(gw + 2 * split);
    lower.reserve(gw + 2 * (gh - split));
    for (int x = 0; x < gw; ++x)
        upper.push_back(x);
    for (int y = 0; y < split; ++y) {
        upper.push_back(y * gw);
        upper.push_back(y * gw + gw - 1);
    }
    for (int x = 0; x < gw; ++x)
        lower.push_back((gh - 1) * gw + x);
    for (int y = split; y < gh; ++y) {
        lower.push_back(y * gw);
        lower.push_back(y * gw + gw - 1);
    }

    // The erosion radius grows with grid size: a longest side of 300 gives round(1.5) = 2, while
    // anything up to 299 gives 1.
    int r = std::max(1, static_cast<int>(std::round(std::max(gw, gh) / 200.0)));
    Mask up = floodBackground(colours, gw, gh, kMeans(colours, upper), upper, r, tolerance);
    Mask down = floodBackground(colours, gw, gh, kMeans(colours, lower), lower, r, tolerance * kLowerTolerance);

    Mask candidate(n);
    for (std::size_t i = 0; i < n; ++i)
        candidate[i] = !up[i] && !down[i] ? 1 : 0;
    candidate = erode(candidate, gw, gh, r);

    auto region = largestRegion(candidate, gw, gh);
    // No region left means the whole grid is the subject.
    if (!region)
        return Mask(n, 1);
    return smoothMask(*region, gw, gh);
}

Mask smoothMask(std::span<const std::uint8_t> mask, int gw, int gh)
{
    std::size_t n = cellCount(gw, gh);
    assert(mask.size() >= n);
    Mask cur(n);
    for (std::size_t i = 0; i < n; ++i)
        cur[i] = mask[i] ? 1 : 0;
    // Row sums of three, then column sums of those: each cell's 3 × 3 count.
    std::vector<std::uint8_t> across(n);
    // Counts reach at most 9, so they fit in a byte. `across` is filled in full before `cur` is
    // overwritten, so each pass reads only its own input.
    for (int pass = 0; pass < 2; ++pass) {
        for (int y = 0; y < gh; ++y) {
            const std::uint8_t* row = cur.data() + static_cast<std::size_t>(y) * gw;
            std::uint8_t* out = across.data() + static_cast<std::size_t>(y) * gw;
            for (int x = 0; x < gw; ++x)
                out[x] = static_cast<std::uint8_t>((x > 0 ? row[x - 1] : 0) + row[x] + (x < gw - 1 ? row[x + 1] : 0));
        }
        for (int y = 0; y < gh; ++y) {
            const std::uint8_t* mid = across.data() + static_cast<std::size_t>(y) * gw;
            const std::uint8_t* above = y > 0 ? mid - gw : nullptr;
            const std::uint8_t* below = y < gh - 1 ? mid + gw : nullptr;
            std::uint8_t* out = cur.data() + static_cast<std::size_t>(y) * gw;
            for (int x = 0; x < gw; ++x) {
                int sum = mid[x] + (above ? above[x] : 0) + (below ? below[x] : 0);
                // More than 4 is a majority of a full 3 × 3; an edge cell, with 6 cells inside,
                // needs 5 of them set.
                out[x] = sum > 4 ? 1 : 0;
            }
        }
    }
    return cur;
}

std::optional<MaskBounds> maskBounds(std::span<const std::uint8_t> mask, int gw, int gh)
{
    assert(mask.size() >= cellCount(gw, gh));
    // The start values are replaced by the first set cell. y1 can simply take y because rows are
    // scanned downward.
    MaskBounds b{std::numeric_limits<int>::max(), std::numeric_limits<int>::max(), -1, -1};
    for (int y = 0; y < gh; ++y) {
        const std::uint8_t* row = mask.data() + static_cast<std::size_t>(y) * gw;
        for (int x = 0; x < gw; ++x)
            if (row[x]) {
                b.x0 = std::min(b.x0, x);
                b.x1 = std::max(b.x1, x);
                b.y0 = std::min(b.y0, y);
                b.y1 = y;
            }
    }
    if (b.x1 < 0)
        return std::nullopt;
    ++b.x1;
    ++b.y1;
    return b;
}

Mask edgeDistance(std::span<const std::uint8_t> mask, int gw, int gh, int n)
{
    std::size_t cells = cellCount(gw, gh);
    assert(mask.size() >= cells);
    // The cap keeps 255 free to mean deeper than n.
    n = std::min(n, 254);
    // Two raster passes of the 8-neighbour chamfer with unit steps give the
    // exact chessboard distance; the outside of the grid counts as distance 0.
    constexpr int kFar = std::numeric_limits<int>::max() / 2;
    std::vector<int> d(cells);
    for (std::size_t i = 0; i < cells; ++i)
        d[i] = mask[i] == 1 ? kFar : 0;
    auto at = [&](int x, int y) { return x < 0 || y < 0 || x >= gw || y >= gh ? 0 : d[static_cast<std::size_t>(y) * gw + x]; };
    for (int y = 0; y < gh; ++y)
        for (int x = 0; x < gw; ++x) {
            int& v = d[static_cast<std::size_t>(y) * gw + x];
            if (v)
                v = std::min({v, at(x - 1, y) + 1, at(x - 1, y - 1) + 1, at(x, y - 1) + 1, at(x + 1, y - 1) + 1});
        }
    for (int y = gh - 1; y >= 0; --y)
        for (int x = gw - 1; x >= 0; --x) {
            int& v = d[static_cast<std::size_t>(y) * gw + x];
            if (v)
                v = std::min({v, at(x + 1, y) + 1, at(x + 1, y + 1) + 1, at(x, y + 1) + 1, at(x - 1, y + 1) + 1});
        }
    Mask out(cells);
    for (std::size_t i = 0; i < cells; ++i)
        out[i] = d[i] == 0 ? 0 : d[i] <= n ? static_cast<std::uint8_t>(d[i]) : 255;
    return out;
}

Mask erode(std::span<const std::uint8_t> mask, int gw, int gh, int r)
{
    std::size_t n = cellCount(gw, gh);
    assert(mask.size() >= n);
    Mask out(n);
    for (std::size_t i = 0; i < n; ++i)
        out[i] = mask[i] ? 1 : 0;
    if (r <= 0 || n == 0)
        return out;
    Mask across(n);
    // One scratch buffer serves both passes, sized for the longer of a row or a column.
    std::vector<int> run(std::max(gw, gh));
    for (int y = 0; y < gh; ++y) {
        std::size_t at = static_cast<std::size_t>(y) * gw;
        erodeLine(out.data() + at, across.data() + at, gw, 1, r, run.data());
    }
    for (int x = 0; x < gw; ++x)
        erodeLine(across.data() + x, out.data() + x, gh, gw, r, run.data());
    return out;
}

} // namespace vt
