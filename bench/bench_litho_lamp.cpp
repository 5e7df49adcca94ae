// The lithophane at the export cell (0.3 mm, 400 × 267 cells from a 3 : 2
// photo) for each shape, its corner values alone with each tone mapping, and
// a patterned, ribbed, twisted lamp at 1 mm.
#include <benchmark/benchmark.h>

#include <cstdint>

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

} // namespace

BENCHMARK_MAIN();
