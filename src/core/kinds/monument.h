#pragma once
// Monuments: a free-standing solid of a building or tower, the voxels that lie
// inside both the front silhouette (extruded front to back) and the side
// silhouette (extruded side to side). The side view is either a stretched copy
// of the front view (one photo) or a second photo's silhouette. An optional
// plate underneath holds the model on the bed. Millimetres.
#include <cstdint>
#include <array>
#include <optional>
#include <string_view>
#include <vector>

#include "core/photo/image_tools.h"
#include "core/params/json.h"
#include "core/params/param_table.h"
#include "core/mesh/mesh.h"
#include "core/work/progress.h"

namespace vt {

enum class MonumentMode { symmetric, twoPhotos };

// Names as stored in parameter maps, indexed by the enumeration's value.
inline constexpr std::array<std::string_view, 2> kMonumentModeNames{"symmetric", "twoPhotos"};
inline std::string_view monumentModeName(MonumentMode m) { return kMonumentModeNames[static_cast<std::size_t>(m)]; }

// A design's monument parameters. The member defaults are the defaults of a new design.
struct MonumentParams {
    MonumentMode mode = MonumentMode::symmetric;
    double height = 150;       // mm, 40 … 250: the model without its plate
    double depth = 1;          // 0.3 … 3: one photo: side width as a multiple of the front width
    bool base = true;          // a plate underneath
    double baseT = 2.5;        // mm, 1.2 … 6: plate thickness
    double tolerance = 0.18;   // 0.04 … 0.5: background removal of the front photo
    double tolerance2 = 0.18;  // 0.04 … 0.5: background removal of the side photo

    // Every key of the map in its order, with type, range and slider; fromJson,
    // toJson and clamping follow it.
    static std::span<const Param<MonumentParams>> table();
    // Never fails: a non-map reads as empty, bad or missing entries take their
    // defaults, reals are clamped to their ranges, the mode is matched by name.
    static MonumentParams fromJson(const Json& map);
    // Every key, in the order of the fields; the mode by name, `base` as a boolean.
    Json toJson() const;
};

// A subject outline resampled to the model's grid: `width` columns × `height`
// rows, one byte per cell, row-major, row 0 at the top, 1 inside the subject.
struct Silhouette {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> cells;

    bool inside(int column, int row) const
    {
        return cells[static_cast<std::size_t>(row) * static_cast<std::size_t>(width) + static_cast<std::size_t>(column)] != 0;
    }
};

// The model's estimated outer size in mm, from the photos' proportions rather
// than the subject's outline: what the panel shows and what the build job picks
// its voxel size from.
struct MonumentSize {
    double width = 0;   // x: front view across
    double depth = 0;   // y: side view across
    double height = 0;  // z: model plus plate
};

// sideAspect is used only in two-photo mode; an aspect (width / height) that is
// not a positive finite number counts as 1.
MonumentSize monumentSize(const MonumentParams& params, std::optional<double> sideAspect, double frontAspect);

// The subject of a photo, cropped to its bounding box and resampled by nearest
// cell to max(rows, 4) rows and as many columns as keep the box's proportions.
// The subject mask works on a grid of at most 480 cells on the long side; a
// photo without a recognisable subject gives its whole frame.
Silhouette silhouette(const Pixels& pixels, int rows, double tolerance);

// Each row resampled by nearest cell to max(width, 1) columns; the same rows.
Silhouette stretch(const Silhouette& silhouette, int width);

// The same cells with one of the two empty cells beside every pair of subject
// cells that touch only at a corner filled in, so the voxel surface touches
// itself as rarely as possible.
Silhouette clean(const Silhouette& silhouette);

// The solid of two views of equal height (rows): cell (x, y, z) is filled when
// the front view is inside at column x and the side view at column y, both on
// row height − 1 − z (row 0 is the top layer). The front view lies in the x–z
// plane, the side view in the y–z plane; voxels have edge `cell` mm. With
// `base` the model sinks 0.4 mm into a plate 3 mm larger on every side. The
// result stands on the bed, or is empty (no plate) when the views share no
// filled row. The surface may touch itself along voxel edges. `compact`
// merges coplanar faces (see compactVoxels): the same solid in fewer triangles.
Mesh carveMonument(const MonumentParams& params, const Silhouette& front, const Silhouette& side, double cell,
                   bool compact = false, const Progress& progress = {});

// Grid limits above which the model is built coarser. The build job picks the
// voxel edge from the photos' proportions; a subject much wider than its photo
// (a long, low object) would otherwise ask for an unbounded grid, and a flat
// one for a surface of millions of faces. Both lie several times above what a
// subject that fills its photo needs at the export budget.
inline constexpr double kMaxMonumentVoxels = 48e6;     // nx · ny · nz
inline constexpr double kMaxMonumentLayerCells = 1e6;  // nx · ny

// The monument from a front photo and, in two-photo mode, an optional side
// photo (without one the front view, stretched by `depth`, serves as the side
// view). `cell` is the voxel edge in mm, giving round(height / cell) layers;
// at least 8 layers, and fewer when the grid would pass the limits above (at 8
// layers, fewer columns); whenever the layer count is not round(height / cell)
// the layers split `height` evenly. Both views are cropped to their subject,
// so the subject's top is the model's top in both. See carveMonument for the
// solid and `compact`. `progress` follows the voxel surface, the work that
// grows with the grid.
Mesh buildMonument(const MonumentParams& params, const Pixels& front, const std::optional<Pixels>& side, double cell,
                   bool compact = false, const Progress& progress = {});

} // namespace vt
