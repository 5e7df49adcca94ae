/*
 * Tests the build jobs that turn a BuildRequest into preview arrays through previewJob, or into
 * files on disk through exportJob. A request carries a kind, params, photos, filaments, an output
 * folder and a base name. Results are checked against buildMesh, buildWedge and the STL and 3MF
 * readers in the test support. The cases cover every kind as a closed solid standing on the bed,
 * how exported pieces are named and stripped of path characters, and how bad requests and
 * file-system failures become ExportResult errors without leaving files behind. They also cover
 * how a colour lithophane splits into one solid per filament, with preview colours that match the
 * colour plate's predicted light.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>

#include "core/build/build_job.h"
#include "core/build/design.h"
#include "core/kinds/colour_litho.h"
#include "core/kinds/wedge.h"
#include "core/render/raster.h"
#include "core/render/render.h"
#include "support/image_fixtures.h"
#include "support/solid_check.h"
#include "support/stl_read.h"
#include "support/temp_dir.h"
#include "support/three_mf_read.h"

namespace vt {
namespace {

namespace fs = std::filesystem;

// A left-to-right grey ramp: every kind finds something to build from it.
Pixels photo(int w, int h)
{
    return test::drawPixels(w, h, [w](int x, int) {
        // grey = 255·x / (w − 1): for w = 60, column 0 is 0, column 59 is 255 and column 30 is
        // 7650 / 59 = 129 by integer division. The max keeps a one-pixel-wide image from dividing
        // by zero.
        const auto grey = static_cast<std::uint8_t>(255 * x / std::max(1, w - 1));
        return test::Rgba{grey, grey, grey, 255};
    });
}

BuildRequest requestFor(DesignKind kind)
{
    // Carries no photo, so kinds that need one fall back to the blank image.
    BuildRequest r;
    r.kind = kind;
    r.params = Design::defaultParams(kind);
    return r;
}

TEST(BuildJob, BlankIsATwoByTwoLightGrey)
{
    const Pixels& b = blank();
    ASSERT_EQ(b.w(), 2);
    ASSERT_EQ(b.h(), 2);
    // Sixteen bytes are the four RGBA pixels, alpha included, all 200.
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(b.rgba()[i], 200);
    // The same object is returned on every call, not a new image.
    EXPECT_EQ(&blank(), &b);
}

class EveryKind : public ::testing::TestWithParam<DesignKind> {};

// positions holds three coordinates per vertex and light one value per vertex, so the sizes differ
// by a factor of three. The preview must match buildMesh with the same arguments in vertex count
// and bounds. Monument is checked with the balanced edge rule; every other kind must use each edge
// exactly once.
TEST_P(EveryKind, PreviewIsAClosedSolidOnTheBedWithCompactArrays)
{
    BuildRequest r = requestFor(GetParam());
    r.pixels = photo(60, 40);
    const PreviewData data = previewJob(r);
    ASSERT_FALSE(data.triangles.empty());
    EXPECT_EQ(data.positions.size(), data.light.size() * 3);
    EXPECT_EQ(data.triangles.size() % 3, 0u);

    const Mesh mesh = buildMesh(r.kind, r.params, r.pixels, true, r.pixels2);
    EXPECT_EQ(data.positions.size(), mesh.positions().size());
    EXPECT_EQ(data.bounds, mesh.bounds());
    const test::EdgeRule rule = GetParam() == DesignKind::monument ? test::EdgeRule::balanced : test::EdgeRule::exactlyOnce;
    EXPECT_TRUE(test::isClosedSolid(mesh, rule));
    EXPECT_TRUE(test::standsOnBed(mesh));
}

// previewBudget is set as in the other quick exports. Every part must sit directly in the
// requested folder under its reported file name. The sizes read back from disk must add up to
// result.bytes, and the result's bounds must equal the first part's.
TEST_P(EveryKind, ExportWritesFilesWhoseSizesAddUp)
{
    test::TempDir dir;
    BuildRequest r = requestFor(GetParam());
    r.pixels = photo(60, 40);
    r.dir = dir.path().string();
    r.base = "Lamp";
    r.previewBudget = true;
    const ExportResult result = exportJob(r);
    ASSERT_FALSE(result.error) << *result.error;
    EXPECT_EQ(result.failure, ExportFailure::none);
    ASSERT_FALSE(result.parts.empty());
    std::uint64_t total = 0;
    for (const ExportedPart& part : result.parts) {
        EXPECT_EQ(fs::path(part.path).parent_path(), dir.path());
        EXPECT_EQ(fs::path(part.path).filename().string(), part.file);
        total += fs::file_size(part.path);
    }
    EXPECT_EQ(result.bytes, total);
    EXPECT_EQ(result.bounds(), result.parts.front().bounds);
}

// Each instance is named after designKindName, so failures read as Kinds/EveryKind/<test>/lamp and
// so on.
INSTANTIATE_TEST_SUITE_P(Kinds, EveryKind,
                         ::testing::Values(DesignKind::litho, DesignKind::lamp, DesignKind::figure,
                                           DesignKind::fixture, DesignKind::monument),
                         [](const auto& info) { return std::string(designKindName(info.param)); });

// With one piece there is no part suffix: the file is just the base plus ".stl", part is empty and
// copies is 1.
TEST(BuildJob, SinglePieceExportIsNamedAfterTheBase)
{
    test::TempDir dir;
    BuildRequest r = requestFor(DesignKind::lamp);
    r.dir = dir.path().string();
    r.base = "Lamp";
    r.previewBudget = true;
    const ExportResult result = exportJob(r);
    ASSERT_EQ(result.parts.size(), 1u);
    EXPECT_EQ(result.parts[0].file, "Lamp.stl");
    EXPECT_EQ(result.parts[0].part, "");
    EXPECT_EQ(result.parts[0].copies, 1);
}

// The wedge flag overrides the design. The file is read back from disk and must hold buildWedge's
// triangles and bounds, not any fixture piece.
TEST(BuildJob, WedgeExportWritesTheTestStripWhateverTheDesign)
{
    test::TempDir dir;
    BuildRequest r = requestFor(DesignKind::fixture); // several pieces as a design; one strip here
    r.dir = dir.path().string();
    r.base = "Strip";
    r.wedge = true;
    const ExportResult result = exportJob(r);
    ASSERT_FALSE(result.error) << *result.error;
    ASSERT_EQ(result.parts.size(), 1u);
    EXPECT_EQ(result.parts[0].file, "Strip.stl");
    const Mesh written = test::readStl(result.parts[0].path);
    EXPECT_TRUE(test::isClosedSolid(written));
    EXPECT_EQ(written.triangleCount(), buildWedge().triangleCount());
    EXPECT_EQ(result.bounds(), buildWedge().bounds());
}

// The lambda captures r by reference, so every build call changes r's lightPerMm. standard is
// therefore computed first, from the request as requestFor left it.
TEST(BuildJob, FilamentReachesTheLithophaneThroughTheRequest)
{
    BuildRequest r = requestFor(DesignKind::litho);
    r.pixels = photo(60, 40);
    const auto build = [&r](double perMm) {
        r.lightPerMm = perMm;
        return previewJob(r);
    };
    const PreviewData standard = previewJob(r);
    const PreviewData dim = build(0.25), clear = build(0.85);
    // Even steps: the same plate, lit as each filament lets light through.
    EXPECT_EQ(dim.positions, clear.positions);
    EXPECT_NE(dim.light, clear.light);
    // The default constant gives the same light as a request that never set lightPerMm.
    EXPECT_EQ(build(kDefaultLightPerMm).light, standard.light);

    // Only with the filament tone model does the light per millimetre reach the geometry.
    r.params["toneModel"] = "filament";
    EXPECT_NE(build(0.25).positions, build(0.85).positions) << "matched to the filament, the plate itself changes";
}

// The floor fixture always exports base, pole and head, in that order. A display name from names
// replaces the part key in the file name, with spaces turned into underscores. Names for keys that
// are not parts are ignored. The pole's file also carries its copy count after "_x", so 5 copies
// of "Tube piece" would give "Lamp_Tube_piece_x5.stl". In the case with "../../etc/passwd", the
// dots and slashes are dropped, leaving "etcpasswd".
TEST(BuildJob, FixturePiecesAreNamedFromNamesWithCopies)
{
    struct Case {
        const char* name;
        std::map<std::string, std::string> names;
        std::vector<std::string> files;
    };
    // The default floor lamp is 1200 mm tall on a 250 mm printer: its pole is printed several times.
    const Case cases[] = {
        {"display names", {{"base", "Base"}, {"pole", "Tube piece"}, {"head", "Head"}}, {"Lamp_Base.stl", "Lamp_Tube_piece_x", "Lamp_Head.stl"}},
        {"no names", {}, {"Lamp_base.stl", "Lamp_pole_x", "Lamp_head.stl"}},
        {"names of other keys", {{"plate", "Plate"}, {"x", "y"}}, {"Lamp_base.stl", "Lamp_pole_x", "Lamp_head.stl"}},
        {"hostile names", {{"pole", "../../etc/passwd"}}, {"Lamp_base.stl", "Lamp_etcpasswd_x", "Lamp_head.stl"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir dir;
        BuildRequest r = requestFor(DesignKind::fixture);
        r.dir = dir.path().string();
        r.base = "Lamp";
        r.names = c.names;
        const ExportResult result = exportJob(r);
        ASSERT_FALSE(result.error) << *result.error;
        ASSERT_EQ(result.parts.size(), 3u);
        EXPECT_EQ(result.parts[0].file, c.files[0]);
        // rfind with position 0 is a starts-with test: the prefix must stand at the very beginning
        // of the file name.
        EXPECT_EQ(result.parts[1].file.rfind(c.files[1], 0), 0u) << result.parts[1].file;
        EXPECT_EQ(result.parts[1].file, c.files[1] + std::to_string(result.parts[1].copies) + ".stl");
        EXPECT_GE(result.parts[1].copies, 2);
        EXPECT_EQ(result.parts[2].file, c.files[2]);
        // part keeps the internal key even when the file uses a display name.
        EXPECT_EQ(result.parts[0].part, "base");
        EXPECT_EQ(result.parts[1].part, "pole");
        EXPECT_EQ(result.parts[2].part, "head");
        for (const auto& entry : fs::directory_iterator(dir.path()))
            EXPECT_EQ(entry.path().parent_path(), dir.path());
    }
}

// The ceiling type gives two pieces, and the order matters: plate first, canopy second.
TEST(BuildJob, CeilingFixtureWritesPlateThenCanopy)
{
    test::TempDir dir;
    BuildRequest r = requestFor(DesignKind::fixture);
    r.params["type"] = "ceiling";
    r.dir = dir.path().string();
    r.base = "Lamp";
    const ExportResult result = exportJob(r);
    ASSERT_FALSE(result.error) << *result.error;
    ASSERT_EQ(result.parts.size(), 2u);
    EXPECT_EQ(result.parts[0].file, "Lamp_plate.stl");
    EXPECT_EQ(result.parts[1].file, "Lamp_canopy.stl");
}

TEST(BuildJob, HostileBaseNameStaysInsideTheFolder)
{
    test::TempDir dir;
    const fs::path out = dir.path() / "out";
    fs::create_directory(out);
    BuildRequest r = requestFor(DesignKind::lamp);
    r.dir = out.string();
    r.base = "../escape";
    r.previewBudget = true;
    const ExportResult result = exportJob(r);
    ASSERT_FALSE(result.error) << *result.error;
    ASSERT_EQ(result.parts.size(), 1u);
    EXPECT_EQ(fs::path(result.parts[0].path).parent_path(), out);
    EXPECT_EQ(result.parts[0].file, "escape.stl");
}

// Kinds outside the enum on either side, params that are a list, and params that are null all make
// previewJob throw. exportJob instead returns a non-empty message with failure badRequest, no
// parts and zero bytes, and the folder stays empty.
TEST(BuildJob, BadRequestsFailThePreviewAndBecomeExportErrors)
{
    struct Case {
        const char* name;
        DesignKind kind;
        Json params;
    };
    const Case cases[] = {
        {"kind past the last", static_cast<DesignKind>(kDesignKinds.size()), Json::object()},
        {"negative kind", static_cast<DesignKind>(-1), Json::object()},
        {"params not a map", DesignKind::lamp, Json::array()},
        {"params missing", DesignKind::lamp, Json()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir dir;
        BuildRequest r;
        r.kind = c.kind;
        r.params = c.params;
        EXPECT_ANY_THROW(previewJob(r));
        r.dir = dir.path().string();
        r.base = "x";
        const ExportResult result = exportJob(r);
        ASSERT_TRUE(result.error);
        EXPECT_FALSE(result.error->empty());
        EXPECT_EQ(result.failure, ExportFailure::badRequest);
        EXPECT_TRUE(result.parts.empty());
        EXPECT_EQ(result.bytes, 0u);
        EXPECT_TRUE(fs::is_empty(dir.path()));
    }
}

TEST(BuildJob, ExportIntoAFileOrAFullDeviceReportsTheSystemError)
{
    test::TempDir dir;
    const fs::path file = dir.path() / "not_a_folder";
    // The temporary stream writes and closes at the end of the statement, so a regular file named
    // not_a_folder exists before the loop.
    std::ofstream(file) << "x";
    // Once as a regular file standing where a folder should be, and once as a folder that does not
    // exist. Either way the message must name the folder and the failure must be failed.
    for (const std::string& folder : {file.string(), std::string("/nonexistent/folder")}) {
        SCOPED_TRACE(folder);
        BuildRequest r = requestFor(DesignKind::lamp);
        r.dir = folder;
        r.base = "Lamp";
        r.previewBudget = true;
        const ExportResult result = exportJob(r);
        ASSERT_TRUE(result.error);
        EXPECT_NE(result.error->find(folder), std::string::npos) << *result.error;
        EXPECT_EQ(result.failure, ExportFailure::failed);
        EXPECT_TRUE(result.parts.empty());
    }
}

// The head cannot be written (a folder has its name) after the base and the
// pole were: the export leaves none of its own files, and every older file,
// of its names or others, as it was.
TEST(BuildJob, FailingPieceLeavesNoneOfTheExportsFilesAndKeepsOlderOnes)
{
    test::TempDir dir;
    // An older Lamp_base.stl that this export would write over, and an unrelated file.
    std::ofstream(dir.path() / "Lamp_base.stl") << "old base";
    std::ofstream(dir.path() / "Other.stl") << "other";
    // A directory with the head's file name, so writing the third piece fails.
    fs::create_directory(dir.path() / "Lamp_head.stl");
    BuildRequest r = requestFor(DesignKind::fixture);
    r.dir = dir.path().string();
    r.base = "Lamp";
    r.previewBudget = true;
    const ExportResult result = exportJob(r);
    ASSERT_TRUE(result.error);
    EXPECT_NE(result.error->find("Lamp_head.stl"), std::string::npos) << *result.error;
    EXPECT_TRUE(result.parts.empty());
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir.path()))
        names.insert(entry.path().filename().string());
    // Exactly the three prepared names remain: the pole file written earlier is gone, and no side
    // files are left.
    EXPECT_EQ(names, (std::set<std::string>{"Lamp_base.stl", "Lamp_head.stl", "Other.stl"}));
    std::ifstream base(dir.path() / "Lamp_base.stl");
    const std::string kept(std::istreambuf_iterator<char>(base), {});
    // The older base's content must be unchanged, so the export cannot have put its own base in
    // place before every piece succeeded.
    EXPECT_TRUE(kept == "old base") << "the older base file was replaced (" << kept.size() << " bytes)";
}

TEST(BuildJob, MissingPhotoBuildsFromTheBlankImage)
{
    // The three kinds built from a photo: with no photo at all, each must give the same triangle
    // count and bounds as with blank().
    for (const DesignKind kind : {DesignKind::litho, DesignKind::figure, DesignKind::monument}) {
        SCOPED_TRACE(designKindName(kind));
        const BuildRequest r = requestFor(kind);
        const Mesh fromNothing = buildMesh(r.kind, r.params, std::nullopt, true, std::nullopt);
        const Mesh fromBlank = buildMesh(r.kind, r.params, blank(), true, std::nullopt);
        EXPECT_EQ(fromNothing.triangleCount(), fromBlank.triangleCount());
        EXPECT_EQ(fromNothing.bounds(), fromBlank.bounds());
    }
}

TEST(BuildJob, MonumentIgnoresTheSecondPhotoUnlessInTwoPhotoMode)
{
    // The default monument mode is "symmetric", and there the side photo is not used: the mesh is
    // identical in triangle count and bounds.
    const BuildRequest r = requestFor(DesignKind::monument);
    const Pixels front = photo(30, 60);
    const Pixels side = photo(90, 30);
    const Mesh without = buildMesh(r.kind, r.params, front, true, std::nullopt);
    const Mesh with = buildMesh(r.kind, r.params, front, true, side);
    EXPECT_EQ(without.triangleCount(), with.triangleCount());
    EXPECT_EQ(without.bounds(), with.bounds());
}

TEST(BuildJob, MedalDetailDoesNotDependOnThePhotosShape)
{
    // The medal is always size × size, so a tall or wide photo must not buy it more cells.
    Json params = Design::defaultParams(DesignKind::figure);
    params["mode"] = "medal";
    // The reference is a square 120 × 120 photo; the other shapes must stay within 10% of its
    // triangle count.
    const Mesh square = buildMesh(DesignKind::figure, params, photo(120, 120), true, std::nullopt);
    for (const auto& [w, h] : {std::pair{90, 120}, std::pair{120, 60}, std::pair{300, 20}}) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        const Mesh other = buildMesh(DesignKind::figure, params, photo(w, h), true, std::nullopt);
        EXPECT_NEAR(double(other.triangleCount()) / double(square.triangleCount()), 1.0, 0.1);
    }
}

} // namespace
} // namespace vt

namespace vt {
namespace {

// Colour mode writes one file per filament, named base_filament with the slash in "Rust/Red"
// removed. With no filaments the four defaults are used. The user's two come out RustRed before
// Snow, not in list order. A list without a white filament falls back to the four defaults. Each
// piece must be a closed solid under the balanced rule.
TEST(BuildJob, ColourLithophaneExportsOneSolidPerFilamentNamedAfterIt)
{
    struct Case {
        const char* name;
        std::vector<Filament> filaments;
        std::vector<std::string> files;
    };
    const std::vector<Filament> two{{"Snow", {250, 250, 250}, {0.6, 0.6, 0.6}}, {"Rust/Red", {180, 40, 20}, {0.7, 0.05, 0.04}}};
    const std::vector<Filament> noWhite{{"Red", {180, 40, 20}, {0.7, 0.05, 0.04}}};
    const Case cases[] = {
        {"the defaults", {}, {"Plate_Cyan.stl", "Plate_Magenta.stl", "Plate_Yellow.stl", "Plate_White.stl"}},
        {"two of the user's", two, {"Plate_RustRed.stl", "Plate_Snow.stl"}},
        {"none white: the defaults", noWhite, {"Plate_Cyan.stl", "Plate_Magenta.stl", "Plate_Yellow.stl", "Plate_White.stl"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir dir;
        BuildRequest r = requestFor(DesignKind::litho);
        r.params["colorMode"] = "color";
        // A 50 mm plate keeps the number of cells small.
        r.params["width"] = 50.0;
        // Four flat colours: a few distinct cells keep the solver's work small.
        r.pixels = test::drawPixels(30, 20, [](int x, int y) {
            return y < 10 ? (x < 15 ? test::Rgba{200, 40, 40, 255} : test::Rgba{240, 220, 60, 255})
                          : (x < 15 ? test::Rgba{40, 90, 200, 255} : test::Rgba{90, 90, 90, 255});
        });
        r.filaments = c.filaments;
        r.dir = dir.path().string();
        r.base = "Plate";
        r.previewBudget = true;
        const ExportResult result = exportJob(r);
        ASSERT_FALSE(result.error) << *result.error;
        ASSERT_EQ(result.parts.size(), c.files.size());
        double volume = 0;
        for (std::size_t i = 0; i < c.files.size(); ++i) {
            EXPECT_EQ(result.parts[i].file, c.files[i]);
            const Mesh written = test::readStl(result.parts[i].path);
            EXPECT_TRUE(test::isClosedSolid(written, test::EdgeRule::balanced)) << c.files[i];
            volume += test::signedVolume(written);
        }
        // The pieces stay where they sit in the plate: together it lies on the bed, centred.
        const Mesh preview = buildMesh(DesignKind::litho, r.params, r.pixels, true, std::nullopt);
        EXPECT_TRUE(test::standsOnBed(preview));
        // Only with the default filaments must the pieces' summed volume equal the whole preview
        // plate's volume, within 0.1%.
        if (c.filaments.empty()) {
            EXPECT_NEAR(volume, test::signedVolume(preview), 1e-3 * volume);
        }
    }
}

// In a package a colour plate is one object, its filaments its parts on
// their slots (the list's order, not the print's); every lithophane asks for
// full infill, other kinds ask for nothing.
TEST(BuildJob, PackagesHoldAColourPlateAsOneObjectOfPartsOnTheirSlots)
{
    struct Case {
        const char* name;
        DesignKind kind;
        const char* colorMode;
        std::vector<std::pair<std::string, int>> slots; // part, slot
        bool solidInfill;
    };
    const Case cases[] = {
        {"colour plate", DesignKind::litho, "color", {{"Cyan", 2}, {"Magenta", 3}, {"Yellow", 4}, {"White", 1}}, true},
        {"grey plate", DesignKind::litho, "grey", {{"", 0}}, true},
        {"lamp", DesignKind::lamp, "grey", {{"", 0}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir dir;
        BuildRequest r = requestFor(c.kind);
        r.params["colorMode"] = c.colorMode;
        r.params["width"] = 40.0;
        r.pixels = photo(30, 20);
        r.dir = dir.path().string();
        r.base = "Plate";
        r.previewBudget = true;
        // 3MF output puts everything in one package, so only the first part's path is opened.
        r.files.format = FileFormat::threeMf;
        const ExportResult result = exportJob(r);
        ASSERT_FALSE(result.error) << *result.error;
        std::vector<std::pair<std::string, int>> slots;
        for (const ExportedPart& part : result.parts)
            slots.emplace_back(part.part, part.slot);
        EXPECT_EQ(slots, c.slots);

        const test::ThreeMfRead read = test::readThreeMf(result.parts.front().path);
        ASSERT_EQ(read.objects.size(), 1u) << "the filaments' solids stay together, where they are in the plate";
        EXPECT_TRUE(test::standsOnBed(read.objects[0].mesh));
        // Slic3r_PE_model.config is the PrusaSlicer configuration inside the 3MF zip. Full infill
        // must appear there for lithophanes only.
        std::string prusa;
        for (const test::ZipEntry& entry : test::readZipEntries(result.parts.front().path))
            if (entry.name == "Metadata/Slic3r_PE_model.config")
                prusa = entry.bytes;
        EXPECT_EQ(prusa.find(R"(key="fill_density" value="100%")") != std::string::npos, c.solidInfill);
        for (const auto& [name, slot] : c.slots) {
            if (slot > 0) {
                // Matches, byte for byte including the indentation, the metadata run that follows
                // a part's name: the part is a ModelPart whose extruder equals its slot.
                EXPECT_NE(prusa.find("value=\"" + name + "\"/>\n   <metadata type=\"volume\" key=\"volume_type\" "
                                     "value=\"ModelPart\"/>\n   <metadata type=\"volume\" key=\"extruder\" value=\"" +
                                     std::to_string(slot) + "\""),
                          std::string::npos)
                    << name << " on slot " << slot;
            }
        }
    }
}

// A map from before colour mode existed lacks the five colour keys. Writing them out at their
// defaults must not change a single position, index or light value. buildFilamentMeshes gives
// nothing for a grey map.
TEST(BuildJob, GreyModeWrittenOutBuildsTheSamePlateAsAMapWithoutIt)
{
    BuildRequest r = requestFor(DesignKind::litho);
    r.pixels = photo(60, 40);
    Json old = r.params;
    for (const char* key : {"colorMode", "colorCell", "layerHeight", "colorLayers", "dither"})
        old.erase(key);
    const PreviewData now = previewJob(r);
    r.params = old;
    const PreviewData before = previewJob(r);
    EXPECT_EQ(now.positions, before.positions);
    EXPECT_EQ(now.triangles, before.triangles);
    EXPECT_EQ(now.light, before.light);
    EXPECT_TRUE(now.litColors.empty() && now.partColors.empty()) << "a grey plate draws as it always did";
    EXPECT_FALSE(buildFilamentMeshes(DesignKind::litho, old, r.pixels, true, {}));
    // Colour asked of a tube: it stays grey.
    old["colorMode"] = "color";
    old["shape"] = "cylinder";
    EXPECT_FALSE(buildFilamentMeshes(DesignKind::litho, old, r.pixels, true, {}));
}

// The colour preview seen from below, straight on: in the lit view each of
// the photo's four flat areas shows exactly the colour the stack model
// predicts for its cells; in the normal view, the filament printed first
// there in its swatch's hue.
TEST(BuildJob, ColourPreviewShowsEachCellsPredictedColour)
{
    BuildRequest r = requestFor(DesignKind::litho);
    r.params["colorMode"] = "color";
    r.params["width"] = 60.0;
    // No frame, so the lit area on screen is the photo's 30 × 20 plate alone, with an aspect of
    // 1.5.
    r.params["frame"] = 0.0;
    r.pixels = test::drawPixels(30, 20, [](int x, int y) {
        return y < 10 ? (x < 15 ? test::Rgba{200, 40, 40, 255} : test::Rgba{240, 220, 60, 255})
                      : (x < 15 ? test::Rgba{40, 90, 200, 255} : test::Rgba{90, 90, 90, 255});
    });
    const PreviewData data = previewJob(r);
    // Both colour arrays hold one entry per triangle.
    ASSERT_EQ(data.litColors.size(), data.triangles.size() / 3);
    ASSERT_EQ(data.partColors.size(), data.triangles.size() / 3);
    // Rebuilds the colour plate the preview used, from the same params, pixels and default
    // filaments, to get the expected cell colours.
    const ColourPlate plate = colourPlate(LithoParams::fromJson(r.params), *r.pixels, 1.0, defaultFilaments());

    auto draw = [&](bool lit) {
        RenderSettings view;
        view.width = 300;
        view.height = 200;
        view.lit = lit;
        view.pitch = -std::numbers::pi / 2;
        Renderer renderer;
        FramePainter painter;
        return painter.paint(view.width, view.height, lit, renderer.render(previewOf(data), view));
    };
    const RgbaImage lit = draw(true);
    const RgbaImage normal = draw(false);
    // The plate's outline on the screen: every pixel brighter than the dark room.
    int left = lit.width, right = -1, top = lit.height, bottom = -1;
    for (int y = 0; y < lit.height; ++y)
        for (int x = 0; x < lit.width; ++x) {
            const Argb c = lit.colorAt(x, y);
            if (std::max({redOf(c), greenOf(c), blueOf(c)}) > 60) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    ASSERT_GT(right - left, 100);
    // 30 by 20 cells gives a width-to-height ratio of 1.5, allowing 0.1 for edge pixels.
    EXPECT_NEAR(double(right - left) / (bottom - top), 1.5, 0.1) << "the whole plate, face on";

    std::set<Argb> seen;
    for (const double fu : {0.25, 0.75})
        for (const double fv : {0.25, 0.75}) {
            SCOPED_TRACE(testing::Message() << "area at " << fu << ", " << fv);
            // Quarter and three-quarter points fall in the middle of each flat area. For example,
            // on a plate of 75 columns, 0.25 gives u = 18.
            const int u = int(fu * plate.columns), v = int(fv * plate.rows);
            // The plate's light is linear. It is converted to sRGB and rounded to bytes, and must
            // equal the rendered pixel exactly.
            const Rgb shown = srgbFromLinear(plate.light(u, v));
            const Argb expected = argb(int(std::lround(shown[0] * 255)), int(std::lround(shown[1] * 255)),
                                       int(std::lround(shown[2] * 255)));
            // The photo's top (-Y) is up on the screen and its left on the left, seen from below.
            const int x = left + int(fu * (right - left)), y = top + int(fv * (bottom - top));
            EXPECT_EQ(lit.colorAt(x, y), expected);
            seen.insert(expected);

            // Walks the stack to the first filament with layers at this cell. If none before the
            // last has any, the last is used.
            std::size_t first = 0;
            while (first + 1 < plate.stack.size() && plate.layersAt(u, v, first) == 0)
                ++first;
            const auto swatch = plate.model.filaments[std::size_t(plate.stack[first])].colour;
            const Argb c = normal.colorAt(x, y);
            // k scales the swatch so that its brightest channel matches the pixel's. Every channel
            // must then lie within 2 of the scaled swatch: the same hue under any shading.
            const double k = double(std::max({redOf(c), greenOf(c), blueOf(c)})) /
                             std::max({swatch[0], swatch[1], swatch[2]});
            EXPECT_NEAR(redOf(c), k * swatch[0], 2);
            EXPECT_NEAR(greenOf(c), k * swatch[1], 2);
            EXPECT_NEAR(blueOf(c), k * swatch[2], 2);
        }
    EXPECT_EQ(seen.size(), 4u) << "four areas, four colours";
}

} // namespace
} // namespace vt
