#include "core/kinds/fixture.h"

#include "core/params/param_read.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace vt {

namespace {

using X = FixtureParams;

constexpr std::array<Param<X>, 12> kFixtureTable{
    params::choice<X, &X::type>("type", kFixtureTypeNames, "fx_"),
    params::real("height", &X::height, 200, 1800, params::slider("fx_height", "mm", 0, 200, 1800, 10)),
    params::real("poleD", &X::poleD, 26, 60, params::slider("fx_pole", "mm", 0, 26, 60, 1)),
    params::real("baseD", &X::baseD, 100, 300, params::slider("fx_base", "mm", 0, 100, 300, 1)),
    params::real("baseH", &X::baseH, 16, 40, params::slider("fx_base_h", "mm", 0, 16, 40, 1)),
    params::integer("flutes", &X::flutes, 0, 16, params::slider("fx_flutes", "", 0, 0, 16, 1, 1, 16)),
    params::real("channel", &X::channel, 8, 16, params::slider("fx_channel", "mm", 0, 8, 16, 1)),
    params::real("printerZ", &X::printerZ, 120, 500, params::slider("fx_printer_z", "mm", 0, 120, 500, 5)),
    params::real("bed", &X::bed, 120, 500, params::slider("fx_bed", "mm", 0, 120, 500, 5)),
    params::real("clearance", &X::clearance, 0.2, 0.8, params::slider("fx_clearance", "mm", 2, 0.2, 0.8, 0.05)),
    params::real("canopyD", &X::canopyD, 70, 180, params::slider("fx_canopy_d", "mm", 0, 70, 180, 1)),
    // Shows the plan's canopy height, which may be above the stored one.
    params::real("canopyH", &X::canopyH, 30, 120, params::slider("fx_canopy_h", "mm", 0, 30, 120, 1)),
};

} // namespace

std::span<const Param<FixtureParams>> FixtureParams::table()
{
    return kFixtureTable;
}

FixtureParams FixtureParams::clamped() const
{
    return params::clamp(*this, table());
}

FixtureParams FixtureParams::fromJson(const Json& map)
{
    return params::read(map, table());
}

Json FixtureParams::toJson() const
{
    return params::write(*this, table());
}

double Thread::male(double theta, double z) const
{
    const double q = z / pitch - theta / (2 * std::numbers::pi);
    const double p = pitch * (q - std::floor(q)); // position within the pitch, [0, 4)
    double lift = 0;                                // root below 0.25 and from 3.75
    if (p >= 0.25 && p < 1.75)
        lift = (p - 0.25) / 1.5; // rising flank
    else if (p >= 1.75 && p < 2.25)
        lift = 1; // crest
    else if (p >= 2.25 && p < 3.75)
        lift = 1 - (p - 2.25) / 1.5; // falling flank
    return rootRadius() + depth * lift;
}

double nutSeatStep(const Thread& poleThread, double clearance)
{
    return std::max(1.0, poleThread.crestRadius + clearance - 8.7);
}

FixturePlan planFixture(const FixtureParams& input)
{
    const FixtureParams p = input.clamped();
    const bool floor = p.type == FixtureType::floor;
    FixturePlan plan;

    const double t = p.poleD / 2 - 3.4;
    plan.poleThread.crestRadius = t;
    // On a thin tube the channel shrinks so that 2 mm of wall stays under the thread's root.
    plan.channelRadius = std::min(p.channel / 2, t - Thread::depth - 2);
    // Female thread, the step to the nut seat, a 9 mm nut pocket and a 5 mm top.
    plan.headHeight = nutSeatStep(plan.poleThread, p.clearance) + kFemaleThreadLength + 9 + 5;

    // Room for one section's body on the printer: 2 mm of margin and its male thread.
    const double usable = p.printerZ - 2 - kPoleThreadLength;
    const double available = p.height - p.baseH - plan.headHeight;
    plan.sections = 1;
    if (usable > 0)
        plan.sections = std::max(1, static_cast<int>(std::ceil(available / usable)));
    plan.sectionLength = available / plan.sections;
    if (floor && p.baseD > p.bed)
        plan.messages.emplace_back("fx_base_too_wide");

    const double r = p.canopyD / 2;
    plan.canopyRadius = r;
    const double v = std::min(std::max(0.55 * r, 20.0), r - 6.5);
    plan.canopyThread.crestRadius = v;
    // Tall enough that the canopy's inner cone stays 5 mm above its bottom.
    plan.canopyHeight = std::max(p.canopyH, r - 2.4 - v - p.clearance + 5 + 21);
    if (!floor && p.canopyD > p.bed)
        plan.messages.emplace_back("fx_canopy_too_wide");

    plan.poleRadius = p.poleD / 2;
    return plan;
}

std::array<double, 3> fixtureSize(const FixtureParams& input, const FixturePlan& plan)
{
    const FixtureParams p = input.clamped();
    if (p.type == FixtureType::floor)
        return {p.baseD, p.baseD, p.baseH + plan.sections * plan.sectionLength + plan.headHeight};
    return {p.canopyD, p.canopyD, plan.canopyHeight};
}

} // namespace vt
