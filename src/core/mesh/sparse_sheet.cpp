#include "core/mesh/sparse_sheet.h"

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <cstdint>

#include "core/mesh/surface_distance.h"

namespace vt {
namespace {

// The full grid's cells and corners; a column index of nu means column 0
// again when wrapping.
struct FullGrid {
    const CellMask& mask;
    int nu, nv;
    bool wrap;
    std::span<const Vec3> a, b;

    int perRow() const { return wrap ? nu : nu + 1; }
    std::size_t at(int i, int j) const
    {
        return static_cast<std::size_t>((wrap ? i % nu : i) + perRow() * j);
    }
    const Vec3& face(bool back, int i, int j) const { return back ? b[at(i, j)] : a[at(i, j)]; }
    bool solid(int i, int j) const { return mask[static_cast<std::size_t>(i + nu * j)] != 0; }
};

// Lines where the mask changes, with both ends (for a wrapping grid the
// end nu stands for column 0 again).
std::vector<int> changingColumns(const FullGrid& g)
{
    std::vector<int> lines{0};
    for (int i = 1; i < g.nu; ++i)
        for (int j = 0; j < g.nv; ++j)
            if (g.solid(i - 1, j) != g.solid(i, j)) {
                lines.push_back(i);
                break;
            }
    lines.push_back(g.nu);
    return lines;
}

std::vector<int> changingRows(const FullGrid& g)
{
    std::vector<int> lines{0};
    for (int j = 1; j < g.nv; ++j)
        for (int i = 0; i < g.nu; ++i)
            if (g.solid(i, j - 1) != g.solid(i, j)) {
                lines.push_back(j);
                break;
            }
    lines.push_back(g.nv);
    return lines;
}

// Between each two kept lines, walks forward taking each next line as far
// as `fits` (first, last) allows; the kept lines are all in the result.
template <typename Fits>
std::vector<int> greedyLines(const std::vector<int>& kept, Fits&& fits)
{
    std::vector<int> lines{kept.front()};
    for (std::size_t k = 0; k + 1 < kept.size(); ++k) {
        int first = kept[k];
        const int end = kept[k + 1];
        while (first < end) {
            int last = first + 1;
            while (last < end && fits(first, last + 1))
                ++last;
            lines.push_back(last);
            first = last;
        }
    }
    return lines;
}

// Adds the marked lines to `lines`, keeping it ascending.
bool addMarked(std::vector<int>& lines, const std::vector<std::uint8_t>& marked)
{
    const std::size_t before = lines.size();
    for (std::size_t i = 0; i < marked.size(); ++i)
        if (marked[i])
            lines.push_back(static_cast<int>(i));
    if (lines.size() == before)
        return false;
    std::sort(lines.begin(), lines.end());
    lines.erase(std::unique(lines.begin(), lines.end()), lines.end());
    return true;
}

// The corner farthest beyond `tolerance` from its block's two triangles on
// its face, over the solid blocks between the chosen columns and the rows
// first and last; i < 0 when none is.
struct Worst {
    int i = -1, j = -1;
    bool back = false;
};

Worst worstInBlock(const FullGrid& g, int c0, int c1, int r0, int r1, double tolerance)
{
    Worst w;
    double worst = tolerance;
    for (const bool back : {false, true}) {
        const Vec3 &p00 = g.face(back, c0, r0), &p10 = g.face(back, c1, r0);
        const Vec3 &p11 = g.face(back, c1, r1), &p01 = g.face(back, c0, r1);
        for (int j = r0; j <= r1; ++j)
            for (int i = c0; i <= c1; ++i) {
                const Vec3& p = g.face(back, i, j);
                const double d = std::min(distanceToTriangle(p, p00, p10, p11), distanceToTriangle(p, p00, p11, p01));
                if (d > worst) {
                    worst = d;
                    w = {i, j, back};
                }
            }
    }
    return w;
}

int blockEnd(const FullGrid& g, const std::vector<int>& columns, std::size_t a)
{
    return a + 1 < columns.size() ? columns[a + 1] : g.nu;
}

std::size_t blockCount(const FullGrid& g, const std::vector<int>& columns)
{
    return g.wrap ? columns.size() : columns.size() - 1;
}

Worst worstInBlocks(const FullGrid& g, const std::vector<int>& columns, int r0, int r1, double tolerance)
{
    for (std::size_t a = 0; a < blockCount(g, columns); ++a) {
        const int c0 = columns[a], c1 = blockEnd(g, columns, a);
        if (!g.solid(c0, r0) || (c1 - c0 <= 1 && r1 - r0 <= 1))
            continue;
        const Worst w = worstInBlock(g, c0, c1, r0, r1, tolerance);
        if (w.i >= 0)
            return w;
    }
    return {};
}

std::size_t solidBlocks(const FullGrid& g, const SheetLines& lines)
{
    std::size_t n = 0;
    for (std::size_t b = 0; b + 1 < lines.rows.size(); ++b)
        for (std::size_t a = 0; a < blockCount(g, lines.columns); ++a)
            n += g.solid(lines.columns[a], lines.rows[b]) ? 1 : 0;
    return n;
}

// A block may still hold a corner too far from its triangles when even a
// single row band is too much for the columns (a twisted rib runs across
// it). Each such block splits once per pass, through that corner, along the
// line that brings it nearer; lines are shared by all blocks, so a few
// passes settle it.
void settleBlocks(const FullGrid& g, SheetLines& lines, double tolerance)
{
    std::vector<std::uint8_t> newColumns(static_cast<std::size_t>(g.nu) + 1);
    std::vector<std::uint8_t> newRows(static_cast<std::size_t>(g.nv) + 1);
    for (;;) {
        std::fill(newColumns.begin(), newColumns.end(), 0);
        std::fill(newRows.begin(), newRows.end(), 0);
        for (std::size_t b = 0; b + 1 < lines.rows.size(); ++b) {
            const int r0 = lines.rows[b], r1 = lines.rows[b + 1];
            for (std::size_t a = 0; a < blockCount(g, lines.columns); ++a) {
                const int c0 = lines.columns[a], c1 = blockEnd(g, lines.columns, a);
                if (!g.solid(c0, r0) || (c1 - c0 <= 1 && r1 - r0 <= 1))
                    continue;
                const Worst w = worstInBlock(g, c0, c1, r0, r1, tolerance);
                if (w.i < 0)
                    continue;
                const bool byColumn = c0 < w.i && w.i < c1, byRow = r0 < w.j && w.j < r1;
                bool column = byColumn;
                if (byColumn && byRow) {
                    const Vec3& p = g.face(w.back, w.i, w.j);
                    const double alongColumn = distanceToSegment(p, g.face(w.back, w.i, r0), g.face(w.back, w.i, r1));
                    const double alongRow = distanceToSegment(p, g.face(w.back, c0, w.j), g.face(w.back, c1, w.j));
                    column = alongColumn <= alongRow;
                }
                (column ? newColumns[static_cast<std::size_t>(w.i)] : newRows[static_cast<std::size_t>(w.j)]) = 1;
            }
        }
        const bool addedColumns = addMarked(lines.columns, newColumns);
        const bool addedRows = addMarked(lines.rows, newRows);
        if (!addedColumns && !addedRows)
            return;
    }
}

} // namespace

SheetLines chooseSheetLines(const CellMask& cleaned, int nu, int nv, bool wrap, std::span<const Vec3> faceA,
                            std::span<const Vec3> faceB, double tolerance)
{
    SheetLines lines;
    if (nu <= 0 || nv <= 0)
        return lines;
    const FullGrid g{cleaned, nu, nv, wrap, faceA, faceB};
    assert(faceA.size() == static_cast<std::size_t>(g.perRow()) * static_cast<std::size_t>(nv + 1));
    assert(faceB.size() == faceA.size());

    // Columns first, each row's chord within a share of the tolerance of its
    // arc; then rows, as far apart as keep every corner of the full grid
    // within the tolerance of its block's two triangles on both faces. The
    // share that costs the fewest blocks wins: a surface curved both ways
    // adds the two chords' errors across a block, so columns at the full
    // tolerance would leave rows almost nothing.
    const std::vector<int> keptColumns = changingColumns(g), keptRows = changingRows(g);
    std::size_t fewest = 0;
    for (const double share : {1.0, 0.7, 0.5}) {
        SheetLines tried;
        tried.columns = greedyLines(keptColumns, [&](int first, int last) {
            for (int j = 0; j <= nv; ++j)
                for (int i = first + 1; i < last; ++i)
                    for (const bool back : {false, true})
                        if (distanceToSegment(g.face(back, i, j), g.face(back, first, j), g.face(back, last, j)) >
                            share * tolerance)
                            return false;
            return true;
        });
        if (wrap)
            tried.columns.pop_back(); // nu is column 0 again
        tried.rows = greedyLines(keptRows, [&](int first, int last) {
            return worstInBlocks(g, tried.columns, first, last, tolerance).i < 0;
        });
        settleBlocks(g, tried, tolerance);
        const std::size_t blocks = solidBlocks(g, tried);
        if (lines.columns.empty() || blocks < fewest) {
            lines = std::move(tried);
            fewest = blocks;
        }
    }
    return lines;
}

void sparseSheet(Mesh& mesh, const CellMask& cleaned, int nu, int nv, bool wrap, const SheetLines& lines,
                 std::span<const Vec3> faceA, std::span<const Vec3> faceB)
{
    if (lines.columns.empty() || lines.rows.size() < 2)
        return;
    const int perRow = wrap ? nu : nu + 1;
    const int columns = static_cast<int>(lines.columns.size()) - (wrap ? 0 : 1);
    const int rows = static_cast<int>(lines.rows.size()) - 1;
    assert(lines.rows.back() == nv);
    (void)nv;
    auto corner = [&](int a, int b) {
        return static_cast<std::size_t>(lines.columns[static_cast<std::size_t>(a)] +
                                        perRow * lines.rows[static_cast<std::size_t>(b)]);
    };
    sheet(
        mesh, columns, rows, wrap,
        [&](int a, int b) {
            return cleaned[static_cast<std::size_t>(lines.columns[static_cast<std::size_t>(a)] +
                                                    nu * lines.rows[static_cast<std::size_t>(b)])] != 0;
        },
        [&](int a, int b) { return faceA[corner(a, b)]; }, [&](int a, int b) { return faceB[corner(a, b)]; });
}

} // namespace vt
