#pragma once
// Lithophanes: a plate whose thickness follows the photo (bright areas thin,
// dark areas thick), flat, bent, rolled into a tube or cut as a heart.
// Millimetres; Z up. Before placing on the bed the picture's width runs along
// +X, its height along Z (top row of the photo at the top) and the thickness
// along +Y; the smooth face looks towards -Y (outward for the tube), and seen
// from that side the photo reads the right way round.
#include <array>
#include <optional>
#include <string_view>
#include <vector>

#include "core/photo/image_tools.h"
#include "core/params/json.h"
#include "core/params/param_table.h"
#include "core/mesh/mesh.h"
#include "core/mesh/sheet.h"
#include "core/photo/tone_model.h"
#include "core/work/progress.h"

namespace vt {

enum class LithoShape { flat, curved, cylinder, heart };

// Names as stored in parameter maps, indexed by the enumeration's value.
inline constexpr std::array<std::string_view, 4> kLithoShapeNames{"flat", "curved", "cylinder", "heart"};
inline std::string_view lithoShapeName(LithoShape s) { return kLithoShapeNames[static_cast<std::size_t>(s)]; }

// One white plate, or colour layers under a white relief printed in several
// filaments (flat and heart shapes only; the others stay grey).
enum class ColorMode { grey, color };
inline constexpr std::array<std::string_view, 2> kColorModeNames{"grey", "color"};

// How a photo's brightness becomes a level; shared by lithophanes and figures.
struct Tone {
    double brightness = 0; // added to the level; -0.5 … 0.5
    double contrast = 1;   // gain around mid-grey; 0.5 … 2
    bool invert = false;   // negative

    // Brightness `lum` (0 black … 1 white) to a level in [0, 1]:
    // s = clamp((lum - 0.5) · contrast + 0.5 + brightness, 0, 1), then 1 - s when inverted.
    double level(double lum) const;
};

struct LithoParams {
    LithoShape shape = LithoShape::flat;
    double width = 120;     // mm; arc length when curved, circumference for the cylinder; 40 … 300
    double tMin = 0.8;      // mm, thickness of the brightest areas; 0.4 … 2
    double tMax = 3;        // mm, thickness of the darkest areas and the frame; 1.5 … 6
    double frame = 3;       // mm, solid border (top and bottom only for the cylinder); 0 … 10
    double brightness = 0;  // -0.5 … 0.5
    double contrast = 1;    // 0.5 … 2
    bool invert = false;
    double curveDeg = 120;  // degrees, bend of the curved plate; 30 … 180
    bool foot = true;       // a bar to stand on (all shapes but the cylinder)
    double baseHole = 40;   // mm, cylinder only: hole in its base ring; 0 = no ring; 0 … 120
    ToneModel toneModel = ToneModel::linear; // even thickness steps, or matched to the filament's light
    ColorMode colorMode = ColorMode::grey;
    double colorCell = 0.8;   // mm, edge of the cells colour is chosen for; 0.4 … 2
    double layerHeight = 0.1; // mm, the printed layer and the colour layers' step; 0.04 … 0.2
    int colorLayers = 5;      // layers per colour filament at most; 1 … 10
    bool dither = false;      // pass each colour cell's error on to its neighbours

    // Colour applies: the colour mode on a shape that prints lying flat.
    bool colour() const { return colorMode == ColorMode::color && (shape == LithoShape::flat || shape == LithoShape::heart); }

    // Every key of the map in its order, with type, range and slider; fromJson,
    // toJson and clamping follow it.
    static std::span<const Param<LithoParams>> table();
    // Never fails: a non-object reads as empty; a missing, non-numeric or
    // non-finite real takes its default, every real is clamped to its range;
    // an unknown shape is flat, an unknown or missing tone model linear, an
    // unknown or missing colour mode grey; invert and dither are true only for
    // `true`, foot false only for `false`.
    static LithoParams fromJson(const Json& map);
    // Every key in field order; reals as reals, the shape and the tone model
    // by name, flags as booleans.
    Json toJson() const;

    Tone tone() const { return {brightness, contrast, invert}; }
};

// Outer size (X, Y, Z) in mm of the finished object, for display before
// anything is built; `aspect` is the photo's width / height (not positive counts as 1).
// A colour plate lies flat: its picture's height along Y, its thickness
// (every colour layer of its `colourFilaments` and the thickest white) along Z.
std::array<double, 3> lithoSize(const LithoParams& p, double aspect, int colourFilaments = 3);

// The plate's picture size and cell grid for a photo of the given aspect
// (width / height; not positive or not finite counts as 1) and a wanted cell
// edge `cell` (mm, > 0): width W = p.width, height H = W / aspect,
// max(round(W / cell), 8) columns and max(round(H / cell), 4) rows.
struct LithoGrid {
    double width = 0;  // mm
    double height = 0; // mm
    int columns = 0;
    int rows = 0;
};
LithoGrid lithoGrid(const LithoParams& p, double aspect, double cell);

// Which cells of the grid carry the plate (columns × rows bytes, entry
// column + columns · row, row 0 at the top of the picture): every cell, except
// for the heart, whose outline is (x² + y² − 1)³ − x²·y³ ≤ 0 over the grid.
CellMask lithoCellMask(const LithoParams& p, const LithoGrid& grid);

// Thickness (mm) and light value of every corner of the plate, computed once
// so that building the sheet only looks them up. Corner (u, v), u across and
// v down from the top, is entry u + perRow · v; perRow is columns + 1, or
// columns for the cylinder, whose last corner column is its first. A frame
// corner has thickness tMax and light 0; the picture is fitted whole inside
// the frame (the heart's frame follows its outline, by edge distance in rows).
//
// The tone (Tone::level) becomes thickness by the record's toneModel: linear
// takes even steps from t0 (white) to t1 (black); filament reads the photo in
// linear light, applies the tone to its sRGB encoding and takes the thickness
// that lets that tone's linear light through (filamentThickness). Either way
// a corner's light value is lightThrough of its thickness for `lightPerMm`,
// the filament's light through 1 mm (0.2 … 0.9).
struct LithoCorners {
    int perRow = 0;
    std::vector<float> thickness;
    std::vector<float> light;
};
LithoCorners lithoCorners(const LithoParams& p, const Pixels& pixels, const LithoGrid& grid, const CellMask& mask,
                          double lightPerMm = kDefaultLightPerMm);

// How many columns a straight chord of the bent plates (curved, cylinder) may
// span and stay within `tolerance` mm of its arc; 0 for the flat shapes.
int lithoChordColumns(const LithoParams& p, const LithoGrid& grid, double tolerance);

// The lithophane as closed shells: the plate (its relief between min(tMin,
// tMax − 0.2) for white and tMax for black, a solid frame of tMax around the
// picture, which is fitted whole inside the frame) with one light value per
// vertex (the light let through relative to the thinnest point for a filament
// letting `lightPerMm` through 1 mm: 1 white, 0 black and the frame), then
// for the cylinder with a base
// hole a base ring (3 mm under the tube, 3 mm wider than it), or for the other
// shapes with `foot` a bar under the plate, both without light values (-1).
// `pixels` is the cropped photo (an empty one reads white); `cell` the wanted
// cell edge in mm (> 0 and finite). Placed on the bed. With `compact` (a
// tolerance in mm) the plate is a compact sheet: its relief within that
// thickness of the full grid's, and on the bent shapes every chord within it
// of its arc; without, the full grid. `progress` follows the compact planning.
Mesh buildLitho(const LithoParams& p, const Pixels& pixels, double cell, double lightPerMm = kDefaultLightPerMm,
                std::optional<double> compact = std::nullopt, const Progress& progress = {});

} // namespace vt
