#pragma once
// The filament test strip: a small step wedge printed with the filament and
// held against the lamp it will be used with. Choosing the step that looks
// half as bright as the thinnest one gives the filament's light through 1 mm.
//
// Millimetres; Z up. The strip stands like a lithophane: its steps side by
// side along +X from the thinnest to the thickest, every step's smooth face
// at y = 0 and its thickness along +Y, on a foot bar. Step n (1 … kWedgeSteps)
// has n notches in its top edge, so each step's number can be read from its
// shape, with the light behind it, without any text.
#include <optional>
#include <vector>

#include "core/mesh/mesh.h"

namespace vt {

inline constexpr int kWedgeSteps = 8;
inline constexpr double kWedgeFirstStep = 0.4; // mm, the thinnest step, also the increment

// Thickness (mm) of step n, 1 … kWedgeSteps: 0.4, 0.8, … 3.2.
double wedgeStepThickness(int step);
// Every step's thickness, thinnest first.
std::vector<double> wedgeThicknesses();

// The filament's light through 1 mm when step `step` looks half as bright as
// the thinnest: T1 = 0.5^(1 / (t - t0)), clamped into the setting's range.
// Nothing for the thinnest step (the reference itself) or a step outside the strip.
std::optional<double> lightPerMmFromStep(int step);

// The strip as closed shells (each step, its notched top edge and the foot
// are boxes that overlap where they join; no light values), placed on the bed.
Mesh buildWedge();

} // namespace vt
