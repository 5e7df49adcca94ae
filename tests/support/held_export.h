#pragma once
// The real export, held still once it has begun writing its file: a
// temporary file stands in the export folder, part of the model written.
// It stays there until the export is cancelled (and then unwinds as any
// cancelled export does) or the test lets it go. For tests of what a cancel
// in the middle of an export leaves behind, and of the progress shown
// meanwhile, without depending on how fast the machine is.
//
// An ExportJob is a plain function, so the hold is one for the whole test
// program: reset it before each export.
#include "core/build/build_job.h"

namespace vt::test {

ExportResult heldExport(const BuildRequest& request);

// Forgets an earlier hold and its release.
void resetHeldExport();
// The export has reached its hold (a temporary file exists meanwhile).
bool exportHeld();
// Lets the held export go on to its end.
void releaseHeldExport();

} // namespace vt::test
