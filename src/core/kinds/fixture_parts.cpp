#include "core/kinds/fixture_parts.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace vt {
namespace fixture {

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kTwoPi = 2 * std::numbers::pi;

// x mod m in [0, m).
double wrap(double x, double m)
{
    const double r = std::fmod(x, m);
    return r < 0 ? r + m : r;
}

// The lead-in of a female zone opens by 0.6 mm past the male crest at its mouth.
constexpr double kLeadIn = 0.6;

} // namespace

int multipleOf6(long n)
{
    return static_cast<int>((std::max(n, 0L) + 5) / 6 * 6);
}

int segs(bool preview, double r)
{
    if (preview)
        return 48;
    return multipleOf6(std::max(96L, std::lround(kTwoPi * r / 0.5)));
}

double zoneStep(bool preview)
{
    return preview ? 0.8 : 0.25;
}

double hexR(double theta)
{
    return 8.7 / std::cos(wrap(wrap(theta, kPi / 3) + kPi / 3, kPi / 3) - kPi / 6);
}

Profile maleZone(const Thread& thread, double z0, double step, double len)
{
    const double root = thread.rootRadius();
    return zone(
        [thread, z0, len, root](double theta, double z) {
            return std::min(thread.male(theta, z - z0), root + std::max(0.0, z0 + len - z));
        },
        z0, z0 + len, step);
}

Profile femaleZone(const Thread& thread, double clearance, double step)
{
    const double mouth = thread.crestRadius + clearance + kLeadIn;
    return zone(
        [thread, clearance, mouth](double theta, double z) {
            return std::max(thread.male(theta, z) + clearance, mouth - std::abs(z));
        },
        0, kFemaleThreadLength, step);
}

Revolved poleSolid(const FixtureParams& params, const FixturePlan& plan, bool preview)
{
    const double r = plan.poleRadius;
    const double c = plan.channelRadius;
    const double len = plan.sectionLength;
    const double t = plan.poleThread.crestRadius;
    const double k = params.clearance;
    const double step = zoneStep(preview);
    const int n = params.flutes;

    // n rounded grooves 0.8 mm deep, the deepest halfway between the crests at 0°, 360°/n, …
    const RadiusFn body = n < 1 ? circle(r) : RadiusFn([r, n](double theta) {
        return r - 0.8 * (0.5 - 0.5 * std::cos(n * theta));
    });

    Revolved s;
    s.outer = {{0, body}, {len, body}};
    Profile male = maleZone(plan.poleThread, len, step);
    s.outer.insert(s.outer.end(), male.begin(), male.end());
    // Female socket, a 45° step down to the cable channel, and the channel to the top.
    s.inner = femaleZone(plan.poleThread, k, step);
    s.inner.push_back({t + k - c + kFemaleThreadLength, circle(c)});
    s.inner.push_back({len + kPoleThreadLength, circle(c)});
    s.segments = segs(preview, r);
    return s;
}

Revolved headSolid(const FixtureParams& params, const FixturePlan& plan, bool preview)
{
    const double r = plan.poleRadius;
    const double h = plan.headHeight;
    const double g = nutSeatStep(plan.poleThread, params.clearance);

    Revolved s;
    // A tube that flares at 45° by 7 mm and ends in a 3 mm rim.
    s.outer = {{0, circle(r)}, {h - 10, circle(r)}, {h - 3, circle(r + 7)}, {h, circle(r + 7)}};
    // Female socket, a 45° step to a 9 mm hexagonal nut pocket, a 10.8 mm hole
    // through the 5 mm top for the M10 threaded tube.
    s.inner = femaleZone(plan.poleThread, params.clearance, zoneStep(preview));
    s.inner.push_back({g + kFemaleThreadLength, hexR});
    s.inner.push_back({g + kFemaleThreadLength + 9, hexR});
    s.inner.push_back({g + kFemaleThreadLength + 9, circle(5.4)});
    s.inner.push_back({h, circle(5.4)});
    s.segments = segs(preview, r + 7);
    return s;
}

Revolved baseCollar(const FixtureParams& params, const FixturePlan& plan, bool preview)
{
    // The collar sinks 0.4 mm into the slab so the two shells overlap.
    const double z0 = params.baseH - 0.4;
    const double bore = plan.channelRadius + 0.2;
    Revolved s;
    s.outer = maleZone(plan.poleThread, z0, zoneStep(preview));
    s.inner = {{z0, circle(bore)}, {z0 + kPoleThreadLength, circle(bore)}};
    s.segments = segs(preview, plan.poleRadius);
    return s;
}

Revolved plateRing(const FixturePlan& plan, bool preview)
{
    const Thread& thread = plan.canopyThread;
    const double bore = thread.rootRadius() - 2.4;
    // From 3.6 to 20: the ring sinks 0.4 mm into the 4 mm disc.
    Revolved s;
    s.outer = maleZone(thread, 3.6, zoneStep(preview), 16.4);
    s.inner = {{3.6, circle(bore)}, {20, circle(bore)}};
    s.segments = segs(preview, thread.crestRadius);
    return s;
}

Revolved canopySolid(const FixtureParams& params, const FixturePlan& plan, bool preview)
{
    const double r = plan.canopyRadius;
    const double h = plan.canopyHeight;
    const Thread thread = plan.canopyThread;
    const double t = thread.crestRadius;
    const double k = params.clearance;
    const double f = h - 21;                       // bottom of the female collar
    const double l = f - ((r - 2.4) - (t + k));    // lower edge of the inner cone
    const double wall = r - 2.4;

    Revolved s;
    // A 2 mm chamfer at the bottom rim, the 2.4 mm wall up to the top, down its
    // inner face, a 45° cone in to the collar and up the collar's outside.
    s.outer = {{0, circle(r - 2)},       {2, circle(r)},
               {h, circle(r)},           {h, circle(wall)},
               {l + 3.4, circle(wall)},  {f + 0.4, circle(t + k + 3)},
               {h, circle(t + k + 3)}};
    // The 10.8 mm cable hole through the 3 mm floor, the floor's top, the inner
    // wall up to the cone, and a 21 mm female thread with a lead-in at its mouth (z = h).
    s.inner = {{0, circle(5.4)}, {3, circle(5.4)}, {3, circle(wall)}, {l, circle(wall)}};
    const double mouth = t + k + kLeadIn;
    Profile collar = zone(
        [thread, k, h, mouth](double theta, double z) {
            return std::max(thread.male(theta, z) + k, mouth - (h - z));
        },
        f, h, zoneStep(preview));
    s.inner.insert(s.inner.end(), collar.begin(), collar.end());
    s.segments = segs(preview, r);
    return s;
}

namespace {

Mesh lathed(const Revolved& s, const Progress& progress)
{
    Mesh mesh;
    lathe(mesh, s.outer, s.inner, s.segments, progress);
    return mesh;
}

} // namespace

Mesh pole(const FixtureParams& params, const FixturePlan& plan, bool preview, const Progress& progress)
{
    return lathed(poleSolid(params, plan, preview), progress);
}

Mesh head(const FixtureParams& params, const FixturePlan& plan, bool preview, const Progress& progress)
{
    return lathed(headSolid(params, plan, preview), progress);
}

Mesh base(const FixtureParams& params, const FixturePlan& plan, bool preview, const Progress& progress)
{
    const double r = params.baseD / 2;
    const double h = params.baseH;
    const double c = plan.channelRadius;
    const int segments = preview ? 96 : multipleOf6(std::lround(kTwoPi * r / 1.2));
    const int rings = std::max(6L, std::lround((r - c) / (preview ? 6 : 1.2)));

    Mesh mesh;
    // A cable slot 11 mm wide and 9 mm high from the channel out to the rim along +x.
    auto bottom = [](double theta, double rad) {
        const bool slot = rad * std::cos(theta) > 0 && std::abs(rad * std::sin(theta)) < 5.5;
        return slot ? 9.0 : 0.0;
    };
    // A 3 mm 45° chamfer around the top edge.
    auto top = [h, r](double, double rad) { return rad > r - 3 ? h - (rad - (r - 3)) : h; };
    polarSlab(mesh, bottom, top, rings, segments, c, r);
    progress.report(0.2);

    const Revolved collar = baseCollar(params, plan, preview);
    lathe(mesh, collar.outer, collar.inner, collar.segments, progress.part(0.2, 1));
    return mesh;
}

Mesh plate(const FixturePlan& plan, bool preview, const Progress& progress)
{
    const double b = plan.canopyThread.rootRadius();
    const double c = b - 2.4;
    const double d = (c + 8) / 2; // screw holes halfway between the centre hole and the ring's bore
    const int segments = preview ? 96 : multipleOf6(std::lround(kTwoPi * b / 0.5));
    const int rings = std::max(6L, std::lround((b - 8) / (preview ? 2 : 0.4)));

    Mesh mesh;
    // Two 4.6 mm screw holes at (d, 0) and (−d, 0); the disc reaches the thread's root.
    auto solid = [d](double theta, double rad) {
        const double x = rad * std::cos(theta);
        const double y = rad * std::sin(theta);
        return (x - d) * (x - d) + y * y >= 5.29 && (x + d) * (x + d) + y * y >= 5.29;
    };
    polarSlab(
        mesh, [](double, double) { return 0.0; }, [](double, double) { return 4.0; }, rings, segments, 8.0, b,
        solid);
    progress.report(0.2);

    const Revolved ring = plateRing(plan, preview);
    lathe(mesh, ring.outer, ring.inner, ring.segments, progress.part(0.2, 1));
    return mesh;
}

Mesh canopy(const FixtureParams& params, const FixturePlan& plan, bool preview, const Progress& progress)
{
    return lathed(canopySolid(params, plan, preview), progress);
}

} // namespace fixture

Mesh buildFixtureAssembly(const FixtureParams& input, bool preview)
{
    using namespace fixture;
    const FixtureParams params = input.clamped();
    const FixturePlan plan = planFixture(params);
    Mesh mesh;
    if (params.type == FixtureType::floor) {
        mesh.append(base(params, plan, preview));
        const Mesh section = pole(params, plan, preview);
        // Each piece starts 10 mm above the body of the one below: half screwed.
        for (int i = 0; i < plan.sections; ++i)
            mesh.append(section, params.baseH + 10 + i * (plan.sectionLength + 10));
        mesh.append(head(params, plan, preview), params.baseH + 10 + plan.sections * (plan.sectionLength + 10));
    } else {
        mesh.append(canopy(params, plan, preview));
        // Upside down, its ring pointing at the canopy's collar and ending level with its top.
        mesh.append(plate(plan, preview), plan.canopyHeight + 20, true);
    }
    mesh.placeOnBed();
    return mesh;
}

void buildFixtureParts(const FixtureParams& input, const std::function<void(FixturePart&&)>& sink,
                       const Progress& progress)
{
    using namespace fixture;
    const FixtureParams params = input.clamped();
    const FixturePlan plan = planFixture(params);
    auto hand = [&](FixturePartKey key, int copies, Mesh mesh) {
        mesh.placeOnBed();
        sink(FixturePart{std::string(fixturePartKey(key)), copies, std::move(mesh)});
    };
    if (params.type == FixtureType::floor) {
        hand(FixturePartKey::base, 1, base(params, plan, false, progress.part(0, 1.0 / 3)));
        hand(FixturePartKey::pole, plan.sections, pole(params, plan, false, progress.part(1.0 / 3, 2.0 / 3)));
        hand(FixturePartKey::head, 1, head(params, plan, false, progress.part(2.0 / 3, 1)));
    } else {
        hand(FixturePartKey::plate, 1, plate(plan, false, progress.part(0, 0.5)));
        hand(FixturePartKey::canopy, 1, canopy(params, plan, false, progress.part(0.5, 1)));
    }
}

std::vector<FixturePart> buildFixtureParts(const FixtureParams& params)
{
    std::vector<FixturePart> parts;
    buildFixtureParts(params, [&](FixturePart&& part) { parts.push_back(std::move(part)); });
    return parts;
}

} // namespace vt
