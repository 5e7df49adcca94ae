#pragma once
// The texts of the report shown when an export is done: the files made, their
// sizes in whole millimetres, how many copies to print, and printing tips for
// the kind, in the interface language.
#include <string>
#include <vector>

#include "core/build_job.h"
#include "core/design.h"
#include "l10n/strings.h"

namespace vt {

struct ExportReport {
    std::string title;              // "export_done"
    std::vector<std::string> lines; // the size line, or the parts heading and one line per part
    std::string slicer;             // "open_in_slicer"
    std::string tipsTitle;          // "tips_title"
    std::string tips;               // "tips_" + kind
};

// For a result with at least one part.
ExportReport exportReport(const ExportResult& result, DesignKind kind, const Tr& tr);

// The report of the filament test strip: its size, then every step's number
// and thickness ("wedge_steps"), and how to read it ("tips_wedge").
ExportReport wedgeReport(const ExportResult& result, const Tr& tr);

// The reason a failed export gives in parentheses: the result's text, or words
// for a model with nothing to print (whose bare text is "empty"). Empty for a
// result without failure.
std::string exportFailureReason(const ExportResult& result);

// "<what failed> (<error>)": the message a failed export or photo shows.
std::string failureMessage(const Tr& tr, const char* key, const std::string& error);

} // namespace vt
