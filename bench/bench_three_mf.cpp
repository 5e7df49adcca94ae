// 3MF packages against STL files of the same pieces: file size and write time
// for a flat lithophane at the export budget (full and compact), a lamp, a
// floor fixture and a monument (full and compact), per deflate level, with
// the model text made and deflated on every core or on one. The
// 3MF time holds everything the export adds for a package: the layout, the
// thumbnail (drawn and encoded) and the package itself. Figures that matter
// are ratios within one run: size_pct (package / STL files) and time_x
// (package time / STL time); mf_cpu_ms and stl_cpu_ms are the CPU time of all
// threads, steadier than the wall time when the machine is shared.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <unistd.h>

#include "bench_dir.h"
#include "bench_photos.h"
#include "core/build/build_job.h"
#include "core/build/design.h"
#include "core/kinds/fixture.h"
#include "core/kinds/fixture_parts.h"
#include "core/formats/png_write.h"
#include "core/formats/stl.h"
#include "core/formats/three_mf.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

using vt::bench::BenchDir;

struct Piece {
    vt::Mesh mesh;
    std::string name;
    int copies = 1;
};

enum Design { flatLitho, previewLitho, lamp, floorFixture, compactLitho, monument, compactMonument };
const char* const kDesignNames[] = {"flat_litho_120mm", "litho_preview_budget", "lamp",           "floor_fixture",
                                    "compact_litho_120mm", "monument_tower",   "compact_monument_tower"};

// The pieces an export of the design writes, built once per benchmark.
std::vector<Piece> piecesOf(Design design)
{
    std::vector<Piece> pieces;
    if (design == floorFixture) {
        vt::buildFixtureParts(vt::FixtureParams::fromJson(vt::Design::defaultParams(vt::DesignKind::fixture)),
                              [&](vt::FixturePart&& part) {
                                  pieces.push_back({std::move(part.mesh), part.name, part.copies});
                              });
        return pieces;
    }
    if (design == lamp) {
        pieces.push_back(
            {vt::buildMesh(vt::DesignKind::lamp, vt::Design::defaultParams(vt::DesignKind::lamp), std::nullopt, false,
                           std::nullopt),
             "Lamp"});
        return pieces;
    }
    vt::FileOptions files;
    if (design == compactLitho || design == compactMonument)
        files.mesh = vt::MeshDetail::compact;
    if (design == monument || design == compactMonument) {
        const vt::Pixels photo = vt::bench::portrait(2048, vt::bench::towerSubject);
        pieces.push_back({vt::buildMesh(vt::DesignKind::monument, vt::Design::defaultParams(vt::DesignKind::monument),
                                        photo, false, std::nullopt, vt::kDefaultLightPerMm, files),
                          "Monument"});
        return pieces;
    }
    vt::Json params = vt::Design::defaultParams(vt::DesignKind::litho);
    params["shape"] = "flat";
    params["width"] = 120;
    const vt::Pixels photo = vt::bench::landscape(2048, vt::bench::ellipseSubject);
    const bool preview = design == previewLitho;
    pieces.push_back({vt::buildMesh(vt::DesignKind::litho, params, photo, preview, std::nullopt, vt::kDefaultLightPerMm,
                                    files),
                      "Litho"});
    return pieces;
}

double secondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// CPU seconds of every thread of the process so far: on a machine shared with
// other work the wall time swings, the work done does not.
double cpuSeconds()
{
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& t) {
        return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
    };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// What the export does for a package, timed whole.
std::uintmax_t writePackage(const std::vector<Piece>& pieces, bool lit, const fs::path& path,
                            const vt::ThreeMfOptions& options)
{
    vt::ThreeMfPackage package{"Bench", vt::applicationName(), vt::todayDate(), {}, {}, {}};
    for (const Piece& piece : pieces)
        package.objects.push_back({&piece.mesh, piece.name, piece.copies});
    package.items = vt::layOutOnBed(package.objects);
    package.thumbnailPng = vt::encodePng(vt::drawThumbnail(package.objects, package.items, {.lit = lit, .yaw = -0.3, .pitch = 0.3, .zoom = vt::kThumbnailZoom}));
    if (vt::writeThreeMf(package, path, options))
        std::abort();
    return fs::file_size(path);
}

std::uintmax_t writeStlFiles(const std::vector<Piece>& pieces, const fs::path& dir)
{
    std::uintmax_t bytes = 0;
    for (const Piece& piece : pieces) {
        const fs::path path = dir / (piece.name + ".stl");
        if (vt::writeStl(piece.mesh, path))
            std::abort();
        bytes += fs::file_size(path);
    }
    return bytes;
}

// Arguments: design, deflate level, threads for the model text (0: one per core).
void BM_ThreeMfVsStl(benchmark::State& state)
{
    const auto design = static_cast<Design>(state.range(0));
    const std::vector<Piece> pieces = piecesOf(design);
    const vt::ThreeMfOptions options{static_cast<int>(state.range(1)), static_cast<int>(state.range(2))};
    const BenchDir dir;
    const bool lit = design == flatLitho || design == previewLitho || design == compactLitho;
    std::uintmax_t packageBytes = 0, stlBytes = 0;
    double packageSeconds = 0, stlSeconds = 0, packageCpu = 0, stlCpu = 0;
    for (auto _ : state) {
        auto start = Clock::now();
        double cpu = cpuSeconds();
        packageBytes = writePackage(pieces, lit, dir.path / "bench.3mf", options);
        const double seconds = secondsSince(start);
        packageCpu += cpuSeconds() - cpu;
        state.SetIterationTime(seconds);
        packageSeconds += seconds;
        start = Clock::now();
        cpu = cpuSeconds();
        stlBytes = writeStlFiles(pieces, dir.path);
        stlSeconds += secondsSince(start);
        stlCpu += cpuSeconds() - cpu;
    }
    std::int64_t triangles = 0;
    for (const Piece& piece : pieces)
        triangles += piece.mesh.triangleCount();
    const double n = static_cast<double>(state.iterations());
    state.SetLabel(kDesignNames[design]);
    state.counters["triangles"] = static_cast<double>(triangles);
    state.counters["mf_MB"] = static_cast<double>(packageBytes) / 1e6;
    state.counters["stl_MB"] = static_cast<double>(stlBytes) / 1e6;
    state.counters["size_pct"] = 100.0 * static_cast<double>(packageBytes) / static_cast<double>(stlBytes);
    state.counters["mf_ms"] = 1000 * packageSeconds / n;
    state.counters["stl_ms"] = 1000 * stlSeconds / n;
    state.counters["time_x"] = packageSeconds / stlSeconds;
    state.counters["mf_cpu_ms"] = 1000 * packageCpu / n;
    state.counters["stl_cpu_ms"] = 1000 * stlCpu / n;
}

void cases(benchmark::internal::Benchmark* b)
{
    b->ArgNames({"design", "level", "threads"});
    for (const int design : {flatLitho, previewLitho, lamp, floorFixture})
        for (const int level : {1, 3, 6, 9})
            b->Args({design, level, 0});
    for (const int design : {compactLitho, monument, compactMonument})
        b->Args({design, vt::kDefaultDeflateLevel, 0});
    // What the other cores are worth, at the default level.
    for (const int design : {flatLitho, compactLitho, lamp})
        b->Args({design, vt::kDefaultDeflateLevel, 1});
}
BENCHMARK(BM_ThreeMfVsStl)->Apply(cases)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(1.0);

// The thumbnail alone, drawn and encoded: a fixed cost of every package.
void BM_Thumbnail(benchmark::State& state)
{
    const auto design = static_cast<Design>(state.range(0));
    const std::vector<Piece> pieces = piecesOf(design);
    std::vector<vt::ThreeMfObject> objects;
    for (const Piece& piece : pieces)
        objects.push_back({&piece.mesh, piece.name, piece.copies});
    const auto items = vt::layOutOnBed(objects);
    for (auto _ : state)
        benchmark::DoNotOptimize(vt::encodePng(vt::drawThumbnail(objects, items, {.yaw = -0.5, .pitch = 0.3, .zoom = vt::kThumbnailZoom})));
    state.SetLabel(kDesignNames[design]);
}
BENCHMARK(BM_Thumbnail)->Arg(flatLitho)->Arg(floorFixture)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
