#pragma once
// The dialog that closes a finished export, from the editor or the settings'
// test strip alike: where the files went, the report, and the ways on (show
// the folder, open the file in the printer's program, close).
#include <QString>

#include "app/export_report.h"
#include "core/build/build_job.h"
#include "l10n/strings.h"

class QWidget;

namespace vt {

class VtDialog;

// Shows the dialog over `owner` and returns at once; `destination` is where
// the hand-over put the files (the file itself for a single part).
VtDialog* openExportDone(QWidget* owner, const ExportResult& result, const ExportReport& report,
                         const QString& destination, const Tr& tr);

} // namespace vt
