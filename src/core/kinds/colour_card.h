#pragma once
// The colour card: a test piece printed in the filaments of a colour
// lithophane and held against the lamp, from whose photo every filament's
// light through 1 mm is measured (core/kinds/colour_calibration.h).
//
// It is a flat plate printed lying down like a colour lithophane, the viewed
// face on the bed, in a thick white frame. Its patches stand in a grid, one
// row per colour filament and a last row for the white: in a colour row,
// column n (1 … steps) holds n layers of that filament under the white base;
// in the white row, column n holds the base and n white steps more. The first
// and the last column of every row are the white base alone, the reference
// the other patches are measured against wherever the lamp is brighter or
// darker. Patches are kept apart by ribs of the frame, so blur in a photo
// never mixes two of them.
//
// Rows and columns are numbered by shape: holes through the frame, as many as
// the number, left of each row (its number in the card's row order, 1 for
// the first) and above each column with colour (1 … steps), in lines of five.
// Nothing is text, so the card reads the same in every language and light.
//
// Millimetres; Z up, the card centred on the origin in X and Y, standing on
// z = 0. Card coordinates (the patches' and holes' places) are seen on the
// viewed face as in a photo of it: x to the right and y down from the card's
// top-left corner; the card lies as a colour lithophane of the same picture
// would, so its first row is where that photo's top is.
#include <vector>

#include "core/kinds/colour_litho.h"
#include "core/photo/filament.h"

namespace vt {

inline constexpr int kColourCardSteps = 5;       // layers of colour in the last column, by default
inline constexpr int kMaxColourCardSteps = 10;
inline constexpr double kColourCardLayer = 0.1;  // mm
inline constexpr int kColourCardBaseLayers = 8;  // the white base: 0.8 mm
inline constexpr int kColourCardWhiteStep = 4;   // layers of white added per column of the white row
inline constexpr double kColourCardCell = 0.5;   // mm, the grid the card is drawn on

struct ColourCardPatch {
    int filament = 0;    // the filament measured: a colour filament, or the white in the white row
    int colourLayers = 0; // layers of that colour filament (0 in the white row and the references)
    int whiteLayers = 0;  // layers of white above them
    bool reference = false; // the white base alone, at a row's either end
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0; // mm, card coordinates
};

struct ColourCard {
    std::vector<Filament> filaments;
    int relief = 0;             // the white filament's index
    std::vector<int> colours;   // the colour filaments' indices, in the rows' order
    int steps = kColourCardSteps;
    double layerHeight = kColourCardLayer;
    double width = 0, height = 0;       // mm
    std::vector<ColourCardPatch> patches; // row by row from the top, left to right
    ColourPlate plate;                  // the card as layers per cell, as a colour lithophane's
};

// The card for `filaments` (at least one white: asserted) with colour layers
// 1 … `steps` (clamped to 1 … kMaxColourCardSteps).
ColourCard colourCard(const std::vector<Filament>& filaments, int steps = kColourCardSteps);

// One closed solid per filament, named after it, in the order they are
// printed from the bed up (as colourMeshes gives them); a filament the card
// does not use gives an empty mesh.
std::vector<FilamentMesh> buildColourCard(const std::vector<Filament>& filaments, int steps = kColourCardSteps);

} // namespace vt
