#pragma once
// Monuments: a free-standing solid of a building or tower, the voxels that lie
// inside both the front silhouette (extruded front to back) and the side
// silhouette (extruded side to side). The side view is either a stretched copy
// of the front view (one photo) or a second photo's silhouette. An optional
// plate underneath holds the model on the bed. Millimetres.
#include <optional>
#include <string_view>

#include "core/json.h"
#include "core/mesh.h"

namespace vt {

enum class MonumentMode { symmetric, twoPhotos };

// "symmetric", "twoPhotos"; the names the parameter map stores.
std::string_view monumentModeName(MonumentMode mode);
std::optional<MonumentMode> monumentModeFromName(std::string_view name);

// A design's monument parameters. The member defaults are the defaults of a new design.
struct MonumentParams {
    MonumentMode mode = MonumentMode::symmetric;
    double height = 150;       // mm, 40 … 250: the model without its plate
    double depth = 1;          // 0.3 … 3: one photo: side width as a multiple of the front width
    bool base = true;          // a plate underneath
    double baseT = 2.5;        // mm, 1.2 … 6: plate thickness
    double tolerance = 0.18;   // 0.04 … 0.5: background removal of the front photo
    double tolerance2 = 0.18;  // 0.04 … 0.5: background removal of the side photo

    // Never fails: a non-map reads as empty, bad or missing entries take their
    // defaults, reals are clamped to their ranges, the mode is matched by name.
    static MonumentParams fromJson(const Json& map);
    // Every key, in the order of the fields; the mode by name, `base` as a boolean.
    Json toJson() const;
};

} // namespace vt
