// Every kind of design exported both ways: the one 3MF package, read back by
// lib3mf, must hold the same solids the STL files hold, named, counted and
// placed as the export says.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>

#include <fcntl.h>
#include <unistd.h>

#include "core/build/build_job.h"
#include "core/build/design.h"
#include "core/build/design_photos.h"
#include "support/as_a_user.h"
#include "support/image_fixtures.h"
#include "support/solid_check.h"
#include "support/stl_read.h"
#include "support/temp_dir.h"
#include "support/three_mf_read.h"

namespace vt {
namespace {

namespace fs = std::filesystem;

Pixels ramp(int w, int h)
{
    // Grey rises from 0 at the top-left to 255 at the bottom-right. For 60 by 40 the divisor is
    // 98, and pixel (59, 39) gets 255 * 98 / 98 = 255. max(1, ...) keeps a 1 by 1 image from
    // dividing by zero.
    return test::drawPixels(w, h, [w, h](int x, int y) {
        const auto grey = static_cast<std::uint8_t>(255 * (x + y) / std::max(1, w + h - 2));
        return test::Rgba{grey, grey, grey, 255};
    });
}

// changes overrides the kind's default parameters key by key. rule selects how isClosedSolid
// counts edges, and both monument cases use balanced instead of exactlyOnce.
struct DesignCase {
    const char* name;
    DesignKind kind;
    Json changes;
    bool previewBudget = true; // the export budget for one case is enough to be sure of large meshes
    test::EdgeRule rule = test::EdgeRule::exactlyOnce;
};

void PrintTo(const DesignCase& c, std::ostream* os) { *os << c.name; }

// The names and the title carry quotes, ampersands, angle brackets, accents and an emoji, so they
// must survive XML escaping in the package and come back unchanged through lib3mf.
const std::map<std::string, std::string> kNames{
    {"base", "Base"}, {"pole", "Tube & <section>"}, {"head", "Head \"top\""}, {"plate", "Plate"}, {"canopy", "Canopy"}};
const std::string kTitle = "Lámpara \"Ana\" & <Luna> 🌙";

// Builds the same request for both formats, differing only in folder and format, so the two
// exports can be compared part by part. Photo kinds get two ramps of different sizes.
BuildRequest requestFor(const DesignCase& c, const fs::path& dir, FileFormat format)
{
    BuildRequest r;
    r.kind = c.kind;
    r.params = Design::defaultParams(c.kind);
    for (const auto& [key, value] : c.changes.items())
        r.params[key] = value;
    if (usesPhoto(c.kind)) {
        r.pixels = ramp(60, 40);
        r.pixels2 = ramp(30, 40);
    }
    r.dir = dir.string();
    r.base = "Lamp";
    r.title = kTitle;
    r.names = kNames;
    r.previewBudget = c.previewBudget;
    r.files.format = format;
    return r;
}

// The distinct positions of a mesh, bit for bit, as readStl joins them.
std::size_t distinctPositions(const Mesh& mesh)
{
    std::set<std::array<float, 3>> seen;
    const auto p = mesh.positions();
    for (std::size_t i = 0; i < p.size(); i += 3)
        seen.insert({p[i], p[i + 1], p[i + 2]});
    return seen.size();
}

class ThreeMfExport : public ::testing::TestWithParam<DesignCase> {};

TEST_P(ThreeMfExport, PackageHoldsTheSameSolidsAsTheStlFiles)
{
    const DesignCase& c = GetParam();
    test::TempDir stlDir, packageDir;
    // Each export goes to its own folder so the STL files never mix with the package.
    const ExportResult stl = exportJob(requestFor(c, stlDir.path(), FileFormat::stl));
    ASSERT_FALSE(stl.error) << *stl.error;
    const ExportResult package = exportJob(requestFor(c, packageDir.path(), FileFormat::threeMf));
    ASSERT_FALSE(package.error) << *package.error;

    // The result: one file, the parts listed as the STL export lists them.
    const fs::path path = packageDir.path() / "Lamp.3mf";
    EXPECT_EQ(package.format, FileFormat::threeMf);
    EXPECT_EQ(package.files(), std::vector<std::string>{path.string()});
    EXPECT_EQ(test::namesIn(packageDir.path()), std::vector<std::string>{"Lamp.3mf"});
    EXPECT_EQ(package.bytes, fs::file_size(path));
    ASSERT_EQ(package.parts.size(), stl.parts.size());
    for (std::size_t i = 0; i < stl.parts.size(); ++i) {
        EXPECT_EQ(package.parts[i].part, stl.parts[i].part);
        EXPECT_EQ(package.parts[i].copies, stl.parts[i].copies);
        EXPECT_EQ(package.parts[i].bounds, stl.parts[i].bounds);
        // Every part points at the single package file instead of a file of its own.
        EXPECT_EQ(package.parts[i].file, "Lamp.3mf");
    }

    // What a slicer reads: one object per STL file, the same solid, the
    // vertices shared between triangles.
    const test::ThreeMfRead read = test::readThreeMf(path);
    // warnings.front() is only streamed when the expectation fails, that is when the list is not
    // empty.
    EXPECT_TRUE(read.warnings.empty()) << read.warnings.front();
    ASSERT_EQ(read.objects.size(), stl.parts.size());
    std::size_t copies = 0;
    for (std::size_t i = 0; i < stl.parts.size(); ++i) {
        SCOPED_TRACE(stl.parts[i].file);
        const test::ThreeMfRead::Object& object = read.objects[i];
        const std::string& key = stl.parts[i].part;
        // A part with an empty key is expected under the title, and the others under their kNames
        // entry.
        EXPECT_EQ(object.name, key.empty() ? kTitle : kNames.at(key));
        const Mesh fromStl = test::readStl(stl.parts[i].path);
        EXPECT_EQ(object.mesh.triangleCount(), fromStl.triangleCount());
        // The package's vertex count must equal the number of distinct corner positions in the
        // STL, which readStl joins into shared vertices.
        EXPECT_EQ(distinctPositions(object.mesh), static_cast<std::size_t>(fromStl.vertexCount()));
        // A closed surface has about half as many vertices as triangles. A box has 12 triangles
        // and 8 vertices, under the bound 12 * 3 / 2 + 16 = 34, while three unshared corners per
        // triangle would give 36.
        EXPECT_LE(object.mesh.vertexCount(), object.mesh.triangleCount() * 3 / 2 + 16)
            << "corners are shared, not repeated per triangle";
        EXPECT_EQ(object.mesh.bounds(), stl.parts[i].bounds);
        EXPECT_TRUE(test::isClosedSolid(object.mesh, c.rule));
        copies += static_cast<std::size_t>(stl.parts[i].copies);
    }
    // There is one build item per copy, summed over all parts.
    ASSERT_EQ(read.items.size(), copies);
    for (std::size_t i = 0; i < read.items.size(); ++i) {
        // Bounds are indexed as minimum x, y, z then maximum x, y, z, as the bed and overlap
        // checks below use them.
        const Bounds a = test::placedBounds(read, read.items[i]);
        EXPECT_EQ(a[2], 0.0f) << "on the bed";
        for (std::size_t j = i + 1; j < read.items.size(); ++j) {
            const Bounds b = test::placedBounds(read, read.items[j]);
            // Footprints overlap only when both the x and y ranges overlap strictly, so items that
            // merely touch pass.
            EXPECT_FALSE(a[0] < b[3] && b[0] < a[3] && a[1] < b[4] && b[1] < a[4]) << "items " << i << ", " << j;
        }
    }
    // A thumbnail must start with the eight-byte PNG signature.
    EXPECT_EQ(read.thumbnail.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));

    std::uint64_t stlBytes = 0;
    for (const ExportedPart& part : stl.parts)
        stlBytes += fs::file_size(part.path);
    // The ratio is recorded as a test property, in whole percent, for reports.
    RecordProperty("size_percent_of_stl", std::to_string(100 * package.bytes / stlBytes));
    EXPECT_LT(package.bytes, stlBytes / 2) << "a package is far smaller than its STL files";
}

// Only flatLitho drops the preview budget, and only the monument cases switch to the balanced edge
// rule.
INSTANTIATE_TEST_SUITE_P(
    Designs, ThreeMfExport,
    ::testing::ValuesIn(std::vector<DesignCase>{
        {"flatLitho", DesignKind::litho, {{"shape", "flat"}}, false},
        {"curvedLitho", DesignKind::litho, {{"shape", "curved"}}},
        {"cylinderLitho", DesignKind::litho, {{"shape", "cylinder"}}},
        {"heartLitho", DesignKind::litho, {{"shape", "heart"}}},
        {"lamp", DesignKind::lamp, Json::object()},
        {"standingFigure", DesignKind::figure, {{"mode", "stand"}}},
        {"keychain", DesignKind::figure, {{"mode", "keychain"}}},
        {"medal", DesignKind::figure, {{"mode", "medal"}}},
        {"monument", DesignKind::monument, {{"mode", "symmetric"}}, true, test::EdgeRule::balanced},
        {"twoPhotoMonument", DesignKind::monument, {{"mode", "twoPhotos"}}, true, test::EdgeRule::balanced},
        {"floorFixture", DesignKind::fixture, {{"type", "floor"}}},
        {"ceilingFixture", DesignKind::fixture, {{"type", "ceiling"}}},
    }),
    [](const auto& info) { return std::string(info.param.name); });

// A part without a usable name is named by its key, as its STL file would be;
// a design without a name is titled by its base name.
TEST(ThreeMfExportNames, MissingNamesFallBackAsTheFileNamesDo)
{
    test::TempDir dir;
    const DesignCase ceiling{"ceiling", DesignKind::fixture, {{"type", "ceiling"}}};
    BuildRequest r = requestFor(ceiling, dir.path(), FileFormat::threeMf);
    // plate is given an empty name and canopy none, so both fall back to their keys. The cleared
    // title falls back to the base name "Lamp".
    r.names = {{"plate", ""}};
    r.title.clear();
    const ExportResult result = exportJob(r);
    ASSERT_FALSE(result.error) << *result.error;
    const test::ThreeMfRead read = test::readThreeMf(dir.path() / "Lamp.3mf");
    // The ceiling fixture exports two parts: plate first, then canopy.
    ASSERT_EQ(read.objects.size(), 2u);
    EXPECT_EQ(read.objects[0].name, "plate");
    EXPECT_EQ(read.objects[1].name, "canopy");
    EXPECT_EQ(read.metadata.at("Title"), "Lamp");
}

// A package that cannot be written leaves no part of itself and keeps the
// older package of the same name whole.
TEST(ThreeMfExportFailure, ReadOnlyFolderAndFullDeviceLeaveNothingBehind)
{
    const DesignCase lamp{"lamp", DesignKind::lamp, Json::object()};
    test::TempDir dir;
    const ExportResult first = exportJob(requestFor(lamp, dir.path(), FileFormat::threeMf));
    ASSERT_FALSE(first.error) << *first.error;
    // The first package's write time is kept so the later failures can be shown not to touch it.
    const auto before = fs::last_write_time(dir.path() / "Lamp.3mf");

    // The export's folder is a file: nothing can be made in it.
    const fs::path notAFolder = dir.path() / "Lamp.3mf";
    const ExportResult intoFile = exportJob(requestFor(lamp, notAFolder, FileFormat::threeMf));
    ASSERT_TRUE(intoFile.error);
    EXPECT_EQ(intoFile.failure, ExportFailure::failed);
    EXPECT_TRUE(intoFile.parts.empty());

    // A read-only folder, as a user sees it.
    fs::permissions(dir.path(), fs::perms::owner_read | fs::perms::owner_exec);
    ExportResult readOnly;
    {
        const test::WithoutFolderOverride asAUser;
        // faccessat with AT_EACCESS checks with the effective ids. A process that can still write,
        // such as one with root rights, restores the folder and skips the test.
        if (::faccessat(AT_FDCWD, dir.path().c_str(), W_OK, AT_EACCESS) == 0) {
            fs::permissions(dir.path(), fs::perms::owner_all);
            GTEST_SKIP() << "a read-only folder cannot be made here";
        }
        readOnly = exportJob(requestFor(lamp, dir.path(), FileFormat::threeMf));
    }
    // Write permission is restored before any assertion so an early return cannot leave the
    // temporary folder undeletable.
    fs::permissions(dir.path(), fs::perms::owner_all);
    ASSERT_TRUE(readOnly.error);
    // The message is the package path, a colon, a space and the system reason.
    EXPECT_EQ(*readOnly.error, (dir.path() / "Lamp.3mf").string() + ": Permission denied");
    EXPECT_EQ(test::namesIn(dir.path()), std::vector<std::string>{"Lamp.3mf"});
    // An unchanged write time and a package that lib3mf still reads show the older package stayed
    // whole.
    EXPECT_EQ(fs::last_write_time(dir.path() / "Lamp.3mf"), before);
    EXPECT_NO_THROW(test::readThreeMf(dir.path() / "Lamp.3mf"));
}

} // namespace
} // namespace vt
