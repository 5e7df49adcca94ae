#include "core/fixture.h"

#include "core/param_read.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace vt {

namespace {

// A non-finite value takes its default; anything else is clamped into its range.
double fit(double v, double fallback, double lo, double hi)
{
    return std::isfinite(v) ? std::clamp(v, lo, hi) : fallback;
}

} // namespace

FixtureParams FixtureParams::clamped() const
{
    const FixtureParams d;
    FixtureParams p = *this;
    if (static_cast<std::size_t>(p.type) >= kFixtureTypeNames.size())
        p.type = d.type;
    p.height = fit(height, d.height, 200, 1800);
    p.poleD = fit(poleD, d.poleD, 26, 60);
    p.baseD = fit(baseD, d.baseD, 100, 300);
    p.baseH = fit(baseH, d.baseH, 16, 40);
    p.flutes = std::clamp(flutes, 0, 16);
    p.channel = fit(channel, d.channel, 8, 16);
    p.printerZ = fit(printerZ, d.printerZ, 120, 500);
    p.bed = fit(bed, d.bed, 120, 500);
    p.clearance = fit(clearance, d.clearance, 0.2, 0.8);
    p.canopyD = fit(canopyD, d.canopyD, 70, 180);
    p.canopyH = fit(canopyH, d.canopyH, 30, 120);
    return p;
}

FixtureParams FixtureParams::fromJson(const Json& map)
{
    using namespace params;
    const FixtureParams d;
    FixtureParams p;
    p.type = readEnum<FixtureType>(map, "type", kFixtureTypeNames, d.type);
    p.height = readReal(map, "height", d.height, 200, 1800);
    p.poleD = readReal(map, "poleD", d.poleD, 26, 60);
    p.baseD = readReal(map, "baseD", d.baseD, 100, 300);
    p.baseH = readReal(map, "baseH", d.baseH, 16, 40);
    p.flutes = readInt(map, "flutes", d.flutes, 0, 16);
    p.channel = readReal(map, "channel", d.channel, 8, 16);
    p.printerZ = readReal(map, "printerZ", d.printerZ, 120, 500);
    p.bed = readReal(map, "bed", d.bed, 120, 500);
    p.clearance = readReal(map, "clearance", d.clearance, 0.2, 0.8);
    p.canopyD = readReal(map, "canopyD", d.canopyD, 70, 180);
    p.canopyH = readReal(map, "canopyH", d.canopyH, 30, 120);
    return p;
}

Json FixtureParams::toJson() const
{
    Json j = Json::object();
    j["type"] = std::string(fixtureTypeName(type));
    j["height"] = height;
    j["poleD"] = poleD;
    j["baseD"] = baseD;
    j["baseH"] = baseH;
    j["flutes"] = flutes;
    j["channel"] = channel;
    j["printerZ"] = printerZ;
    j["bed"] = bed;
    j["clearance"] = clearance;
    j["canopyD"] = canopyD;
    j["canopyH"] = canopyH;
    return j;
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

} // namespace vt
