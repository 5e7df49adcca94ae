#pragma once
// The texts of the report shown when an export is done: the files made, their
// sizes in whole millimetres, how many copies to print, and printing tips for
// the kind, in the interface language.
#include <cstdint>
#include <string>
#include <vector>

#include "core/build/build_job.h"
#include "core/build/design.h"
#include "l10n/strings.h"

namespace vt {

// A full-grid export that wrote more than this points to the compact mesh.
inline constexpr std::uint64_t kBigFileBytes = std::uint64_t(20) * 1024 * 1024;

struct ExportReport {
    // "export_done"
    std::string title;
    // One piece: the size line. Several pieces, one file each: the parts
    // heading and one line per part with the copies to print. Several pieces
    // in one file (3MF): the heading saying they lie side by side in it, one
    // line per part with the copies it holds, and the file's size. A colour
    // print (parts with a slot): in one package the plate's size and the
    // file's; then which filament goes in which slot, in slot order, each
    // with its file when there are several. Then, for a full-grid export of more than kBigFileBytes,
    // the hint at the smaller files.
    std::vector<std::string> lines;
    std::string slicer;    // "open_in_slicer", or its 3MF sibling
    std::string tipsTitle; // "tips_title"
    std::string tips;      // "tips_" + kind
};

// For a result with at least one part, written with `files`.
ExportReport exportReport(const ExportResult& result, DesignKind kind, const FileOptions& files, const Tr& tr);


// The report of the filament test strip, written with `files`: the lines of
// exportReport, then every step's number and thickness ("wedge_steps"), and
// how to read it ("tips_wedge").
ExportReport wedgeReport(const ExportResult& result, const FileOptions& files, const Tr& tr);

// The reason a failed export gives in parentheses: the result's text, or words
// for a model with nothing to print (whose bare text is "empty"). Empty for a
// result without failure.
std::string exportFailureReason(const ExportResult& result);

// The question asked before a hand-over replaces files that exist already.
struct ReplaceQuestion {
    std::string title;
    std::string text;
};

// A question naming up to this many files; more are named by the first
// kNamedFiles - 1 and counted.
inline constexpr std::size_t kNamedFiles = 4;

// The question for `existing` (full paths, UTF-8, at least one, all in one
// folder): the file and its folder, or the folder and the files' names.
ReplaceQuestion replaceQuestion(const Tr& tr, const std::vector<std::string>& existing);

// "<what failed> (<error>)": the message a failed export or photo shows.
std::string failureMessage(const Tr& tr, const char* key, const std::string& error);

} // namespace vt
