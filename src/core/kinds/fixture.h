#pragma once
// Lamp fixtures: the parameter record of the screw-together mounting pieces of a
// floor or ceiling lamp, and the plan (thread sizes, channel, heights, number of
// tube sections, warnings) that the part geometry and the panel share.
// Millimetres throughout.
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "core/params/json.h"
#include "core/params/param_table.h"

namespace vt {

enum class FixtureType {
    floor,   // base, identical tube sections and a head
    ceiling, // ceiling plate and canopy
};

// The values' names in parameter maps, in the enumeration's order.
inline constexpr std::array<std::string_view, 2> kFixtureTypeNames{"floor", "ceiling"};
// A value outside the enumeration (made by a cast) is named as the default, floor.
inline std::string_view fixtureTypeName(FixtureType t)
{
    const auto i = static_cast<std::size_t>(t);
    return kFixtureTypeNames[i < kFixtureTypeNames.size() ? i : 0];
}

struct FixtureParams {
    FixtureType type = FixtureType::floor;
    double height = 1200;  // base + tube + head, without the shade; 200 … 1800
    double poleD = 32;     // tube outer diameter; 26 … 60
    double baseD = 200;    // 100 … 300
    double baseH = 24;     // 16 … 40
    int flutes = 0;        // lengthwise grooves on the tube; 0 … 16
    double channel = 12;   // cable hole diameter; 8 … 16
    double printerZ = 250; // the printer's maximum print height; 120 … 500
    double bed = 220;      // the printer's bed size; 120 … 500
    double clearance = 0.4; // radial play between mating threads; 0.2 … 0.8
    double canopyD = 110;  // 70 … 180
    double canopyH = 60;   // 30 … 120

    // Every key of the map in its order, with type, range and slider; fromJson,
    // toJson and clamping follow it.
    static std::span<const Param<FixtureParams>> table();
    // Never fails: a non-object reads as empty, a missing, non-numeric or
    // non-finite value takes its default, every number is clamped to its range,
    // "flutes" is rounded half away from zero, an unknown type is floor.
    static FixtureParams fromJson(const Json& map);
    // Every key, in the order of the fields; "type" by name, "flutes" an integer.
    Json toJson() const;
    // The record with every value brought into its reading range (a non-finite
    // value takes its default), as fromJson would give it.
    FixtureParams clamped() const;
};

// One printed thread size: single start, right-handed, trapezoidal, pitch 4 mm,
// depth 1.5 mm, between the root radius crestRadius − 1.5 and the crest radius.
struct Thread {
    static constexpr double pitch = 4;
    static constexpr double depth = 1.5;

    double crestRadius = 0; // outer radius of the male thread, mm

    double rootRadius() const { return crestRadius - depth; }
    // Radius of the male thread at angle theta (radians, from +x towards +y)
    // and height z (mm, from where the thread's phase starts). A point of
    // constant radius climbs one pitch per counter-clockwise turn seen from
    // above: right-handed. At theta = 0 the root runs to z = 0.25, the flank
    // rises to the crest (1.75 … 2.25), falls again and is root from 3.75.
    double male(double theta, double z) const;
};

// The planned dimensions of a fixture (millimetres) and its warnings.
struct FixturePlan {
    int sections = 1;          // identical tube sections (floor type)
    double sectionLength = 0;  // body of one section, without its 14 mm male thread
    double poleRadius = 0;     // poleD / 2
    double channelRadius = 0;  // cable channel, narrowed on a thin tube
    double headHeight = 0;
    Thread poleThread;         // joins base, sections and head
    double canopyRadius = 0;   // canopyD / 2
    double canopyHeight = 0;   // as built: never lower than its thread needs
    Thread canopyThread;       // joins the ceiling plate and the canopy
    std::vector<std::string> messages; // warning keys ("fx_base_too_wide"), in the order found
};

// Length of a tube section's male thread, mm.
inline constexpr double kPoleThreadLength = 14;
// Length of every female thread zone in the floor pieces, mm.
inline constexpr double kFemaleThreadLength = 15;

// Height of the 45° step inside a head from the thread's bore down to the
// hexagonal nut seat, mm (at least 1).
double nutSeatStep(const Thread& poleThread, double clearance);

// Pure and cheap; never fails. The record is first brought into its reading
// ranges, so every record gives a complete, buildable plan.
FixturePlan planFixture(const FixtureParams& params);

// The outer size the plan builds, mm (width, depth, height), from the
// parameters rather than a mesh: a floor lamp is as wide as its base and as
// tall as base, sections and head stacked; a ceiling lamp is its canopy.
std::array<double, 3> fixtureSize(const FixtureParams& params, const FixturePlan& plan);

} // namespace vt
