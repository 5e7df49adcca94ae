// Progress and stop of the builders that take long and of the export job
// around them: every builder's reports rise to 1, a stop asked part way ends
// it at its next report, and a cancelled export leaves nothing in its folder.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "core/build/build_job.h"
#include "core/build/design.h"
#include "core/formats/stl.h"
#include "core/formats/three_mf.h"
#include "core/kinds/fixture_parts.h"
#include "core/kinds/monument.h"
#include "core/mesh/compact_sheet.h"
#include "core/mesh/voxels.h"
#include "support/image_fixtures.h"
#include "support/temp_dir.h"
#include "support/three_mf_read.h"

namespace vt {
namespace {

namespace fs = std::filesystem;

// Every fraction a job reports, and a stop asked once one reaches `stopAt`.
struct Watch {
    explicit Watch(double stopAt = 2) : stopAt(stopAt) {}
    double stopAt;
    std::vector<double> seen;
    int afterStop = 0; // reports made after the stop was asked
    JobControl control{[this](double f) {
        if (control.stopRequested())
            ++afterStop;
        seen.push_back(f);
        if (f >= stopAt)
            control.requestStop();
    }};
    Progress progress() { return Progress(&control); }
};

std::uint32_t mix(std::uint32_t x, std::uint32_t y)
{
    std::uint32_t h = x * 2654435761u ^ y * 40503u;
    h ^= h >> 15;
    h *= 2246822519u;
    return h ^ (h >> 13);
}

// A tower on white: a subject the monument carves from many layers.
Pixels tower() { return test::discOnWhite(160, 320, 80, 160, 70); }

// Grain of every grey: the compact sheet's slowest case.
Pixels noise(int w, int h)
{
    return test::drawPixels(w, h, [](int x, int y) {
        const auto g = static_cast<std::uint8_t>(mix(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y)) % 256);
        return test::Rgba{g, g, g, 255};
    });
}

const Mesh& bigMesh()
{
    static const Mesh mesh = buildMonument(MonumentParams{}, tower(), std::nullopt, 1.2);
    return mesh;
}

// One slow builder, run with the given progress.
struct BuilderCase {
    const char* name;
    std::function<void(const Progress&, const fs::path& folder)> run;
};

void PrintTo(const BuilderCase& c, std::ostream* out) { *out << c.name; }

const BuilderCase kBuilders[] = {
    {"monument",
     [](const Progress& p, const fs::path&) { (void)buildMonument(MonumentParams{}, tower(), std::nullopt, 1.0, false, p); }},
    {"compactNoise",
     [](const Progress& p, const fs::path&) {
         const int nu = 240, nv = 160;
         const CellMask mask(static_cast<std::size_t>(nu) * nv, 1);
         std::vector<float> depth(static_cast<std::size_t>(nu + 1) * (nv + 1));
         for (std::size_t i = 0; i < depth.size(); ++i)
             depth[i] = 0.6f + static_cast<float>(mix(static_cast<std::uint32_t>(i), 7) % 1000) / 400.0f;
         CompactOptions options;
         options.tolerance = 0.02;
         options.progress = p;
         (void)planCompactSheet(mask, nu, nv, false, depth, options);
     }},
    {"fixtureThreads",
     [](const Progress& p, const fs::path&) { buildFixtureParts(FixtureParams{}, [](FixturePart&&) {}, p); }},
    {"stlWriter",
     [](const Progress& p, const fs::path& folder) {
         StagedFile file(folder / "big.stl");
         ASSERT_FALSE(writeStl(bigMesh(), file, p));
     }},
    {"threeMfWriter",
     [](const Progress& p, const fs::path& folder) {
         ThreeMfPackage package;
         package.objects.push_back({&bigMesh(), "tower", 1});
         package.items = layOutOnBed(package.objects);
         ThreeMfOptions options;
         options.progress = p;
         StagedFile file(folder / "big.3mf");
         ASSERT_FALSE(writeThreeMf(package, file, options));
     }},
};

class SlowBuilders : public ::testing::TestWithParam<BuilderCase> {};

TEST_P(SlowBuilders, ReportOftenRisingToOne)
{
    test::TempDir dir;
    Watch watch;
    GetParam().run(watch.progress(), dir.path());
    ASSERT_GE(watch.seen.size(), 8u) << "too few reports to show a bar or to stop promptly";
    for (std::size_t i = 1; i < watch.seen.size(); ++i)
        ASSERT_GE(watch.seen[i], watch.seen[i - 1]) << "report " << i;
    EXPECT_EQ(watch.seen.back(), 1.0);
    EXPECT_EQ(watch.control.fraction(), 1.0);
}

TEST_P(SlowBuilders, StopAskedPartWayEndsAtTheNextReport)
{
    test::TempDir dir;
    Watch watch(0.3);
    EXPECT_THROW(GetParam().run(watch.progress(), dir.path()), Cancelled);
    EXPECT_TRUE(watch.control.stopRequested());
    EXPECT_EQ(watch.afterStop, 0);
    EXPECT_LT(watch.control.fraction(), 1.0);
    // The writers leave no temporary file behind.
    EXPECT_EQ(test::namesIn(dir.path()), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Progress, SlowBuilders, ::testing::ValuesIn(kBuilders),
                         [](const auto& info) { return std::string(info.param.name); });

// The voxel surface asks for cells row by row; after a stop it asks for no
// more than the one row it was in when the stop came, with its neighbours.
TEST(VoxelProgress, StopCostsAtMostOneRowOfCells)
{
    const int nx = 50, ny = 40, nz = 30;
    std::size_t asked = 0, askedAtStop = 0;
    JobControl control([&](double f) {
        if (f >= 0.5 && !control.stopRequested()) {
            control.requestStop();
            askedAtStop = asked;
        }
    });
    Mesh mesh;
    auto filled = [&](int, int, int) { return ++asked, true; };
    EXPECT_THROW(voxels(mesh, nx, ny, nz, filled, 1.0, 0.0, Progress(&control)), Cancelled);
    EXPECT_LE(asked - askedAtStop, static_cast<std::size_t>(7 * nx));
}

// --- the export job

struct ExportCase {
    const char* name;
    DesignKind kind;
    FileOptions files;
    double stopAt; // a point in the building or in the writing
};

void PrintTo(const ExportCase& c, std::ostream* out) { *out << c.name; }

BuildRequest exportRequest(const ExportCase& c, const fs::path& folder)
{
    BuildRequest r;
    r.kind = c.kind;
    r.params = Design::defaultParams(c.kind);
    r.pixels = c.kind == DesignKind::litho ? noise(240, 160) : tower();
    r.previewBudget = true; // small enough to run twice; the fixture keeps its detail
    r.dir = folder.string();
    r.base = "piece";
    return r;
}

const ExportCase kExports[] = {
    {"monumentWhileBuilding", DesignKind::monument, {}, 0.3},
    {"monumentWhileWriting", DesignKind::monument, {}, 0.85},
    {"compactLithoWhilePlanning", DesignKind::litho, {MeshDetail::compact, 0.02, FileFormat::stl}, 0.3},
    // The base is written by then: it goes too.
    {"fixturePiecesAfterTheFirst", DesignKind::fixture, {}, 0.5},
    {"fixturePackageWhileWriting", DesignKind::fixture, {MeshDetail::full, 0.02, FileFormat::threeMf}, 0.9},
    {"figurePackageWhilePlanning", DesignKind::figure, {MeshDetail::compact, 0.02, FileFormat::threeMf}, 0.2},
};

class Exports : public ::testing::TestWithParam<ExportCase> {};

TEST_P(Exports, CancelledLeavesNoFileAndNoTemporary)
{
    test::TempDir dir;
    // An older export of the same name stays as it was.
    std::ofstream(dir.path() / "old.txt") << "kept";
    BuildRequest r = exportRequest(GetParam(), dir.path());
    r.files = GetParam().files;
    auto watch = std::make_shared<Watch>(GetParam().stopAt);
    r.control = std::shared_ptr<JobControl>(watch, &watch->control);
    const ExportResult result = exportJob(r);
    EXPECT_EQ(result.failure, ExportFailure::cancelled);
    EXPECT_EQ(result.error, "cancelled");
    EXPECT_TRUE(result.parts.empty());
    EXPECT_EQ(watch->afterStop, 0);
    EXPECT_EQ(test::namesIn(dir.path()), std::vector<std::string>{"old.txt"});
}

TEST_P(Exports, WatchedRisesToOneAndWritesTheSameFiles)
{
    test::TempDir plain, watched;
    BuildRequest r = exportRequest(GetParam(), plain.path());
    r.files = GetParam().files;
    const ExportResult unwatched = exportJob(r);
    ASSERT_EQ(unwatched.failure, ExportFailure::none) << unwatched.error.value_or("");

    auto watch = std::make_shared<Watch>();
    r.control = std::shared_ptr<JobControl>(watch, &watch->control);
    r.dir = watched.path().string();
    const ExportResult result = exportJob(r);
    ASSERT_EQ(result.failure, ExportFailure::none);
    EXPECT_EQ(watch->control.fraction(), 1.0);
    for (std::size_t i = 1; i < watch->seen.size(); ++i)
        ASSERT_GE(watch->seen[i], watch->seen[i - 1]) << "report " << i;

    ASSERT_EQ(test::namesIn(plain.path()), test::namesIn(watched.path()));
    for (const std::string& name : test::namesIn(plain.path())) {
        if (GetParam().files.format == FileFormat::threeMf) {
            // The archive holds its entries' times: the entries themselves are compared.
            const auto a = test::readZipEntries(plain.path() / name), b = test::readZipEntries(watched.path() / name);
            ASSERT_EQ(a.size(), b.size());
            for (std::size_t i = 0; i < a.size(); ++i)
                EXPECT_EQ(a[i].bytes, b[i].bytes) << name << ": " << a[i].name;
            continue;
        }
        auto read = [](const fs::path& path) {
            std::ifstream in(path, std::ios::binary);
            return std::string(std::istreambuf_iterator<char>(in), {});
        };
        EXPECT_EQ(read(plain.path() / name), read(watched.path() / name)) << name;
    }
}

INSTANTIATE_TEST_SUITE_P(Progress, Exports, ::testing::ValuesIn(kExports),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ExportProgress, StopAskedBeforeTheStartWritesNothing)
{
    test::TempDir dir;
    BuildRequest r = exportRequest({"", DesignKind::lamp, {}, 0}, dir.path());
    r.control = std::make_shared<JobControl>();
    r.control->requestStop();
    EXPECT_EQ(exportJob(r).failure, ExportFailure::cancelled);
    EXPECT_TRUE(test::namesIn(dir.path()).empty());
}

} // namespace
} // namespace vt
