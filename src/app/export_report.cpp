/*
 * Turns an export result into the lines the user reads: sizes from each part's bounds, the file
 * size in megabytes, copies, colour slots, and the hint and tips keys, all put through the Tr
 * translator. exportReport picks one of three layouts (colour, one piece, several pieces), and
 * wedgeReport builds on what it returns. The replace question and the failure texts are separate
 * helpers that share no state with the report.
 */
#include "app/export_report.h"

#include <filesystem>
#include <algorithm>

#include "core/kinds/wedge.h"

namespace vt {
namespace {

// The width along one axis, in whole millimetres: 12.4 to 57.9 gives 45.5, which formatNumber
// writes with no decimals.
std::string millimetres(float min, float max, const Tr& tr)
{
    return formatNumber(static_cast<double>(max) - min, 0, tr.language());
}

// A colour print's lines: in one package, the whole plate's size and the
// file's; then every filament by its slot, in the order the slots are
// numbered, with its file when each has one.
void colourLines(ExportReport& report, const ExportResult& result, const std::string& mb, const Tr& tr)
{
    const bool oneFile = result.files().size() == 1;
    if (oneFile) {
        // Bounds hold the three minimums at 0–2 and the maximums at 3–5. The union takes the least
        // minimum and the greatest maximum per axis, so x from 0–40 and from 50–90 spans 0–90, a
        // width of 90 mm.
        Bounds b = result.parts.front().bounds;
        for (const ExportedPart& part : result.parts)
            for (std::size_t i = 0; i < 3; ++i) {
                b[i] = std::min(b[i], part.bounds[i]);
                b[i + 3] = std::max(b[i + 3], part.bounds[i + 3]);
            }
        report.lines.push_back(tr("export_size", {{"x", millimetres(b[0], b[3], tr)},
                                                  {"y", millimetres(b[1], b[4], tr)},
                                                  {"z", millimetres(b[2], b[5], tr)},
                                                  {"mb", mb}}));
    }
    report.lines.push_back(tr("colour_slots"));
    std::vector<const ExportedPart*> parts;
    for (const ExportedPart& part : result.parts)
        parts.push_back(&part);
    // stable_sort keeps parts that share a slot in their result order.
    std::stable_sort(parts.begin(), parts.end(), [](auto* a, auto* b) { return a->slot < b->slot; });
    for (const ExportedPart* part : parts) {
        std::string line = "• " + tr("colour_slot", {{"n", std::to_string(part->slot)}, {"name", part->part}});
        // With several files, each line also names the part's file, since the filaments are loaded
        // from different files.
        if (!oneFile)
            line += " — " + part->file;
        report.lines.push_back(std::move(line));
    }
}

} // namespace

ExportReport exportReport(const ExportResult& result, DesignKind kind, const FileOptions& files, const Tr& tr)
{
    ExportReport report;
    report.title = tr("export_done");
    // Bytes to mebibytes with one decimal: 3 145 728 bytes gives 3.0.
    const std::string mb = formatNumber(static_cast<double>(result.bytes) / 1048576.0, 1, tr.language());
    // Any part with a slot above 0 makes the whole export a colour print, whatever the other parts
    // hold.
    const bool colour = std::any_of(result.parts.begin(), result.parts.end(),
                                    [](const ExportedPart& part) { return part.slot > 0; });
    if (colour) {
        colourLines(report, result, mb, tr);
    } else if (result.parts.size() == 1) {
        // front() needs at least one part; this branch has exactly one.
        const Bounds& b = result.parts.front().bounds;
        const std::string x = millimetres(b[0], b[3], tr), y = millimetres(b[1], b[4], tr),
                          z = millimetres(b[2], b[5], tr);
        report.lines.push_back(tr("export_size", {{"x", x}, {"y", y}, {"z", z}, {"mb", mb}}));
    } else {
        // One file holding several parts means a package with them side by side, and that picks
        // both the heading and the wording for copies.
        const bool oneFile = result.files().size() == 1;
        const std::string n = std::to_string(result.parts.size());
        report.lines.push_back(tr(oneFile ? "export_parts_3mf" : "export_parts", {{"n", n}}));
        for (const ExportedPart& part : result.parts) {
            const Bounds& b = part.bounds;
            std::string line = "• " + tr("part_" + part.part) + ": " + millimetres(b[0], b[3], tr) + " × " +
                               millimetres(b[1], b[4], tr) + " × " + millimetres(b[2], b[5], tr) + " mm";
            // Copies in a package already lie on its plate: one print makes them all.
            if (part.copies >= 2) {
                const std::string copies = std::to_string(part.copies);
                line += " — " + tr(oneFile ? "copies_in_file" : "print_copies", {{"n", copies}});
            }
            report.lines.push_back(std::move(line));
        }
        if (oneFile)
            report.lines.push_back(tr("export_file_mb", {{"mb", mb}}));
    }
    // The hint is shown only for a full mesh, so a compact export of any size gets none.
    if (files.mesh == MeshDetail::full && result.bytes > kBigFileBytes)
        report.lines.push_back(tr("big_file_hint"));
    report.slicer = tr(files.format == FileFormat::threeMf ? "open_in_slicer_3mf" : "open_in_slicer");
    report.tipsTitle = tr("tips_title");
    // The tips key is built from the kind's name, so each kind needs its own entry in the strings.
    report.tips = tr("tips_" + std::string(designKindName(kind)));
    return report;
}

ExportReport wedgeReport(const ExportResult& result, const FileOptions& files, const Tr& tr)
{
    // The test strip reports as a litho first, and its tips are then replaced below.
    ExportReport report = exportReport(result, DesignKind::litho, files, tr);
    std::string steps;
    // Example: thicknesses 0.6 and 1.2 make "1: 0.6 mm · 2: 1.2 mm", with the numbers as
    // formatNumber writes them for the language.
    const std::vector<double> thicknesses = wedgeThicknesses();
    for (std::size_t i = 0; i < thicknesses.size(); ++i) {
        if (i > 0)
            steps += " · ";
        steps += std::to_string(i + 1) + ": " + formatNumber(thicknesses[i], 1, tr.language()) + " mm";
    }
    report.lines.push_back(tr("wedge_steps", {{"steps", steps}}));
    report.tips = tr("tips_wedge");
    return report;
}

std::string exportFailureReason(const ExportResult& result)
{
    // These words are fixed English, not looked up through tr.
    if (result.failure == ExportFailure::nothingToPrint)
        return "the model has nothing to print";
    // A result without error text gives an empty reason.
    return result.error.value_or(std::string());
}

ReplaceQuestion replaceQuestion(const Tr& tr, const std::vector<std::string>& existing)
{
    const auto nameOf = [](const std::string& path) {
        return std::filesystem::path(path).filename().string();
    };
    // The folder comes from the first path alone, since all the paths are taken to share it.
    const std::string folder = existing.empty() ? std::string() : std::filesystem::path(existing.front()).parent_path().string();
    if (existing.size() == 1)
        return {tr("replace_title"), tr("replace_one", {{"file", nameOf(existing.front())}, {"folder", folder}})};
    // Up to kNamedFiles files are all named; beyond that, one fewer is named to leave room for the
    // count. So 4 files name all 4, and 6 files name 3 and add "replace_more" with n = 3.
    const std::size_t named = existing.size() > kNamedFiles ? kNamedFiles - 1 : existing.size();
    std::string names;
    for (std::size_t i = 0; i < named; ++i)
        names += (i > 0 ? ", " : "") + nameOf(existing[i]);
    if (named < existing.size())
        names += " " + tr("replace_more", {{"n", std::to_string(existing.size() - named)}});
    return {tr("replace_title_many"), tr("replace_many", {{"folder", folder}, {"files", names}})};
}

std::string failureMessage(const Tr& tr, const char* key, const std::string& error)
{
    return tr(key) + " (" + error + ")";
}

} // namespace vt
