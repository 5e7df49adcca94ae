// The lithophane at the export cell (0.3 mm, 400 × 267 cells from a 3 : 2
// photo) for each shape, its corner values alone with each tone mapping, and
// a patterned, ribbed, twisted lamp at 1 mm; and the lamp's whole export, full
// and compact at the default tolerance, for a plain shade and patterned ones,
// with the triangles, the file size and the largest distance from a vertex of
// the full mesh to the compact one.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "bench_dir.h"
#include "core/build/build_job.h"
#include "core/mesh/surface_distance.h"

#include "core/kinds/lamp.h"
#include "core/kinds/litho.h"

namespace {

// A 2048 × 1365 photo with detail everywhere: every corner samples a different grey.
vt::Pixels exportPhoto()
{
    const int w = 2048, h = 1365;
    vt::Pixels::Bytes bytes(static_cast<std::size_t>(4 * w * h));
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            std::uint8_t* px = &bytes[static_cast<std::size_t>(4 * (x + w * y))];
            px[0] = static_cast<std::uint8_t>(x * 255 / w);
            px[1] = static_cast<std::uint8_t>(y * 255 / h);
            px[2] = static_cast<std::uint8_t>(((x / 9 + y / 7) % 2) * 200);
            px[3] = 255;
        }
    }
    return vt::Pixels(w, h, std::move(bytes));
}

void buildLithoAtExportCell(benchmark::State& state, vt::LithoShape shape)
{
    const vt::Pixels photo = exportPhoto();
    vt::LithoParams p;
    p.shape = shape;
    std::int64_t triangles = 0;
    for (auto _ : state) {
        vt::Mesh mesh = vt::buildLitho(p, photo, 0.3);
        triangles = mesh.triangleCount();
        benchmark::DoNotOptimize(mesh);
    }
    state.counters["triangles"] = static_cast<double>(triangles);
}

// Thickness and light of every corner: the part of the build the tone mapping changes.
void lithoCornersAtExportCell(benchmark::State& state, vt::ToneModel model)
{
    const vt::Pixels photo = exportPhoto();
    vt::LithoParams p;
    p.toneModel = model;
    const vt::LithoGrid grid = vt::lithoGrid(p, photo.aspect(), 0.3);
    const vt::CellMask mask = vt::lithoCellMask(p, grid);
    for (auto _ : state) {
        vt::LithoCorners corners = vt::lithoCorners(p, photo, grid, mask, 0.5);
        benchmark::DoNotOptimize(corners);
    }
}

BENCHMARK_CAPTURE(lithoCornersAtExportCell, linear, vt::ToneModel::linear)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(lithoCornersAtExportCell, filament, vt::ToneModel::filament)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(buildLithoAtExportCell, flat, vt::LithoShape::flat)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(buildLithoAtExportCell, curved, vt::LithoShape::curved)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(buildLithoAtExportCell, cylinder, vt::LithoShape::cylinder)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(buildLithoAtExportCell, heart, vt::LithoShape::heart)->Unit(benchmark::kMillisecond);

void buildLampAtExportCell(benchmark::State& state)
{
    vt::LampParams p;
    p.pattern = vt::HolePattern::grid;
    p.ribs = 12;
    p.twist = 90;
    std::int64_t triangles = 0;
    for (auto _ : state) {
        vt::Mesh mesh = vt::buildLamp(p, 1.0);
        triangles = mesh.triangleCount();
        benchmark::DoNotOptimize(mesh);
    }
    state.counters["triangles"] = static_cast<double>(triangles);
}

BENCHMARK(buildLampAtExportCell)->Unit(benchmark::kMillisecond);

struct LampDesign {
    const char* name;
    vt::HolePattern pattern;
    double twist;
    int ribs;
    int waves;
};

constexpr LampDesign kLampDesigns[] = {
    {"plain", vt::HolePattern::none, 0, 0, 0},
    {"grid", vt::HolePattern::grid, 0, 0, 0},
    {"bricks", vt::HolePattern::bricks, 0, 0, 0},
    {"diamonds", vt::HolePattern::diamonds, 0, 0, 0},
    {"slots", vt::HolePattern::slots, 0, 0, 0},
    {"spiral", vt::HolePattern::spiral, 0, 0, 0},
    {"waves", vt::HolePattern::none, 0, 0, 6},
    {"ribs", vt::HolePattern::none, 0, 12, 0},
    {"twisted_ribs", vt::HolePattern::none, 90, 12, 0},
    {"twisted_grid", vt::HolePattern::grid, 90, 0, 0},
};

vt::LampParams lampDesign(std::int64_t i)
{
    const LampDesign& d = kLampDesigns[i];
    vt::LampParams p;
    p.pattern = d.pattern;
    p.twist = d.twist;
    p.ribs = d.ribs;
    p.waves = d.waves;
    return p;
}

// The whole STL export (generator, file written and renamed), full (0) or compact (1).
void BM_LampExport(benchmark::State& state)
{
    const vt::LampParams p = lampDesign(state.range(0));
    const bool compact = state.range(1) != 0;
    const vt::bench::BenchDir dir;
    vt::BuildRequest request;
    request.kind = vt::DesignKind::lamp;
    request.params = p.toJson();
    request.dir = dir.path.string();
    request.base = "lamp";
    request.files.mesh = compact ? vt::MeshDetail::compact : vt::MeshDetail::full;
    request.files.tolerance = vt::kDefaultTolerance;
    vt::ExportResult result;
    for (auto _ : state) {
        result = vt::exportJob(request);
        if (result.error)
            std::abort();
    }
    state.SetLabel(std::string(kLampDesigns[state.range(0)].name) + (compact ? "/compact" : "/full"));
    state.counters["triangles"] = static_cast<double>((result.bytes - 84) / 50);
    state.counters["MB"] = static_cast<double>(result.bytes) / 1e6;
    if (compact) {
        const vt::FileOptions files{vt::MeshDetail::compact, vt::kDefaultTolerance, vt::FileFormat::stl};
        const vt::Mesh full = vt::buildMesh(vt::DesignKind::lamp, request.params, std::nullopt, false, std::nullopt);
        const vt::Mesh lean = vt::buildMesh(vt::DesignKind::lamp, request.params, std::nullopt, false, std::nullopt,
                                            vt::kDefaultLightPerMm, files);
        state.counters["of_full"] = static_cast<double>(lean.triangleCount()) / full.triangleCount();
        state.counters["error_mm"] = vt::largestDeviation(full, lean, 1.0);
    }
}
BENCHMARK(BM_LampExport)
    ->ArgNames({"design", "compact"})
    ->ArgsProduct({benchmark::CreateDenseRange(0, std::size(kLampDesigns) - 1, 1), {0, 1}})
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
