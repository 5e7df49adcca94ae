// Figures and monuments at the export resolution: build time, and for the
// monument the memory it needs beyond its own mesh.
#include <benchmark/benchmark.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "core/build/build_job.h"
#include "core/kinds/figure.h"
#include "core/kinds/monument.h"

namespace vt {
namespace {

Pixels draw(int w, int h, auto&& colourAt)
{
    Pixels::Bytes rgba(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const auto [r, g, b] = colourAt(x, y);
            std::uint8_t* px = &rgba[(static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)) * 4];
            px[0] = r;
            px[1] = g;
            px[2] = b;
            px[3] = 255;
        }
    }
    return Pixels(w, h, std::move(rgba));
}

struct Rgb {
    std::uint8_t r, g, b;
};

// A tower filling its photo as a tight crop does: a broad stepped base nearly
// as wide as the frame, a shaft with windows, and a spire reaching the top.
Pixels towerPhoto()
{
    const int w = 1024, h = 2048;
    return draw(w, h, [&](int x, int y) {
        const double u = (x + 0.5) / w, v = (y + 0.5) / h; // v = 0 at the top
        double half = 0;
        if (v > 0.02 && v < 0.25)
            half = 0.3 * (v - 0.02) / 0.23; // spire
        else if (v >= 0.25 && v < 0.75)
            half = 0.3;                      // shaft
        else if (v >= 0.75 && v < 0.86)
            half = 0.4;                      // first step
        else if (v >= 0.86 && v < 0.98)
            half = 0.48;                     // base
        const bool stone = std::abs(u - 0.5) < half;
        const bool window = stone && v > 0.3 && v < 0.7 && std::fmod(v * 40, 1.0) < 0.4 && std::abs(u - 0.5) < 0.12;
        if (!stone)
            return Rgb{200, 220, 245}; // sky
        const auto shade = static_cast<std::uint8_t>(90 + 40 * u);
        return window ? Rgb{30, 30, 40} : Rgb{shade, static_cast<std::uint8_t>(shade - 10), static_cast<std::uint8_t>(shade - 25)};
    });
}

// A portrait: a figure of warm tones on a pale wall, three quarters as wide as high.
Pixels portraitPhoto()
{
    const int w = 1536, h = 2048;
    return draw(w, h, [&](int x, int y) {
        const double u = (x + 0.5) / w - 0.5, v = (y + 0.5) / h;
        const bool head = u * u + (v - 0.25) * (v - 0.25) < 0.018;
        const bool body = v > 0.38 && v < 0.97 && std::abs(u) < 0.12 + 0.25 * (v - 0.38);
        if (!head && !body)
            return Rgb{235, 232, 225};
        const auto tone = static_cast<std::uint8_t>(60 + 120 * (0.5 + 0.5 * std::sin(u * 20 + v * 13)));
        return Rgb{tone, static_cast<std::uint8_t>(tone * 0.8), static_cast<std::uint8_t>(tone * 0.6)};
    });
}

std::size_t meshBytes(const Mesh& m)
{
    return static_cast<std::size_t>(m.vertexCount()) * 4 * sizeof(float) +
        static_cast<std::size_t>(m.triangleCount()) * 3 * sizeof(std::int32_t);
}

void BM_FigureExport(benchmark::State& state)
{
    const Pixels photo = portraitPhoto();
    FigureParams p;
    p.mode = static_cast<FigureMode>(state.range(0));
    p.size = static_cast<double>(state.range(1));
    const double cell = figureCell(p, photo.aspect(), false);
    std::int64_t triangles = 0;
    for (auto _ : state) {
        Mesh m = buildFigure(p, photo, cell);
        triangles = m.triangleCount();
        benchmark::DoNotOptimize(m);
    }
    state.SetLabel(std::string(figureModeName(p.mode)));
    state.counters["cell_mm"] = cell;
    state.counters["triangles"] = static_cast<double>(triangles);
}
BENCHMARK(BM_FigureExport)
    ->ArgsProduct({{0, 1, 2}, {100, 250}})
    ->ArgNames({"mode", "size"})
    ->Unit(benchmark::kMillisecond);

// Argument: 0 the full voxel surface, 1 compact (coplanar faces merged).
void BM_MonumentExport(benchmark::State& state)
{
    const Pixels photo = towerPhoto();
    const MonumentParams p;
    const bool compact = state.range(0) != 0;
    const double cell = monumentCell(p, photo, std::nullopt, false);
    std::int64_t triangles = 0;
    std::size_t bytes = 0;
    for (auto _ : state) {
        Mesh m = buildMonument(p, photo, std::nullopt, cell, compact);
        triangles = m.triangleCount();
        bytes = meshBytes(m);
        benchmark::DoNotOptimize(m);
    }
    state.SetLabel(compact ? "compact" : "full");
    state.counters["cell_mm"] = cell;
    state.counters["triangles"] = static_cast<double>(triangles);
    state.counters["mesh_MB"] = static_cast<double>(bytes) / 1e6;
}
BENCHMARK(BM_MonumentExport)->Arg(0)->Arg(1)->ArgName("compact")->Unit(benchmark::kMillisecond);

// The worst case the grid limits allow: a long, low bar across a square photo,
// whose subject is some sixty times wider than high.
void BM_MonumentWideSubject(benchmark::State& state)
{
    const Pixels bar = draw(960, 960, [](int x, int y) {
        return x >= 8 && x < 952 && y >= 472 && y < 488 ? Rgb{60, 50, 40} : Rgb{240, 240, 240};
    });
    MonumentParams p;
    p.depth = 3;
    const bool compact = state.range(0) != 0;
    const double cell = monumentCell(p, bar, std::nullopt, false);
    std::int64_t triangles = 0;
    for (auto _ : state) {
        Mesh m = buildMonument(p, bar, std::nullopt, cell, compact);
        triangles = m.triangleCount();
        benchmark::DoNotOptimize(m);
    }
    state.SetLabel(compact ? "compact" : "full");
    state.counters["triangles"] = static_cast<double>(triangles);
}
BENCHMARK(BM_MonumentWideSubject)->Arg(0)->Arg(1)->ArgName("compact")->Unit(benchmark::kMillisecond);

// A "VmRSS" or "VmHWM" line of /proc/self/status, in bytes.
double statusBytes(const char* key)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string prefix = std::string(key) + ":";
    while (std::getline(status, line))
        if (line.rfind(prefix, 0) == 0)
            return std::stod(line.substr(prefix.size())) * 1024;
    return 0;
}

// Run in a fresh process: builds the monument once and writes to `fd` the
// mesh's used bytes and how far the peak resident size rose above the
// resident size just before the build (the peak is reset first, so the
// drawing of the photo does not count).
int measureMonumentMemory(int fd)
{
    const Pixels photo = towerPhoto();
    const MonumentParams p;
    const double cell = monumentCell(p, photo, std::nullopt, false);
    std::ofstream("/proc/self/clear_refs") << "5";
    const double before = statusBytes("VmRSS");
    const Mesh m = buildMonument(p, photo, std::nullopt, cell);
    const double out[2] = {static_cast<double>(meshBytes(m)), statusBytes("VmHWM") - before};
    return write(fd, out, sizeof out) == sizeof out ? 0 : 1;
}

const char* gSelf = nullptr;

// Peak memory of one export build beyond the mesh it returns: the peak's rise
// less the mesh's used bytes (vertices, lights and triangles).
void BM_MonumentExportMemory(benchmark::State& state)
{
    double result[2] = {0, 0}; // mesh bytes, peak rise in bytes
    for (auto _ : state) {
        int fds[2];
        if (pipe(fds) != 0) {
            state.SkipWithError("pipe failed");
            return;
        }
        const pid_t child = fork();
        if (child == 0) {
            close(fds[0]);
            const std::string fd = std::to_string(fds[1]);
            execl(gSelf, gSelf, "--measure-monument-memory", fd.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        const auto got = read(fds[0], result, sizeof result);
        close(fds[0]);
        int status = 0;
        waitpid(child, &status, 0);
        if (got != sizeof result || status != 0) {
            state.SkipWithError("measuring child failed");
            return;
        }
    }
    state.counters["mesh_MB"] = result[0] / 1e6;
    state.counters["peak_rise_MB"] = result[1] / 1e6;
    state.counters["extra_per_mesh"] = (result[1] - result[0]) / result[0];
}
BENCHMARK(BM_MonumentExportMemory)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
} // namespace vt

int main(int argc, char** argv)
{
    if (argc == 3 && std::string_view(argv[1]) == "--measure-monument-memory")
        return vt::measureMonumentMemory(std::atoi(argv[2]));
    vt::gSelf = argv[0];
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
