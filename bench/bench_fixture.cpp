// Building the pieces of a fixture at export detail, as the export job does
// before writing each piece's STL file; the preview assembly for comparison.
#include <benchmark/benchmark.h>

#include "core/kinds/fixture.h"
#include "core/kinds/fixture_parts.h"

namespace {

vt::FixtureParams floorLamp()
{
    return vt::FixtureParams{};
}

vt::FixtureParams ceilingLamp()
{
    vt::FixtureParams p;
    p.type = vt::FixtureType::ceiling;
    return p;
}

// The largest pieces the reading ranges allow.
vt::FixtureParams floorLargest()
{
    vt::FixtureParams p;
    p.baseD = 300;
    p.baseH = 40;
    p.poleD = 60;
    p.flutes = 16;
    return p;
}

vt::FixtureParams ceilingLargest()
{
    vt::FixtureParams p = ceilingLamp();
    p.canopyD = 180;
    p.canopyH = 120;
    return p;
}

void exportParts(benchmark::State& state, const vt::FixtureParams& params)
{
    std::int64_t triangles = 0;
    for (auto _ : state) {
        // Reset on every pass so the counter holds the triangles of one export, not a running
        // total across iterations; the value left after the last pass is the one reported.
        triangles = 0;
        for (const vt::FixturePart& part : vt::buildFixtureParts(params))
            triangles += part.mesh.triangleCount();
        // Forces the built meshes to count as written, so the compiler cannot drop the build whose
        // result is only summed.
        benchmark::ClobberMemory();
    }
    state.counters["triangles"] = static_cast<double>(triangles);
    // Estimated size of a binary STL file: an 84-byte header with the triangle count, then 50
    // bytes per triangle, e.g. 100,000 triangles give 5,000,084 bytes, about 5.0 MB.
    state.counters["stlMB"] = static_cast<double>(84 + 50 * triangles) / 1e6;
}

void previewAssembly(benchmark::State& state, const vt::FixtureParams& params)
{
    std::int64_t triangles = 0;
    for (auto _ : state) {
        const vt::Mesh mesh = vt::buildFixtureAssembly(params, true);
        triangles = mesh.triangleCount();
        // Taking the vertex data's address keeps the mesh alive, so its construction is not
        // optimised away.
        benchmark::DoNotOptimize(mesh.positions().data());
    }
    state.counters["triangles"] = static_cast<double>(triangles);
}

// One piece at a time, to see which dominates.
template <typename Build>
void onePiece(benchmark::State& state, const vt::FixtureParams& params, Build build)
{
    // Planned once, outside the timed loop, so each iteration measures only the one piece's build.
    const vt::FixturePlan plan = vt::planFixture(params);
    std::int64_t triangles = 0;
    for (auto _ : state) {
        const vt::Mesh mesh = build(params, plan);
        triangles = mesh.triangleCount();
        benchmark::DoNotOptimize(mesh.positions().data());
    }
    state.counters["triangles"] = static_cast<double>(triangles);
}

} // namespace

// Each capture registers the function under a suffixed name, passing the given parameters as its
// extra argument.
BENCHMARK_CAPTURE(exportParts, floor_default, floorLamp())->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(exportParts, ceiling_default, ceilingLamp())->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(exportParts, floor_largest, floorLargest())->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(exportParts, ceiling_largest, ceilingLargest())->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(previewAssembly, floor_default, floorLamp())->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(previewAssembly, ceiling_default, ceilingLamp())->Unit(benchmark::kMillisecond);
// Base, pole and head are timed from the floor lamp; plate and canopy below from the ceiling lamp.
BENCHMARK_CAPTURE(onePiece, base, floorLamp(),
                  [](const vt::FixtureParams& p, const vt::FixturePlan& plan) {
                      return vt::fixture::base(p, plan, false);
                  })
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(onePiece, pole, floorLamp(),
                  [](const vt::FixtureParams& p, const vt::FixturePlan& plan) {
                      return vt::fixture::pole(p, plan, false);
                  })
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(onePiece, head, floorLamp(),
                  [](const vt::FixtureParams& p, const vt::FixturePlan& plan) {
                      return vt::fixture::head(p, plan, false);
                  })
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(onePiece, plate, ceilingLamp(),
                  [](const vt::FixtureParams&, const vt::FixturePlan& plan) {
                      // The plate build takes only the plan, so this lambda ignores the
                      // parameters.
                      return vt::fixture::plate(plan, false);
                  })
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(onePiece, canopy, ceilingLamp(),
                  [](const vt::FixtureParams& p, const vt::FixturePlan& plan) {
                      return vt::fixture::canopy(p, plan, false);
                  })
    ->Unit(benchmark::kMillisecond);

// Supplies main, which runs every benchmark registered above.
BENCHMARK_MAIN();
