#pragma once
// Lamp shades: a thin-walled tube of revolution drawn from a six-point
// silhouette, optionally twisted, ribbed and waved, pierced with a repeating
// hole pattern and closed at the bottom by a plate with a hole for a lamp
// holder or an LED light. No photo is used. Millimetres; Z up; angles in the
// record are degrees, radians inside the geometry.
#include <array>
#include <optional>
#include <span>
#include <string_view>

#include "core/params/json.h"
#include "core/params/param_table.h"
#include "core/mesh/mesh.h"

namespace vt {

enum class HolePattern { none, grid, bricks, diamonds, slots, spiral };
enum class LampBase { none, e14, e27, led, custom };

// Names as stored in parameter maps, indexed by the enumeration's value.
inline constexpr std::array<std::string_view, 6> kHolePatternNames{"none",     "grid",  "bricks",
                                                                   "diamonds", "slots", "spiral"};
inline constexpr std::array<std::string_view, 5> kLampBaseNames{"none", "e14", "e27", "led", "custom"};
inline std::string_view holePatternName(HolePattern p) { return kHolePatternNames[static_cast<std::size_t>(p)]; }
inline std::string_view lampBaseName(LampBase b) { return kLampBaseNames[static_cast<std::size_t>(b)]; }

// Radius factors of the silhouette from bottom (first) to top (last), at equal height steps.
using LampProfile = std::array<double, 6>;
// Every radius factor of a profile lies in [kProfileMin, kProfileMax].
inline constexpr double kProfileMin = 0.15;
inline constexpr double kProfileMax = 1.0;

struct ProfilePreset {
    std::string_view name; // the panel's label key is "preset_" + name
    LampProfile factors;
};

// In the order the panel offers them.
inline constexpr std::array<ProfilePreset, 6> kProfilePresets{{
    {"cylinder", {1.0, 1.0, 1.0, 1.0, 1.0, 1.0}},
    {"vase", {0.55, 0.85, 1.0, 0.9, 0.62, 0.5}},
    {"globe", {0.45, 0.85, 1.0, 1.0, 0.85, 0.45}},
    {"cone", {1.0, 0.88, 0.75, 0.62, 0.5, 0.38}},
    {"bell", {1.0, 0.82, 0.62, 0.5, 0.46, 0.44}},
    {"hourglass", {1.0, 0.78, 0.55, 0.55, 0.78, 1.0}},
}};

// The preset's factors, or nothing for an unknown name.
std::optional<LampProfile> profilePreset(std::string_view name);

struct LampParams {
    double height = 160;                        // mm; 40 … 300
    double diameter = 120;                      // mm, largest diameter; 40 … 250
    LampProfile profile = kProfilePresets[1].factors; // "vase"; each 0.15 … 1
    double twist = 0;                           // degrees over the full height; -360 … 360
    int ribs = 0;                               // 0 … 48; 0 = none
    double ribDepth = 0.06;                     // fraction of the radius; 0 … 0.25
    int waves = 0;                              // bulges bottom to top; 0 … 16
    double waveDepth = 0.05;                    // fraction of the radius; 0 … 0.2
    double wall = 1.6;                          // mm; 0.8 … 4
    HolePattern pattern = HolePattern::none;
    double holeSize = 6;                        // mm; the pattern repeats every 2 × holeSize; 2 … 20
    LampBase base = LampBase::e27;
    double customHole = 40;                     // mm, hole for base = custom; 10 … 120

    // Every key of the map in its order, with type, range and slider; fromJson,
    // toJson and clamping follow it.
    static std::span<const Param<LampParams>> table();
    // Never fails: a non-object reads as empty; a missing, non-numeric or
    // non-finite real takes its default, every real is clamped to its range;
    // ribs and waves are rounded half away from zero and clamped; a profile
    // that is not a list of exactly six is the vase preset, and within one an
    // element that is not a finite number is 1.0, the others clamped to
    // [0.15, 1]; an unknown pattern is none, an unknown base e27.
    static LampParams fromJson(const Json& map);
    // Every key in field order; reals as reals, ribs and waves as integers,
    // the profile as a list of six reals, pattern and base by name.
    Json toJson() const;
};

// The diameter in mm of the hole in the base plate; 0 for no plate.
double lampBaseHole(const LampParams& p);

// The radius factor at height fraction t (0 bottom, 1 top; clamped): a uniform
// Catmull–Rom curve through the factors with repeated end points, clamped to
// [0.1, 1.2]. An empty list gives 1, a single factor that factor.
double profileAt(std::span<const double> profile, double t);

// Radius in mm of the shade's outer face at angle theta (radians) and height
// fraction t: the profile, then ribs (following the twist), then waves, never
// less than wall + 3.
double lampRadius(const LampParams& p, double theta, double t);

// True when the base's hole leaves at least 4 mm of plate to the inside of the
// wall at the bottom's narrowest point (the rib valleys); always true without a base.
bool lampBaseFits(const LampParams& p);

// The shade's cell grid for a wanted cell edge `cell` (mm, > 0): columns around,
// max(24, round(π · diameter / cell)), and rows up, max(6, round(height / cell)).
struct LampGrid {
    int columns = 0;
    int rows = 0;
};
LampGrid lampGrid(const LampParams& p, double cell);

// Whether the cell of column i (around, from angle 0) and row j (from the
// bottom) is a hole of the pattern. Plain bands of max(holeSize, 8) mm stay at
// both rims; the pattern repeats every 2 × holeSize and follows the twist.
bool isHole(const LampParams& p, const LampGrid& grid, int i, int j);

// The lamp shade as a closed tube of `wall` thickness (the wall offset
// horizontally inward from the outer face) with walled holes, plus, when the
// base is not none and fits, a base plate from z = 0 to 2.4 mm as a second
// shell reaching to the middle of the wall. Placed on the bed. Never empty.
// `cell` is the wanted grid step in mm (> 0 and finite). With `compact` (a
// tolerance in mm) the shade and the plate keep only some of the grid's
// columns and rows, chosen so that no vertex of the full mesh lies farther
// than that from the compact one; the holes are cut exactly as in the full
// mesh, and the result lands on the bed where the full mesh would.
Mesh buildLamp(const LampParams& p, double cell, std::optional<double> compact = std::nullopt);

} // namespace vt
