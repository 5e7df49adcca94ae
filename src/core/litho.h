#pragma once
// Lithophanes: a plate whose thickness follows the photo (bright areas thin,
// dark areas thick), flat, bent, rolled into a tube or cut as a heart.
// Millimetres; Z up. Before placing on the bed the picture's width runs along
// +X, its height along Z (top row of the photo at the top) and the thickness
// along +Y; the smooth face looks towards -Y (outward for the tube), and seen
// from that side the photo reads the right way round.
#include <array>
#include <string_view>

#include "core/json.h"

namespace vt {

enum class LithoShape { flat, curved, cylinder, heart };

// Names as stored in parameter maps, indexed by the enumeration's value.
inline constexpr std::array<std::string_view, 4> kLithoShapeNames{"flat", "curved", "cylinder", "heart"};
inline std::string_view lithoShapeName(LithoShape s) { return kLithoShapeNames[static_cast<std::size_t>(s)]; }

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

    // Never fails: a non-object reads as empty; a missing, non-numeric or
    // non-finite real takes its default, every real is clamped to its range;
    // an unknown shape is flat; invert is true only for `true`, foot false only for `false`.
    static LithoParams fromJson(const Json& map);
    // Every key in field order; reals as reals, the shape by name, flags as booleans.
    Json toJson() const;

    Tone tone() const { return {brightness, contrast, invert}; }
};

// Outer size (X, Y, Z) in mm of the finished object, for display before
// anything is built; `aspect` is the photo's width / height (not positive counts as 1).
std::array<double, 3> lithoSize(const LithoParams& p, double aspect);

} // namespace vt
