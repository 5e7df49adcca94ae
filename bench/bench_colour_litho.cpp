// Colour lithophanes: solving and the whole export of a 120 mm flat plate at
// the defaults and the export cell budget, and the colour error of the print
// against the photo (CIEDE2000 per fine cell, mean and 95th percentile) for
// the solver, the grey lithophane and a selection by the additive CMY
// estimate, all under the same stack model and the default filaments.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <vector>

#include "bench_photos.h"
#include "core/build/build_job.h"
#include "core/kinds/colour_litho.h"
#include "core/photo/colour.h"
#include "core/photo/tone_model.h"

namespace {

using namespace vt;

const Pixels& benchPhoto(int which)
{
    static const Pixels photos[] = {
        bench::landscape(1800, bench::ellipseSubject),
        bench::portrait(1800, bench::towerSubject),
        bench::colourPhoto(1800, 1200, bench::ellipseSubject),
        bench::colourPhoto(1200, 1800, bench::towerSubject),
    };
    return photos[which];
}
const char* const kPhotoNames[] = {"grey ellipse", "grey tower", "colour ellipse", "colour tower"};

LithoParams colourDefaults()
{
    LithoParams p;
    p.colorMode = ColorMode::color;
    return p;
}

double exportCell(const LithoParams& p, const Pixels& photo)
{
    return std::max(std::sqrt(p.width * (p.width / photo.aspect()) / kExportCells), 0.3);
}

void solveColourPlate(benchmark::State& state)
{
    const Pixels& photo = benchPhoto(static_cast<int>(state.range(0)));
    const LithoParams p = colourDefaults();
    for (auto _ : state) {
        ColourPlate plate = colourPlate(p, photo, exportCell(p, photo), defaultFilaments());
        benchmark::DoNotOptimize(plate);
    }
}

void buildColourMeshes(benchmark::State& state)
{
    const Pixels& photo = benchPhoto(static_cast<int>(state.range(0)));
    const LithoParams p = colourDefaults();
    const ColourPlate plate = colourPlate(p, photo, exportCell(p, photo), defaultFilaments());
    std::int64_t triangles = 0;
    for (auto _ : state) {
        std::vector<FilamentMesh> meshes = colourMeshes(plate);
        triangles = 0;
        for (const FilamentMesh& m : meshes)
            triangles += m.mesh.triangleCount();
        benchmark::DoNotOptimize(meshes);
    }
    state.counters["triangles"] = static_cast<double>(triangles);
}

void exportColourPlate(benchmark::State& state)
{
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "vitrelle_bench_colour";
    std::filesystem::create_directories(dir);
    BuildRequest r;
    r.kind = DesignKind::litho;
    r.params = colourDefaults().toJson();
    r.pixels = benchPhoto(static_cast<int>(state.range(0)));
    r.dir = dir.string();
    r.base = "Colour";
    std::uint64_t bytes = 0;
    for (auto _ : state) {
        const ExportResult result = exportJob(r);
        if (result.error)
            state.SkipWithError(result.error->c_str());
        bytes = result.bytes;
    }
    state.counters["MB"] = static_cast<double>(bytes) / 1e6;
    std::filesystem::remove_all(dir);
}

struct Spread {
    double mean = 0, p95 = 0;
};

Spread spread(std::vector<double> d)
{
    Spread s;
    if (d.empty())
        return s;
    for (const double x : d)
        s.mean += x / static_cast<double>(d.size());
    std::sort(d.begin(), d.end());
    s.p95 = d[static_cast<std::size_t>(0.95 * static_cast<double>(d.size() - 1))];
    return s;
}

// Colour error of the three selections on one photo, per fine cell of a
// frameless plate (so every cell shows the photo).
void colourError(benchmark::State& state)
{
    const Pixels& photo = benchPhoto(static_cast<int>(state.range(0)));
    LithoParams p = colourDefaults();
    p.frame = 0;
    p.dither = state.range(1) != 0;
    const ColourPlate plate = colourPlate(p, photo, exportCell(p, photo), defaultFilaments());
    const StackModel& m = plate.model;
    const Filament& white = m.filaments[static_cast<std::size_t>(m.relief)];
    const double h = m.layerHeight;
    const double t0 = m.whiteMin * h, t1 = m.whiteMax * h;
    // The grey lithophane's white thickness: matched to the white's light per mm by luminance.
    const LightLaw law(t0, t1, luminance(white.lightPerMm));
    auto greyWhite = [&](const Rgb& target) { return law.thickness(luminance(target)) - t0; };
    std::vector<double> solver, grey, cmy;
    for (auto _ : state) {
        solver.clear();
        grey.clear();
        cmy.clear();
        for (int v = 0; v < plate.rows; ++v)
            for (int u = 0; u < plate.columns; ++u) {
                const Rgb target = linearRgb(photo, (u + 0.5) / plate.columns, (v + 0.5) / plate.rows);
                const Lab want = labFromLinear(target);
                solver.push_back(ciede2000(want, labFromLinear(plate.light(u, v))));

                const double w = greyWhite(target);
                Rgb g{};
                for (std::size_t c = 0; c < 3; ++c)
                    g[c] = std::pow(white.lightPerMm[c], w);
                grey.push_back(ciede2000(want, labFromLinear(g)));

                // Additive CMY: each colour filament's layers in proportion to
                // how much of the channel it absorbs is missing from the
                // photo (sRGB, grey part removed), the white as the grey
                // lithophane's.
                const Rgb enc = srgbFromLinear(target);
                const double k = 1 - std::max({enc[0], enc[1], enc[2]});
                std::vector<int> layers;
                for (const int f : m.colours) {
                    const auto& t = m.filaments[static_cast<std::size_t>(f)].lightPerMm;
                    const std::size_t absorbed = static_cast<std::size_t>(std::min_element(t.begin(), t.end()) - t.begin());
                    const double share = (1 - enc[absorbed] - k) / std::max(1 - k, 1e-6);
                    layers.push_back(static_cast<int>(std::lround(std::clamp(share, 0.0, 1.0) * m.maxLayers)));
                }
                const int whiteLayers = std::clamp(static_cast<int>(std::lround(w / h)) + m.whiteMin, m.whiteMin, m.whiteMax);
                cmy.push_back(ciede2000(want, labFromLinear(m.light(layers, whiteLayers))));
            }
    }
    const Spread a = spread(solver), b = spread(grey), c = spread(cmy);
    state.SetLabel(kPhotoNames[state.range(0)]);
    state.counters["a_mean"] = a.mean;
    state.counters["a_p95"] = a.p95;
    state.counters["b_mean"] = b.mean;
    state.counters["b_p95"] = b.p95;
    state.counters["c_mean"] = c.mean;
    state.counters["c_p95"] = c.p95;
    state.counters["a_vs_c"] = a.mean / c.mean;
}

BENCHMARK(solveColourPlate)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);
BENCHMARK(buildColourMeshes)->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK(exportColourPlate)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);
BENCHMARK(colourError)->ArgsProduct({{0, 1, 2, 3}, {0, 1}})->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
