#pragma once
// Colour lithophanes: a flat or heart-shaped plate printed lying down, the
// viewed face on the bed. Every colour cell (LithoParams::colorCell) carries,
// from the bed up, a few layers of each colour filament and above them the
// white relief; the colour layers are chosen per colour cell by the colour
// solver, the white's thickness per fine cell, so the relief keeps the grey
// lithophane's detail for brightness. Millimetres; Z up, the plate centred on
// the origin in X and Y and standing on z = 0; seen from below, the photo reads
// the right way round (its top towards -Y).
#include <cstdint>
#include <string>
#include <vector>

#include "core/kinds/litho.h"
#include "core/mesh/mesh.h"
#include "core/photo/colour_solver.h"
#include "core/photo/filament.h"

namespace vt {

// The solved plate: for each fine cell its layers of every filament, in the
// order they are printed from the bed up.
struct ColourPlate {
    int columns = 0, rows = 0; // fine cells across and down
    double width = 0, height = 0; // mm, the whole plate
    int block = 1;             // fine cells along a colour cell's edge
    StackModel model;          // the filaments, the white's range, the layer height
    std::vector<int> stack;    // filament indices from the bed up: model.colours, then model.relief
    CellMask mask;             // fine cells that carry the plate (entry u + columns · v, row 0 at the photo's top)
    std::vector<std::uint16_t> levels; // per fine cell, stack.size() layer counts in stack order

    std::size_t cell(int u, int v) const { return static_cast<std::size_t>(u) + static_cast<std::size_t>(columns) * v; }
    // Layers of stack entry k at fine cell (u, v).
    int layersAt(int u, int v, std::size_t k) const { return levels[cell(u, v) * stack.size() + k]; }
    // The layers [lo, hi) that stack entry k fills at (u, v), counted from the bed.
    std::pair<int, int> interval(int u, int v, std::size_t k) const;
    // Light the print lets through at (u, v) relative to its thinnest white,
    // by the stack model; a cell without the plate reads white.
    Rgb light(int u, int v) const;
};

// The plate for `p` (a colour() plate; asserted), the cropped photo `pixels`
// (empty reads white), a relief cell of at most `cell` mm (> 0) and
// `filaments` (at least one white; asserted). The colour cell is p.colorCell,
// made of whole fine cells; a colour cell reaching outside the picture (into
// the frame or past the heart's outline) carries no colour, so no colour's
// island is narrower than a colour cell. The frame is white, tMax thick.
ColourPlate colourPlate(const LithoParams& p, const Pixels& pixels, double cell, const std::vector<Filament>& filaments);

// One closed solid per filament of the plate, named after it, in stack order
// (bed up): several shells allowed, sharing their vertices where they touch,
// and a filament the plate does not use gives an empty mesh. No two solids
// overlap; together they fill the plate, every printed layer covered inside
// its outline. Without light values.
struct FilamentMesh {
    std::string name;
    Mesh mesh;
};
std::vector<FilamentMesh> colourMeshes(const ColourPlate& plate);

// colourMeshes(colourPlate(…)).
std::vector<FilamentMesh> buildColourLitho(const LithoParams& p, const Pixels& pixels, double cell,
                                           const std::vector<Filament>& filaments);

} // namespace vt
