// The two background jobs as the editor runs them: a preview of each kind at
// the preview budget from a 640-pixel photo, and an export at the export
// budget from a 2048-pixel photo, files written. Kinds that take no photo get
// none; every kind uses its default parameters.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

#include "bench_photos.h"
#include "core/build/build_job.h"
#include "core/build/design.h"

namespace vt {
namespace {

DesignKind kindOf(const benchmark::State& state) { return kDesignKinds[static_cast<std::size_t>(state.range(0))]; }

// Landscape for the lithophane and the figure, a portrait tower for the
// monument, nothing for the lamp and the fixture.
std::optional<Pixels> photoFor(DesignKind kind, int longSide)
{
    switch (kind) {
    case DesignKind::litho:
    case DesignKind::figure:
        return bench::landscape(longSide, bench::ellipseSubject);
    case DesignKind::monument:
        return bench::portrait(longSide, bench::towerSubject);
    case DesignKind::lamp:
    case DesignKind::fixture:
        break;
    }
    return std::nullopt;
}

BuildRequest requestFor(DesignKind kind, int longSide)
{
    BuildRequest request;
    request.kind = kind;
    request.params = Design::defaultParams(kind);
    request.pixels = photoFor(kind, longSide);
    return request;
}

void BM_PreviewJob(benchmark::State& state)
{
    const BuildRequest request = requestFor(kindOf(state), 640);
    std::size_t triangles = 0;
    for (auto _ : state) {
        const PreviewData preview = previewJob(request);
        triangles = preview.triangles.size() / 3;
        benchmark::DoNotOptimize(preview.positions.data());
    }
    state.SetLabel(std::string(designKindName(request.kind)) + ", " + std::to_string(triangles) + " triangles");
}

// One folder per run, reused by every iteration; the written files are
// removed between iterations outside the timed region, so each export writes
// new files as a user's first export does.
class ExportFolder {
public:
    ExportFolder()
        : path_(std::filesystem::temp_directory_path() / ("vitrelle-bench-jobs-" + std::to_string(::getpid())))
    {
        std::filesystem::create_directories(path_);
    }
    ~ExportFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    ExportFolder(const ExportFolder&) = delete;
    ExportFolder& operator=(const ExportFolder&) = delete;

    std::string path() const { return path_.string(); }
    void empty() const
    {
        for (const auto& entry : std::filesystem::directory_iterator(path_))
            std::filesystem::remove(entry.path());
    }

private:
    std::filesystem::path path_;
};

void BM_ExportJob(benchmark::State& state)
{
    const ExportFolder folder;
    BuildRequest request = requestFor(kindOf(state), 2048);
    request.dir = folder.path();
    request.base = "Bench";
    ExportResult result;
    for (auto _ : state) {
        result = exportJob(request);
        state.PauseTiming();
        folder.empty();
        state.ResumeTiming();
        if (result.error) {
            state.SkipWithError(result.error->c_str());
            break;
        }
    }
    state.SetLabel(std::string(designKindName(request.kind)) + ", " + std::to_string(result.parts.size()) + " files, " +
                   std::to_string(result.bytes / 1000) + " kB");
}

BENCHMARK(BM_PreviewJob)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExportJob)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace vt

BENCHMARK_MAIN();
