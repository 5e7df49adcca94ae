#include <gtest/gtest.h>

#include "app/export_report.h"
#include "l10n/strings.h"

namespace vt {
namespace {

// What the user reads after "The file could not be created.": words, never
// the bare "empty" nor empty parentheses.
TEST(ExportFailureReason, NamesWhatWentWrongInWords)
{
    const struct {
        const char* name;
        ExportResult result;
        std::string reason;
    } cases[] = {
        {"nothing to print", {{}, 0, "empty", ExportFailure::nothingToPrint}, "the model has nothing to print"},
        {"file write", {{}, 0, "/out/Lamp.stl: No space left on device", ExportFailure::failed},
         "/out/Lamp.stl: No space left on device"},
        {"bad request", {{}, 0, "no export folder", ExportFailure::badRequest}, "no export folder"},
        {"success", {}, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(exportFailureReason(c.result), c.reason) << c.name;
    }
    const ExportResult empty{{}, 0, "empty", ExportFailure::nothingToPrint};
    EXPECT_EQ(failureMessage(Tr("en"), "export_failed", exportFailureReason(empty)),
              "The file could not be created. (the model has nothing to print)");
}

} // namespace
} // namespace vt
