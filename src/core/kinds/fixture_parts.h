#pragma once
// The printed pieces of a lamp fixture, each a closed solid of revolution (and a
// polar slab for the base and the ceiling plate) around the z axis, built
// standing in its print orientation with its bottom at z = 0. Millimetres;
// angles in radians from +x towards +y.
//
// Floor lamp: base (slab with a male collar), one tube section printed `sections`
// times (female thread at its bottom, male thread on top) and a head (female
// socket, hexagonal M10 nut pocket, hole for the threaded tube). Ceiling lamp: a
// plate (disc with two screw holes and a male ring) and a canopy (female collar).
// Every female thread is the male thread widened by the clearance, so in the
// screwed position the two are `clearance` apart all along the thread.
#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/kinds/fixture.h"
#include "core/mesh/lathe.h"
#include "core/mesh/mesh.h"

namespace vt {

// The name keys of the printed pieces, every one the generator hands out:
// shown through "part_" + key and used in the file name.
inline constexpr std::array<std::string_view, 5> kFixturePartKeys{"base", "pole", "head", "plate", "canopy"};
enum class FixturePartKey { base, pole, head, plate, canopy };
inline std::string_view fixturePartKey(FixturePartKey k) { return kFixturePartKeys[static_cast<std::size_t>(k)]; }

// One piece to export: its name key (one of kFixturePartKeys), how many to
// print, and its mesh, centred on x and y with its lowest point at z = 0.
struct FixturePart {
    std::string name;
    int copies = 1;
    Mesh mesh;
};

// All pieces of the fixture in one mesh for the preview (the preview flag only
// chooses the detail), exploded so that each piece starts 10 mm above the body
// of the one below it; placed on the bed. The record is first brought into its
// reading ranges.
Mesh buildFixtureAssembly(const FixtureParams& params, bool preview);

// The pieces at export detail, in printing order: floor type base, pole
// (`sections` copies), head; ceiling type plate, canopy.
std::vector<FixturePart> buildFixtureParts(const FixtureParams& params);
// The same pieces handed over one by one as each is built, so a caller can
// write each before the next one is made. `progress` follows the building,
// each piece an equal share of it (the sink's work is the caller's to count).
void buildFixtureParts(const FixtureParams& params, const std::function<void(FixturePart&&)>& sink,
                       const Progress& progress = {});

namespace fixture {

using RadiusFn = std::function<double(double theta)>;

// Vertices on every ring of a lathe: 48 in a preview; for export the smallest
// multiple of 6 with chords of about 0.5 mm at radius r, never fewer than 96.
int segs(bool preview, double r);
// Height between the profile points of a thread zone: 0.8 mm in a preview, 0.25 for export.
double zoneStep(bool preview);
// The smallest multiple of 6 that is at least n.
int multipleOf6(long n);

// The radius function of a circle of radius r.
inline RadiusFn circle(double r) { return constantRadius(r); }
// A regular hexagon 8.7 mm from centre to flat (17.4 across flats, a pocket for
// an M10 nut), corners at 0°, 60°, 120°, …
double hexR(double theta);

// Profile points from z0 to z1, at most `step` apart (at least one interval),
// each with the radius function theta -> f(theta, z) at its height.
template <typename F>
Profile zone(F f, double z0, double z1, double step)
{
    // The tolerance keeps a length that is a whole number of steps but comes out
    // a hair longer in floating point (63.7 − 42.7) from taking one more interval.
    const int n = std::max(1, static_cast<int>(std::ceil((z1 - z0) / step - 1e-9)));
    Profile profile;
    profile.reserve(static_cast<std::size_t>(n) + 1);
    for (int i = 0; i <= n; ++i) {
        const double z = z0 + i * (z1 - z0) / n;
        profile.push_back({z, [f, z](double theta) { return f(theta, z); }});
    }
    return profile;
}

// A male thread from z0 to z0 + len whose phase starts at z0; its last 1.5 mm
// are chamfered at 45° down to the root at the tip.
Profile maleZone(const Thread& thread, double z0, double step, double len = kPoleThreadLength);
// A female bore from z = 0 to 15: the male profile widened by `clearance`, with a
// 45° lead-in that opens to crest + clearance + 0.6 at the mouth (z = 0).
Profile femaleZone(const Thread& thread, double clearance, double step);

// One solid of revolution: the two profiles and the ring size handed to `lathe`.
struct Revolved {
    Profile outer;
    Profile inner;
    int segments = 0;
};

// The lathe solids of the pieces, exposed so their surfaces can be sampled.
Revolved poleSolid(const FixtureParams& params, const FixturePlan& plan, bool preview);
Revolved headSolid(const FixtureParams& params, const FixturePlan& plan, bool preview);
Revolved baseCollar(const FixtureParams& params, const FixturePlan& plan, bool preview);
Revolved plateRing(const FixturePlan& plan, bool preview);
Revolved canopySolid(const FixtureParams& params, const FixturePlan& plan, bool preview);

// The pieces, each a new mesh standing at z = 0, not centred; `progress`
// hears of every ring of their threads.
Mesh base(const FixtureParams& params, const FixturePlan& plan, bool preview, const Progress& progress = {});
Mesh pole(const FixtureParams& params, const FixturePlan& plan, bool preview, const Progress& progress = {});
Mesh head(const FixtureParams& params, const FixturePlan& plan, bool preview, const Progress& progress = {});
Mesh plate(const FixturePlan& plan, bool preview, const Progress& progress = {});
Mesh canopy(const FixtureParams& params, const FixturePlan& plan, bool preview, const Progress& progress = {});

} // namespace fixture
} // namespace vt
