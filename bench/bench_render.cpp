// One viewer frame at 1280 × 720 — render (projection, shading, depth sort)
// plus rasterising over the background — for preview-sized meshes of the
// kinds, in the normal and the lit view. Each iteration turns the model a
// little, as a drag does, so no two frames are alike.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <string>

#include "core/fixture_parts.h"
#include "core/image_tools.h"
#include "core/lamp.h"
#include "core/litho.h"
#include "core/mesh.h"
#include "core/monument.h"
#include "core/raster.h"
#include "core/render.h"

namespace vt {
namespace {

constexpr double kPreviewCells = 20000;
constexpr int kWidth = 1280, kHeight = 720;

// A 3 : 2 photo of rings over a gradient, 600 × 400 pixels, as the editor
// would send it for a preview.
Pixels ringPhoto()
{
    const int w = 600, h = 400;
    Pixels::Bytes rgba(static_cast<std::size_t>(w * h * 4));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const double u = (x + 0.5) / w - 0.5, v = (y + 0.5) / h - 0.5;
            const double rings = 0.5 + 0.5 * std::cos(40 * std::hypot(u, v * 0.66));
            const auto grey = static_cast<std::uint8_t>(255 * std::clamp(0.6 * rings + 0.4 * (0.5 + u), 0.0, 1.0));
            std::uint8_t* p = &rgba[static_cast<std::size_t>((y * w + x) * 4)];
            p[0] = p[1] = p[2] = grey;
            p[3] = 255;
        }
    return Pixels(w, h, std::move(rgba));
}

// A lithophane's preview: 120 mm wide, cell max(√(W · (W / a) / 20,000), 0.3)
// ≈ 0.69 mm for the 3 : 2 photo, so about 174 × 116 cells.
Mesh lithophane(LithoShape shape)
{
    LithoParams p;
    p.shape = shape;
    const Pixels photo = ringPhoto();
    const double cell = std::max(std::sqrt(p.width * (p.width / photo.aspect()) / kPreviewCells), 0.3);
    return buildLitho(p, photo, cell);
}

// The lamp's preview: the default shade (120 × 160 mm) with ribs, a twist and
// a hole pattern, at the preview cell max(√(120 · π · 160 / 20,000), 1) ≈ 1.74 mm.
Mesh lampShade()
{
    LampParams p;
    p.ribs = 12;
    p.twist = 90;
    p.pattern = HolePattern::diamonds;
    const double cell = std::max(std::sqrt(p.diameter * std::numbers::pi * p.height / kPreviewCells), 1.0);
    return buildLamp(p, cell);
}

// A monument's preview: a tower from one front view (carved against itself
// turned a quarter), 100 mm wide and 150 mm high at the preview's 400,000
// voxels (cell ∛(100 · 100 · 150 / 400,000) ≈ 1.55 mm).
Mesh monumentTower()
{
    MonumentParams p;
    const double cell = std::cbrt(100.0 * 100.0 * p.height / 400000);
    const int columns = static_cast<int>(std::round(100 / cell)), rows = static_cast<int>(std::round(p.height / cell));
    Silhouette front{columns, rows, std::vector<std::uint8_t>(static_cast<std::size_t>(columns * rows))};
    for (int r = 0; r < rows; ++r) {
        const double up = 1 - (r + 0.5) / rows;
        // A wide base, a tapering shaft with a gallery, and a spire.
        double half = up < 0.15 ? 0.48 : up < 0.7 ? 0.3 - 0.12 * (up - 0.15) : up < 0.75 ? 0.3 : 0.2 * (1 - up) / 0.25;
        for (int c = 0; c < columns; ++c)
            front.cells[static_cast<std::size_t>(r * columns + c)] = std::abs((c + 0.5) / columns - 0.5) < half;
    }
    return carveMonument(p, front, front, cell);
}

const Mesh& meshOf(int kind)
{
    static const Mesh meshes[] = {lithophane(LithoShape::flat), lithophane(LithoShape::cylinder), lampShade(),
                                  monumentTower(), buildFixtureAssembly(FixtureParams{}, true)};
    return meshes[kind];
}
const char* const kKindNames[] = {"litho flat", "litho cylinder", "lamp", "monument", "fixture"};

void label(benchmark::State& state, const Mesh& mesh, std::size_t drawn)
{
    state.SetLabel(std::string(kKindNames[state.range(0)]) + (state.range(1) ? " lit" : " normal") + ", " +
                   std::to_string(mesh.triangleCount()) + " triangles, " + std::to_string(drawn) + " drawn");
}

RenderSettings settingsFor(const benchmark::State& state)
{
    RenderSettings s;
    s.width = kWidth;
    s.height = kHeight;
    s.lit = state.range(1) != 0;
    // The editor's starting orientation for the kind.
    s.yaw = state.range(0) <= 1 ? -0.3 : -0.5;
    s.pitch = state.range(0) == 4 ? 0.15 : 0.3;
    return s;
}

// Frames of a drag: rendering only, or the whole frame with painting.
template <bool paint>
void drag(benchmark::State& state)
{
    const Mesh& mesh = meshOf(static_cast<int>(state.range(0)));
    RenderSettings settings = settingsFor(state);
    Renderer renderer;
    FramePainter painter;
    std::size_t drawn = 0;
    for (auto _ : state) {
        settings.yaw += 0.011 * 4;
        const auto batch = renderer.render(previewOf(mesh), settings);
        drawn = batch ? batch->size() : 0;
        if constexpr (paint)
            benchmark::DoNotOptimize(painter.paint(kWidth, kHeight, settings.lit, batch).pixels.data());
        else
            benchmark::DoNotOptimize(batch);
    }
    label(state, mesh, drawn);
}

// The whole frame: what a drag costs on the interface thread ...
void BM_Frame(benchmark::State& state) { drag<true>(state); }
// ... its projection, shading and sort alone ...
void BM_RenderOnly(benchmark::State& state) { drag<false>(state); }

// ... and the background copy without a model.
void BM_BackgroundOnly(benchmark::State& state)
{
    FramePainter painter;
    for (auto _ : state)
        benchmark::DoNotOptimize(painter.paint(kWidth, kHeight, state.range(0) != 0, std::nullopt).pixels.data());
}

BENCHMARK(BM_Frame)->ArgsProduct({{0, 1, 2, 3, 4}, {0, 1}})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RenderOnly)->ArgsProduct({{0, 1, 2, 3, 4}, {0, 1}})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BackgroundOnly)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace vt

BENCHMARK_MAIN();
