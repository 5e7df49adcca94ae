#pragma once
// Lamp fixtures: the parameter record of the screw-together mounting pieces of a
// floor or ceiling lamp, and the plan (thread sizes, channel, heights, number of
// tube sections, warnings) that the part geometry and the panel share.
// Millimetres throughout.
#include <string>
#include <string_view>
#include <vector>

#include "core/json.h"

namespace vt {

enum class FixtureType {
    floor,   // base, identical tube sections and a head
    ceiling, // ceiling plate and canopy
};

// The value's name in parameter maps ("floor", "ceiling").
std::string_view fixtureTypeName(FixtureType type);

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

    // Never fails: a non-object reads as empty, a missing, non-numeric or
    // non-finite value takes its default, every value is clamped to its range,
    // "flutes" is rounded half away from zero, an unknown type is floor.
    static FixtureParams fromJson(const Json& map);
    // Every key, in the order of the fields; "type" by name, "flutes" an integer.
    Json toJson() const;
};

} // namespace vt
