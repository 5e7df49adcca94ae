// The geometry kernel at export sizes: a lithophane-sized relief sheet, its
// STL file beside a plain write of the same bytes, and a monument-sized voxel
// grid. Figures that matter are ratios within one run.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <fcntl.h>
#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

#include "bench_dir.h"
#include "core/mesh/sheet.h"
#include "core/formats/stl.h"
#include "core/mesh/voxels.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Export grids: a 120 × 80 mm lithophane at the finest cell of 0.3 mm, and a
// larger one that fills the whole export budget of 320,000 cells.
constexpr double kCell = 0.3;

void lithoGrids(benchmark::internal::Benchmark* b)
{
    b->Args({400, 267})->Args({693, 462});
}

// The third argument 1 hands freed memory back to the system between
// iterations, so every build starts in fresh memory as a first export does;
// with 0 the allocator's reuse of the last mesh's memory shows.
void lithoGridsWarmAndCold(benchmark::internal::Benchmark* b)
{
    b->ArgNames({"nu", "nv", "cold"});
    for (const int cold : {0, 1})
        b->Args({400, 267, cold})->Args({693, 462, cold});
}

// Per-corner thickness as the lithophane generator will hold it: sampled once
// from the photo, looked up by the callbacks.
struct Relief {
    int nu, nv;
    std::vector<float> height; // (nu + 1) × (nv + 1), row by row
    Relief(int nu, int nv) : nu(nu), nv(nv), height(static_cast<std::size_t>(nu + 1) * static_cast<std::size_t>(nv + 1))
    {
        for (int v = 0; v <= nv; ++v)
            for (int u = 0; u <= nu; ++u)
                height[index(u, v)] = static_cast<float>(0.8 + 1.2 * (0.5 + 0.5 * std::sin(u * 0.05) * std::cos(v * 0.07)));
    }
    std::size_t index(int u, int v) const { return static_cast<std::size_t>(v) * static_cast<std::size_t>(nu + 1) + static_cast<std::size_t>(u); }
    float at(int u, int v) const { return height[index(u, v)]; }
};

vt::Mesh buildLithoSheet(const Relief& r)
{
    vt::Mesh mesh;
    vt::sheet(
        mesh, r.nu, r.nv, false, [](int, int) { return true; },
        [&](int u, int v) { return vt::Vec3{u * kCell, v * kCell, static_cast<double>(r.at(u, v))}; },
        [](int u, int v) { return vt::Vec3{u * kCell, v * kCell, 0.0}; },
        [&](int u, int v) { return 1.0 - (r.at(u, v) - 0.8) / 1.2; });
    return mesh;
}

double secondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// Page faults of this process so far: on these machines the first touch of
// fresh memory, not the arithmetic, is what building a large mesh costs.
double pageFaults()
{
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_minflt + usage.ru_majflt);
}

// Building the sheet, endShell included, into a fresh mesh as a generator does.
void BM_SheetLithophane(benchmark::State& state)
{
    const Relief r(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    std::int64_t triangles = 0;
    double seconds = 0;
    const double faults = pageFaults();
    for (auto _ : state) {
        const auto start = Clock::now();
        vt::Mesh mesh = buildLithoSheet(r);
        seconds += secondsSince(start);
        triangles = mesh.triangleCount();
        benchmark::DoNotOptimize(mesh.positions().data());
        if (state.range(2)) {
            state.PauseTiming();
            mesh = vt::Mesh();
            ::malloc_trim(0);
            state.ResumeTiming();
        }
    }
    state.counters["faults"] = (pageFaults() - faults) / static_cast<double>(state.iterations());
    state.counters["triangles"] = static_cast<double>(triangles);
    state.counters["ns_per_cell"] = seconds * 1e9 / static_cast<double>(state.iterations()) / (double(r.nu) * r.nv);
}
BENCHMARK(BM_SheetLithophane)->Apply(lithoGridsWarmAndCold)->Unit(benchmark::kMillisecond);

using vt::bench::BenchDir;

// The same number of bytes written as one would write any large file: from one
// reused 1 MB buffer, in order, then closed.
double plainWriteSeconds(const fs::path& path, std::uint64_t bytes, const unsigned char* buffer, std::size_t size)
{
    const auto start = Clock::now();
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        std::abort();
    for (std::uint64_t left = bytes; left > 0;) {
        const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(left, size));
        if (::write(fd, buffer, n) != static_cast<ssize_t>(n))
            std::abort();
        left -= n;
    }
    ::close(fd);
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// writeStl timed as the benchmark's own time; the plain write of the same size
// to the same folder runs in the same iteration and is reported beside it.
void BM_WriteStlVsPlainWrite(benchmark::State& state)
{
    const vt::Mesh mesh = buildLithoSheet(Relief(static_cast<int>(state.range(0)), static_cast<int>(state.range(1))));
    const BenchDir dir;
    const std::uint64_t bytes = vt::stlBytes(mesh);
    std::vector<unsigned char> buffer(1000000, 0x5a);
    double stlSeconds = 0, plainSeconds = 0;
    const double faults = pageFaults();
    for (auto _ : state) {
        const auto start = Clock::now();
        if (vt::writeStl(mesh, dir.path / "litho.stl"))
            std::abort();
        const double seconds = secondsSince(start);
        state.SetIterationTime(seconds);
        stlSeconds += seconds;
        plainSeconds += plainWriteSeconds(dir.path / "plain.bin", bytes, buffer.data(), buffer.size());
    }
    const double total = static_cast<double>(bytes) * static_cast<double>(state.iterations());
    state.SetBytesProcessed(static_cast<std::int64_t>(total));
    state.counters["faults"] = (pageFaults() - faults) / static_cast<double>(state.iterations());
    state.counters["triangles"] = static_cast<double>(mesh.triangleCount());
    state.counters["stl_MBps"] = total / stlSeconds / 1e6;
    state.counters["plain_MBps"] = total / plainSeconds / 1e6;
    state.counters["stl_vs_plain"] = plainSeconds / stlSeconds;
}
BENCHMARK(BM_WriteStlVsPlainWrite)->Apply(lithoGrids)->UseManualTime()->Unit(benchmark::kMillisecond);

// The writer's own work without the file system: facets formatted into
// /dev/null, which takes every byte at once.
void BM_WriteStlToDevNull(benchmark::State& state)
{
    const vt::Mesh mesh = buildLithoSheet(Relief(static_cast<int>(state.range(0)), static_cast<int>(state.range(1))));
    for (auto _ : state)
        if (vt::writeStl(mesh, "/dev/null"))
            std::abort();
    state.SetBytesProcessed(static_cast<std::int64_t>(vt::stlBytes(mesh)) * state.iterations());
}
BENCHMARK(BM_WriteStlToDevNull)->Apply(lithoGrids)->Unit(benchmark::kMillisecond);

// A monument's grid: a tower seen from the front and the side, each a byte per
// (column, row), row 0 at the top as a photo's silhouette is stored.
constexpr int kVox = 230;

struct Silhouettes {
    std::vector<std::uint8_t> front, side;
    Silhouettes() : front(kVox * kVox), side(kVox * kVox)
    {
        for (int row = 0; row < kVox; ++row) {
            const double up = 1.0 - (row + 0.5) / kVox; // 0 at the foot, 1 at the top
            const double half = kVox * (0.45 - 0.3 * up);
            for (int c = 0; c < kVox; ++c) {
                const double off = std::abs(c + 0.5 - kVox / 2.0);
                // Windows cut through the front every 23 rows.
                const bool window = row % 23 > 15 && static_cast<int>(off) % 20 > 12 && up < 0.8;
                front[static_cast<std::size_t>(row * kVox + c)] = off < half && !window;
                side[static_cast<std::size_t>(row * kVox + c)] = off < half * 0.7;
            }
        }
    }
};

void BM_VoxelsMonument(benchmark::State& state)
{
    const Silhouettes s;
    const std::uint8_t* f = s.front.data();
    const std::uint8_t* sd = s.side.data();
    auto filled = [&](int x, int y, int z) {
        const std::size_t row = static_cast<std::size_t>(kVox - 1 - z) * kVox;
        return f[row + static_cast<std::size_t>(x)] != 0 && sd[row + static_cast<std::size_t>(y)] != 0;
    };
    std::int64_t triangles = 0;
    double seconds = 0;
    const double faults = pageFaults();
    for (auto _ : state) {
        const auto start = Clock::now();
        vt::Mesh mesh;
        vt::voxels(mesh, kVox, kVox, kVox, filled, 0.5, 0);
        seconds += secondsSince(start);
        triangles = mesh.triangleCount();
        benchmark::DoNotOptimize(mesh.positions().data());
        if (state.range(0)) {
            state.PauseTiming();
            mesh = vt::Mesh();
            ::malloc_trim(0);
            state.ResumeTiming();
        }
    }
    const double cells = double(kVox) * kVox * kVox;
    state.counters["faults"] = (pageFaults() - faults) / static_cast<double>(state.iterations());
    state.counters["triangles"] = static_cast<double>(triangles);
    state.counters["ns_per_cell"] = seconds * 1e9 / static_cast<double>(state.iterations()) / cells;
}
BENCHMARK(BM_VoxelsMonument)->ArgName("cold")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
