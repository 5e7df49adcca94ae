#include "core/kinds/wedge.h"

#include <cassert>
#include <cmath>

#include "core/photo/tone_model.h"

namespace vt {
namespace {

constexpr double kStepWidth = 12;   // mm along X
constexpr double kStepHeight = 30;  // mm, the part that lets light through, notches included
constexpr double kNotchDepth = 3;   // mm down from the top edge
constexpr double kNotchWidth = 0.8; // two nozzle widths: clean in any slicer
constexpr double kToothWidth = 0.6; // between two notches
// Boxes that join overlap by this much, so slicers see one piece. A step
// reaches this far into the next, thicker step, where it is hidden.
constexpr double kOverlap = 0.5;

} // namespace

double wedgeStepThickness(int step)
{
    assert(step >= 1 && step <= kWedgeSteps);
    return kWedgeFirstStep * step;
}

std::vector<double> wedgeThicknesses()
{
    std::vector<double> out;
    for (int step = 1; step <= kWedgeSteps; ++step)
        out.push_back(wedgeStepThickness(step));
    return out;
}

std::optional<double> lightPerMmFromStep(int step)
{
    if (step < 2 || step > kWedgeSteps)
        return std::nullopt;
    const double extra = wedgeStepThickness(step) - wedgeStepThickness(1);
    return clampLightPerMm(std::pow(0.5, 1 / extra));
}

Mesh buildWedge()
{
    static_assert(kWedgeSteps * kNotchWidth + (kWedgeSteps - 1) * kToothWidth + 2 * kOverlap < kStepWidth,
                  "the notches of the last step must leave room for the step before to hide in it");
    Mesh mesh;
    const double body = kStepHeight - kNotchDepth;
    for (int step = 1; step <= kWedgeSteps; ++step) {
        const double x0 = (step - 1) * kStepWidth;
        const double x1 = step * kStepWidth + (step < kWedgeSteps ? kOverlap : 0);
        const double t = wedgeStepThickness(step);
        mesh.box(x0, 0, 0, x1, t, body);
        // The top edge: teeth between `step` notches centred on the step.
        const double group = step * kNotchWidth + (step - 1) * kToothWidth;
        double from = x0;
        double notch = x0 + (kStepWidth - group) / 2;
        for (int n = 0; n < step; ++n) {
            mesh.box(from, 0, body - kOverlap, notch, t, kStepHeight);
            from = notch + kNotchWidth;
            notch = from + kToothWidth;
        }
        mesh.box(from, 0, body - kOverlap, x1, t, kStepHeight);
    }
    // The foot of a flat lithophane: 8 mm beyond the plate in front and behind.
    const Bounds b = mesh.bounds();
    mesh.box(b[0], b[1] - 8.0, -3, b[3], b[4] + 8.0, 0.6);
    mesh.placeOnBed();
    return mesh;
}

} // namespace vt
