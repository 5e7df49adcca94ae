// What following an export's progress costs, and how long the builders go
// without looking for a stop. Each export runs unwatched (arg watched = 0) and
// with a job control (1); the difference is the checks' overhead. A watched
// run also records when each report came: `gap_ms` is the longest stretch of
// work between two (a stop waits at most that long), `reports` their number.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "bench_dir.h"
#include "core/build/build_job.h"
#include "core/build/design.h"

namespace vt {
namespace {

using Clock = std::chrono::steady_clock;

std::uint32_t mix(std::uint32_t x, std::uint32_t y)
{
    std::uint32_t h = x * 2654435761u ^ y * 40503u;
    h ^= h >> 15;
    h *= 2246822519u;
    return h ^ (h >> 13);
}

Pixels draw(int w, int h, auto&& greyAt)
{
    Pixels::Bytes rgba(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4, 255);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < 3; ++c)
                rgba[(static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)) * 4 +
                     static_cast<std::size_t>(c)] = greyAt(x, y);
    return Pixels(w, h, std::move(rgba));
}

// A tower filling its photo: a stepped base, a shaft and a spire.
const Pixels& tower()
{
    static const Pixels photo = draw(1024, 2048, [](int x, int y) -> std::uint8_t {
        const double u = (x + 0.5) / 1024, v = (y + 0.5) / 2048;
        const double half = v > 0.02 && v < 0.25 ? 0.3 * (v - 0.02) / 0.23 : v < 0.75 ? 0.3 : v < 0.86 ? 0.4 : v < 0.98 ? 0.48 : 0;
        return std::abs(u - 0.5) < half ? 100 : 235;
    });
    return photo;
}

// Grain of every grey: the compact mesh's slowest photo.
const Pixels& noise()
{
    static const Pixels photo = draw(1200, 800, [](int x, int y) {
        return static_cast<std::uint8_t>(mix(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y)) >> 24);
    });
    return photo;
}

struct Export {
    const char* name;
    DesignKind kind;
    FileOptions files;
};

const Export kExports[] = {
    {"monument_stl", DesignKind::monument, {}},
    {"monument_3mf", DesignKind::monument, {MeshDetail::full, kDefaultTolerance, FileFormat::threeMf}},
    {"compact_noise_litho", DesignKind::litho, {MeshDetail::compact, kDefaultTolerance, FileFormat::stl}},
    {"fixture_stl", DesignKind::fixture, {}},
    {"fixture_3mf", DesignKind::fixture, {MeshDetail::full, kDefaultTolerance, FileFormat::threeMf}},
};

void BM_ExportWatched(benchmark::State& state)
{
    const Export& e = kExports[state.range(0)];
    const bool watched = state.range(1) != 0;
    bench::BenchDir dir;
    BuildRequest r;
    r.kind = e.kind;
    r.params = Design::defaultParams(e.kind);
    r.pixels = e.kind == DesignKind::litho ? noise() : tower();
    r.files = e.files;
    r.dir = dir.path.string();
    r.base = "piece";
    double gap = 0;
    std::size_t reports = 0;
    for (auto _ : state) {
        Clock::time_point last = Clock::now();
        if (watched)
            r.control = std::make_shared<JobControl>([&](double) {
                const Clock::time_point now = Clock::now();
                gap = std::max(gap, std::chrono::duration<double, std::milli>(now - last).count());
                last = now;
                ++reports;
            });
        const ExportResult result = exportJob(r);
        if (result.failure != ExportFailure::none)
            state.SkipWithError(result.error.value_or("failed").c_str());
        if (watched)
            gap = std::max(gap, std::chrono::duration<double, std::milli>(Clock::now() - last).count());
    }
    state.SetLabel(e.name);
    if (watched) {
        state.counters["gap_ms"] = gap;
        state.counters["reports"] = benchmark::Counter(static_cast<double>(reports), benchmark::Counter::kAvgIterations);
    }
}
BENCHMARK(BM_ExportWatched)
    ->ArgsProduct({{0, 1, 2, 3, 4}, {0, 1}})
    ->ArgNames({"export", "watched"})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2);

} // namespace
} // namespace vt

BENCHMARK_MAIN();
