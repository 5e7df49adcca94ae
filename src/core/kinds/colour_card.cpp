/*
 * Builds the colour card as a ColourPlate on a grid of kColourCardCell mm cells. Every cell starts
 * as frame, frameLayers of white. Each patch's cells are then overwritten with its colour and
 * white layers, and each numbering hole is cut from the mask with its layers zeroed. The patches
 * are recorded in the same coordinates, so the calibration reads them where the plate prints them.
 * buildColourCard turns the plate into per-filament meshes through colourMeshes.
 */
#include "core/kinds/colour_card.h"

#include <algorithm>
#include <cassert>

namespace vt {
namespace {

// The card's plan in cells of kColourCardCell mm.
constexpr int kEdge = 4;    // frame beyond the last rib, right and bottom
constexpr int kBand = 10;   // the numbering holes' band, left and top
constexpr int kPatch = 16;  // a patch's edge
constexpr int kRib = 3;     // frame between two patches
constexpr int kHole = 2;    // a numbering hole's edge
constexpr int kHoleGap = 1; // frame between two holes
constexpr int kHolesPerLine = 5;

// Marks n holes in lines of kHolesPerLine, the lines running along `along`
// from `start` and stacked across, the whole group centred on `acrossMid`.
template <typename Mark>
void holes(int n, int start, int acrossMid, Mark&& mark)
{
    // Example: 7 holes centred on 5 make two lines, 2·2 + 1 = 5 cells across, starting at 5 − 2 =
    // 3. The lines then occupy cells 3–4 and 6–7, with holes 0–4 in the first line and 5–6 in the
    // second.
    const int lines = (n + kHolesPerLine - 1) / kHolesPerLine;
    const int across = lines * kHole + (lines - 1) * kHoleGap;
    const int a0 = acrossMid - across / 2;
    for (int i = 0; i < n; ++i) {
        const int line = i / kHolesPerLine, place = i % kHolesPerLine;
        const int along0 = start + place * (kHole + kHoleGap);
        const int across0 = a0 + line * (kHole + kHoleGap);
        for (int a = 0; a < kHole; ++a)
            for (int b = 0; b < kHole; ++b)
                mark(along0 + a, across0 + b);
    }
}

} // namespace

ColourCard colourCard(const std::vector<Filament>& filaments, int steps)
{
    ColourCard card;
    card.filaments = filaments;
    card.relief = reliefFilament(filaments);
    assert(card.relief >= 0);
    for (int i = 0; i < static_cast<int>(filaments.size()); ++i)
        if (i != card.relief)
            card.colours.push_back(i);
    card.steps = std::clamp(steps, 1, kMaxColourCardSteps);
    card.layerHeight = kColourCardLayer;

    const int n = card.steps;
    const int rows = static_cast<int>(card.colours.size()) + 1;
    const int pitch = kPatch + kRib;
    // Each of the steps + 2 columns takes a patch and the rib before it, and a last rib and the
    // edge close the plan. For steps 5 that gives 10 + 7·19 + 3 + 4 = 150 cells, 75 mm.
    const int nu = kBand + (n + 2) * pitch + kRib + kEdge;
    const int nv = kBand + rows * pitch + kRib + kEdge;
    // The frame is at least four layers thicker than the thickest patch, the white row's last at 8
    // + 4·steps layers. For steps 5 that is 32, and it is never below 30.
    const int frameLayers = std::max(30, kColourCardBaseLayers + n * kColourCardWhiteStep + 4);
    const double cell = kColourCardCell;
    card.width = nu * cell;
    card.height = nv * cell;

    ColourPlate& plate = card.plate;
    plate.columns = nu;
    plate.rows = nv;
    plate.width = card.width;
    plate.height = card.height;
    plate.block = 1;
    plate.model = stackModel(filaments, n, card.layerHeight, kColourCardBaseLayers * card.layerHeight,
                             frameLayers * card.layerHeight);
    plate.stack = plate.model.colours;
    plate.stack.push_back(plate.model.relief);
    // The stack is the colours and then the white, so whiteAt is each cell's last slot.
    const std::size_t depth = plate.stack.size(), whiteAt = depth - 1;
    plate.mask.assign(static_cast<std::size_t>(nu) * nv, 1);
    plate.levels.assign(plate.mask.size() * depth, 0);
    for (std::size_t i = 0; i < plate.mask.size(); ++i)
        plate.levels[i * depth + whiteAt] = static_cast<std::uint16_t>(frameLayers);

    auto setCell = [&](int u, int v, int colourSlot, int colourLayers, int white) {
        std::uint16_t* out = &plate.levels[plate.cell(u, v) * depth];
        std::fill(out, out + depth, std::uint16_t(0));
        if (colourSlot >= 0)
            out[colourSlot] = static_cast<std::uint16_t>(colourLayers);
        out[whiteAt] = static_cast<std::uint16_t>(white);
    };
    for (int r = 0; r < rows; ++r) {
        const bool whiteRow = r == rows - 1;
        const int v0 = kBand + kRib + r * pitch;
        for (int j = 0; j < n + 2; ++j) {
            const bool reference = j == 0 || j == n + 1;
            ColourCardPatch patch;
            patch.reference = reference;
            patch.filament = whiteRow ? card.relief : card.colours[static_cast<std::size_t>(r)];
            // References keep the bare white base. A colour patch in column j has j colour layers,
            // and the white row's column j adds 4·j white layers.
            patch.colourLayers = whiteRow || reference ? 0 : j;
            patch.whiteLayers = kColourCardBaseLayers + (whiteRow && !reference ? j * kColourCardWhiteStep : 0);
            const int u0 = kBand + kRib + j * pitch;
            patch.x0 = u0 * cell;
            patch.y0 = v0 * cell;
            patch.x1 = (u0 + kPatch) * cell;
            patch.y1 = (v0 + kPatch) * cell;
            card.patches.push_back(patch);
            // The colour filament's slot in the stack is its place among the colours.
            const int slot = whiteRow ? -1 : r;
            for (int v = v0; v < v0 + kPatch; ++v)
                for (int u = u0; u < u0 + kPatch; ++u)
                    setCell(u, v, slot, patch.colourLayers, patch.whiteLayers);
        }
        // A row's number is centred along its patch: 3 holes span 3·3 − 1 = 8 cells, starting at
        // v0 + 4. holes passes (along, across) = (v, u), hence cell(across, along).
        holes(r + 1, v0 + (kPatch - (std::min(r + 1, kHolesPerLine) * (kHole + kHoleGap) - kHoleGap)) / 2,
              kBand / 2, [&](int along, int across) {
                  plate.mask[plate.cell(across, along)] = 0;
                  setCell(across, along, -1, 0, 0);
              });
    }
    // Column numbers are mirrored: along is u and across is v, placed above each column with
    // colour.
    for (int j = 1; j <= n; ++j) {
        const int u0 = kBand + kRib + j * pitch;
        holes(j, u0 + (kPatch - (std::min(j, kHolesPerLine) * (kHole + kHoleGap) - kHoleGap)) / 2, kBand / 2,
              [&](int along, int across) {
                  plate.mask[plate.cell(along, across)] = 0;
                  setCell(along, across, -1, 0, 0);
              });
    }
    return card;
}

std::vector<FilamentMesh> buildColourCard(const std::vector<Filament>& filaments, int steps)
{
    return colourMeshes(colourCard(filaments, steps).plate);
}

} // namespace vt
