// One viewer frame of 1280 × 720 units — render (projection, shading) plus
// rasterising with the depth test over the background — for
// preview-sized meshes of the kinds, in the normal and the lit view, at device
// pixel ratio 1 and 2. Each iteration turns the model a little, as a drag
// does, so no two frames are alike.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <optional>
#include <string>

#include "bench_photos.h"
#include "core/build/build_job.h"
#include "core/build/design.h"
#include "core/photo/image_tools.h"
#include "core/kinds/lamp.h"
#include "core/kinds/litho.h"
#include "core/mesh/mesh.h"
#include "core/render/raster.h"
#include "core/render/render.h"

namespace vt {
namespace {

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

// A kind's preview as the editor's preview job builds it, at the preview
// cell budget.
Mesh preview(DesignKind kind, const Json& params, const std::optional<Pixels>& photo = std::nullopt)
{
    return buildMesh(kind, params, photo, true, std::nullopt);
}

// A lithophane's preview: 120 mm wide, cell max(√(W · (W / a) / 20,000), 0.3)
// ≈ 0.69 mm for the 3 : 2 photo, so about 174 × 116 cells.
Mesh lithophane(LithoShape shape)
{
    LithoParams p;
    p.shape = shape;
    return preview(DesignKind::litho, p.toJson(), ringPhoto());
}

// The lamp's preview: the default shade (120 × 160 mm) with ribs, a twist and
// a hole pattern, at the preview cell max(√(120 · π · 160 / 20,000), 1) ≈ 1.74 mm.
Mesh lampShade()
{
    LampParams p;
    p.ribs = 12;
    p.twist = 90;
    p.pattern = HolePattern::diamonds;
    return preview(DesignKind::lamp, p.toJson());
}

// The figure and the monument with their default parameters from a 640-pixel
// photo: a 3 : 2 subject for the figure, a 2 : 3 tower for the monument.
Mesh figure()
{
    return preview(DesignKind::figure, Design::defaultParams(DesignKind::figure),
                   bench::landscape(640, bench::ellipseSubject));
}
Mesh monument()
{
    return preview(DesignKind::monument, Design::defaultParams(DesignKind::monument),
                   bench::portrait(640, bench::towerSubject));
}

// Each kind with the editor's starting orientation for it.
struct Kind {
    const char* name;
    double yaw, pitch;
    Mesh (*build)();
};
const Kind kKinds[] = {
    {"litho flat", -0.3, 0.3, [] { return lithophane(LithoShape::flat); }},
    {"litho cylinder", -0.3, 0.3, [] { return lithophane(LithoShape::cylinder); }},
    {"lamp", -0.5, 0.3, lampShade},
    {"figure", -0.5, 0.3, figure},
    {"monument", -0.5, 0.3, monument},
    {"fixture", -0.5, 0.15, [] { return preview(DesignKind::fixture, Design::defaultParams(DesignKind::fixture)); }},
};
constexpr int kKindCount = static_cast<int>(std::size(kKinds));

const Kind& kindOf(const benchmark::State& state) { return kKinds[state.range(0)]; }

// Built once per kind, on first use.
const Mesh& meshOf(const benchmark::State& state)
{
    static std::optional<Mesh> meshes[kKindCount];
    std::optional<Mesh>& mesh = meshes[state.range(0)];
    if (!mesh)
        mesh = kindOf(state).build();
    return *mesh;
}

// The device pixel ratio of a frame benchmark: range(2).
int ratioOf(const benchmark::State& state) { return static_cast<int>(state.range(2)); }

void label(benchmark::State& state, const Mesh& mesh, std::size_t drawn)
{
    state.SetLabel(std::string(kindOf(state).name) + (state.range(1) ? " lit" : " normal") + ", " +
                   std::to_string(ratioOf(state)) + "x, " + std::to_string(mesh.triangleCount()) + " triangles, " +
                   std::to_string(drawn) + " drawn");
}

RenderSettings settingsFor(const benchmark::State& state)
{
    RenderSettings s;
    s.width = kWidth * ratioOf(state);
    s.height = kHeight * ratioOf(state);
    s.lit = state.range(1) != 0;
    s.yaw = kindOf(state).yaw;
    s.pitch = kindOf(state).pitch;
    return s;
}

// Frames of a drag: rendering only, or the whole frame with painting.
template <bool paint>
void drag(benchmark::State& state)
{
    const Mesh& mesh = meshOf(state);
    RenderSettings settings = settingsFor(state);
    Renderer renderer;
    FramePainter painter;
    // The background and the scratch arrays are made once for a size, not per frame.
    painter.paint(settings.width, settings.height, settings.lit, renderer.render(previewOf(mesh), settings));
    std::size_t drawn = 0;
    for (auto _ : state) {
        settings.yaw += 0.011 * 4;
        const auto batch = renderer.render(previewOf(mesh), settings);
        drawn = batch ? batch->size() : 0;
        if constexpr (paint)
            benchmark::DoNotOptimize(painter.paint(settings.width, settings.height, settings.lit, batch).pixels.data());
        else
            benchmark::DoNotOptimize(batch);
    }
    label(state, mesh, drawn);
}

// The whole frame: what a drag costs on the interface thread ...
void BM_Frame(benchmark::State& state) { drag<true>(state); }
// ... its projection and shading alone ...
void BM_RenderOnly(benchmark::State& state) { drag<false>(state); }

// ... and the background copy without a model.
void BM_BackgroundOnly(benchmark::State& state)
{
    FramePainter painter;
    for (auto _ : state)
        benchmark::DoNotOptimize(painter.paint(kWidth, kHeight, state.range(0) != 0, std::nullopt).pixels.data());
}

BENCHMARK(BM_Frame)
    ->ArgsProduct({benchmark::CreateDenseRange(0, kKindCount - 1, 1), {0, 1}, {1, 2}})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RenderOnly)
    ->ArgsProduct({benchmark::CreateDenseRange(0, kKindCount - 1, 1), {0, 1}, {1}})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BackgroundOnly)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace vt

BENCHMARK_MAIN();
