#pragma once
// Sparse sheets: the shell sheet() builds over a grid, made over a subset of
// the grid's column and row lines only. Every vertex is one of the full
// grid's corners and the cells are whole blocks of the full grid's cells, so
// the shell is closed by the same construction; the lines are chosen so that
// no corner of the full grid lies farther than a tolerance from the sparse
// surface, and so that every border between solid and empty cells (holes) is
// kept exactly.
#include <span>
#include <vector>

#include "core/mesh/mesh.h"
#include "core/mesh/sheet.h"

namespace vt {

// Chosen grid lines, ascending. Columns lie in [0, nu) when wrapping (column
// 0 always chosen; the last cell runs round to it), else in [0, nu] with both
// ends; rows in [0, nv] with both ends.
struct SheetLines {
    std::vector<int> columns;
    std::vector<int> rows;
};

// Chooses the lines for a cleaned mask (see cleanMask; nu × nv entries) whose
// corner positions are `faceA` and `faceB`, entry u + perRow·v with perRow nu
// when wrapping, else nu + 1. Every line where the mask changes is kept;
// further lines are added, first along each direction by the chords' error,
// then wherever a corner of the full grid still lies farther than `tolerance`
// from the two triangles of its block on its face, until none does.
SheetLines chooseSheetLines(const CellMask& cleaned, int nu, int nv, bool wrap, std::span<const Vec3> faceA,
                            std::span<const Vec3> faceB, double tolerance);

// Appends the sheet over the chosen lines as one closed shell, faces and
// walls wound as sheet() winds them: block (a, b) is solid when its first
// full cell is, and its corners take the positions of the full grid's.
void sparseSheet(Mesh& mesh, const CellMask& cleaned, int nu, int nv, bool wrap, const SheetLines& lines,
                 std::span<const Vec3> faceA, std::span<const Vec3> faceB);

} // namespace vt
