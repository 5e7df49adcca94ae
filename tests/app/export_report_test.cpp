// The done report's lines as the user reads them, for the ways an export can
// be written: one STL file, one STL file per part, one 3MF package holding
// every part, and a full-grid file large enough to point at smaller files.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/export_report.h"

namespace vt {
namespace {

// Binary mebibyte, so the sizes below are exact byte counts: 3 * kMiB / 2 is 1,572,864 bytes and
// reads as 1.5 MB.
constexpr std::uint64_t kMiB = 1024 * 1024;

// The shown file name is the text after the last '/', or the whole path when there is none, since
// npos + 1 wraps to 0. The box spans x and y centred on zero and runs from 0 up to z.
ExportedPart part(const std::string& path, const std::string& key, int copies, float x, float y, float z)
{
    const std::string file = path.substr(path.rfind('/') + 1);
    return {path, file, key, copies, {-x / 2, -y / 2, 0, x / 2, y / 2, z}};
}

// One part of 120.4 × 3.2 × 80.6 mm with no key, which the size line rounds to 120 × 3 × 81. The
// default path makes it an STL, and passing a .3mf path turns the same part into a package.
ExportResult oneSolid(std::uint64_t bytes, const std::string& path = "/out/Garden.stl")
{
    ExportResult result;
    result.parts = {part(path, "", 1, 120.4f, 3.2f, 80.6f)};
    result.bytes = bytes;
    return result;
}

// A floor lamp's three parts, each in a file of its own or all in one.
ExportResult floorLamp(bool oneFile, std::uint64_t bytes)
{
    ExportResult result;
    // In one file every part shares the package path; otherwise each part gets its own STL named
    // from the suffix, such as /out/Hall_Tube_x3.stl.
    const auto path = [oneFile](const std::string& part) {
        return oneFile ? std::string("/out/Hall.3mf") : "/out/Hall" + part + ".stl";
    };
    // Only the pole has 3 copies, which is what produces the "print 3" or "3 copies" wording in
    // the expected lines.
    result.parts = {part(path("_Base"), "base", 1, 180, 180, 30), part(path("_Tube_x3"), "pole", 3, 25, 25, 240),
                    part(path("_Head"), "head", 1, 60, 60, 45)};
    result.bytes = bytes;
    return result;
}

// A colour plate's filaments in the order they print (bed up), each on the
// slot of its place in the user's list.
ExportResult colourPlate(bool oneFile, std::uint64_t bytes)
{
    ExportResult result;
    // Listed in print order, not slot order: the report is expected to list them by slot, so White
    // (slot 1) comes first.
    const std::pair<const char*, int> filaments[] = {{"Cyan", 2}, {"Magenta", 3}, {"Yellow", 4}, {"White", 1}};
    float top = 0.5f;
    for (const auto& [name, slot] : filaments) {
        const std::string path = oneFile ? std::string("/out/Tulips.3mf") : std::string("/out/Tulips_") + name + ".stl";
        // The increment happens before use, so heights run 1.0, 1.5, 2.0 and 2.5 mm, and the
        // package's size line shows 3 mm.
        result.parts.push_back(part(path, name, 1, 120, 90, top += 0.5f));
        // Set after the part is built, because part() takes no slot.
        result.parts.back().slot = slot;
    }
    result.bytes = bytes;
    return result;
}

// Only mesh detail and format are set; every other option keeps its default.
FileOptions options(MeshDetail mesh, FileFormat format)
{
    FileOptions files;
    files.mesh = mesh;
    files.format = format;
    return files;
}

// Separate files hold one copy each, so the tube line asks the user to print 3.
const std::vector<std::string> kFloorLampParts{"• Base: 180 × 180 × 30 mm", "• Tube: 25 × 25 × 240 mm — print 3",
                                               "• Head: 60 × 60 × 45 mm"};
// In one package the copies are already on the plate.
const std::vector<std::string> kPackagedParts{"• Base: 180 × 180 × 30 mm", "• Tube: 25 × 25 × 240 mm — 3 copies",
                                              "• Head: 60 × 60 × 45 mm"};

// Takes the first list by value, so appending leaves the caller's list untouched. Expected line
// lists are built from shared pieces this way.
std::vector<std::string> joined(std::vector<std::string> a, const std::vector<std::string>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST(ExportReport, LinesFollowHowTheFilesWereWritten)
{
    const Tr en("en");
    const std::string bigHint = en("big_file_hint");
    const std::string stlSlicer = en("open_in_slicer"), packageSlicer = en("open_in_slicer_3mf");
    const MeshDetail full = MeshDetail::full, compact = MeshDetail::compact;
    const FileFormat stl = FileFormat::stl, package = FileFormat::threeMf;
    // Each case pairs an export with its exact lines and slicer text. Full detail over 20 MiB adds
    // the big-file hint, while exactly 20 MiB does not, and compact detail at 31 MiB does not
    // either. STL files of one export are summed, so three files totalling 21 MiB still get the
    // hint. One STL per part or per filament shows no size line.
    const struct {
        const char* name;
        ExportResult result;
        FileOptions files;
        std::vector<std::string> lines;
        std::string slicer;
    } cases[] = {
        {"one STL file", oneSolid(3 * kMiB / 2), options(full, stl), {"Size: 120 × 3 × 81 mm · 1.5 MB file."},
         stlSlicer},
        {"full STL of exactly 20 MB", oneSolid(20 * kMiB), options(full, stl), {"Size: 120 × 3 × 81 mm · 20.0 MB file."},
         stlSlicer},
        {"full STL just over 20 MB", oneSolid(20 * kMiB + 1), options(full, stl),
         {"Size: 120 × 3 × 81 mm · 20.0 MB file.", bigHint}, stlSlicer},
        {"compact STL over 20 MB", oneSolid(31 * kMiB), options(compact, stl),
         {"Size: 120 × 3 × 81 mm · 31.0 MB file."}, stlSlicer},
        {"one part in a 3MF package", oneSolid(2 * kMiB, "/out/Garden.3mf"), options(compact, package),
         {"Size: 120 × 3 × 81 mm · 2.0 MB file."}, packageSlicer},
        {"full 3MF of one part over 20 MB", oneSolid(25 * kMiB, "/out/Garden.3mf"), options(full, package),
         {"Size: 120 × 3 × 81 mm · 25.0 MB file.", bigHint}, packageSlicer},
        {"one STL file per part", floorLamp(false, 4 * kMiB), options(full, stl),
         joined({"3 files were created, one per part:"}, kFloorLampParts), stlSlicer},
        {"full STL parts over 20 MB together", floorLamp(false, 21 * kMiB), options(full, stl),
         joined(joined({"3 files were created, one per part:"}, kFloorLampParts), {bigHint}), stlSlicer},
        {"every part in one 3MF package", floorLamp(true, 5 * kMiB / 2), options(compact, package),
         joined(joined({"One file with the 3 parts, laid side by side on the plate:"}, kPackagedParts),
                {"2.5 MB file."}),
         packageSlicer},
        {"full 3MF package over 20 MB", floorLamp(true, 22 * kMiB), options(full, package),
         joined(joined({"One file with the 3 parts, laid side by side on the plate:"}, kPackagedParts),
                {"22.0 MB file.", bigHint}),
         packageSlicer},
        {"colour plate, one STL file per filament", colourPlate(false, 12 * kMiB), options(full, stl),
         {"Load each filament into its slot on your printer, in this order:", "• Slot 1: White — Tulips_White.stl",
          "• Slot 2: Cyan — Tulips_Cyan.stl", "• Slot 3: Magenta — Tulips_Magenta.stl",
          "• Slot 4: Yellow — Tulips_Yellow.stl"},
         stlSlicer},
        {"colour plate in one package", colourPlate(true, 21 * kMiB), options(full, package),
         {"Size: 120 × 90 × 3 mm · 21.0 MB file.", "Load each filament into its slot on your printer, in this order:",
          "• Slot 1: White", "• Slot 2: Cyan", "• Slot 3: Magenta", "• Slot 4: Yellow", bigHint},
         packageSlicer},
    };
    // SCOPED_TRACE tags each failure with the case name, since all cases share one set of checks.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The design kind is fixed, so title and tips must not change with how the files were
        // written; only the lines and the slicer text do.
        const ExportReport report = exportReport(c.result, DesignKind::fixture, c.files, en);
        EXPECT_EQ(report.lines, c.lines);
        EXPECT_EQ(report.slicer, c.slicer);
        EXPECT_EQ(report.title, en("export_done"));
        EXPECT_EQ(report.tips, en("tips_fixture"));
    }
}

// The same report in every language: numbers follow the language and no
// line falls back to a key or to another language's text.
TEST(ExportReport, EveryLanguageSaysItInItsOwnWords)
{
    // kMiB * 223 / 10 is 23,383,244 bytes after integer division, just under 22.3 MiB, which shows
    // as 22.3 in English and 22,3 in the other languages.
    const ExportResult package = floorLamp(true, kMiB * 223 / 10);
    const FileOptions files = options(MeshDetail::full, FileFormat::threeMf);
    const ExportReport english = exportReport(package, DesignKind::fixture, files, Tr("en"));
    // Each language must keep the English report's shape: same line count, header at 0, tube line
    // at 2, size at 4 and hint at 5.
    for (const std::string_view language : appLanguages) {
        SCOPED_TRACE(std::string(language));
        const Tr tr(language);
        const ExportReport report = exportReport(package, DesignKind::fixture, files, tr);
        ASSERT_EQ(report.lines.size(), english.lines.size());
        EXPECT_EQ(report.lines.front(), tr("export_parts_3mf", {{"n", "3"}}));
        EXPECT_TRUE(report.lines[2].ends_with(" — " + tr("copies_in_file", {{"n", "3"}}))) << report.lines[2];
        const std::string mb = language == "en" ? "22.3" : "22,3";
        EXPECT_EQ(report.lines[4], tr("export_file_mb", {{"mb", mb}}));
        EXPECT_EQ(report.lines[5], tr("big_file_hint"));
        EXPECT_EQ(report.slicer, tr("open_in_slicer_3mf"));
        // If tr gave English text for another language, the equalities above would still hold;
        // these inequalities catch that.
        if (language != "en") {
            EXPECT_NE(report.lines.front(), english.lines.front());
            EXPECT_NE(report.lines[5], english.lines[5]);
            EXPECT_NE(report.slicer, english.slicer);
        }
    }
}

// The question before existing files are replaced names what would be lost:
// the one file and its folder, or the folder and every file, the first few
// and a count when there are many.
TEST(ReplaceQuestion, NamesTheFilesThatWouldBeReplaced)
{
    // Up to four files are all named, while five name the first three and count the other 2,
    // always in the question's language.
    const struct {
        const char* name;
        const char* language;
        std::vector<std::string> existing;
        std::string title, text;
    } cases[] = {
        {"one file", "en", {"/home/ana/Prints/plain.3mf"}, "Replace the file?",
         "\"plain.3mf\" already exists in /home/ana/Prints. Do you want to replace it?"},
        {"one file, in German", "de", {"/home/ana/Drucke/plain.3mf"}, "Datei ersetzen?",
         "„plain.3mf“ gibt es in /home/ana/Drucke schon. Möchtest du die Datei ersetzen?"},
        {"every one of a few", "en", {"/p/Hall_Base.stl", "/p/Hall_Tube_x3.stl", "/p/Hall_Head.stl", "/p/Hall_Plate.stl"},
         "Replace the files?",
         "These files already exist in /p: Hall_Base.stl, Hall_Tube_x3.stl, Hall_Head.stl, Hall_Plate.stl. Do you "
         "want to replace them?"},
        {"many, the first and a count", "es",
         {"/p/a.stl", "/p/b.stl", "/p/c.stl", "/p/d.stl", "/p/e.stl"}, "¿Reemplazar los archivos?",
         "Estos archivos ya existen en /p: a.stl, b.stl, c.stl y 2 más. ¿Quieres reemplazarlos?"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The question depends only on the language and the existing paths; the folder it names is
        // their shared parent, /p here.
        const ReplaceQuestion question = replaceQuestion(Tr(c.language), c.existing);
        EXPECT_EQ(question.title, c.title);
        EXPECT_EQ(question.text, c.text);
    }
}

} // namespace
} // namespace vt
