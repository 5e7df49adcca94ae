#include "ui/screens/export_done.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

#include "ui/shell/dialogs.h"
#include "ui/string_conversion.h"

namespace vt {
namespace {

enum Answer { kOk = 3, kOpenSlicer = 4, kShowFolder = 5 };

// One paragraph a line, spaced as a finished dialog reads: where the files
// went (small and muted), what was made, how to go on, and the tips under
// their own bold title.
std::vector<DialogText> doneText(const ExportReport& report, const QString& destination)
{
    std::vector<DialogText> text{{destination, TextStyle::hint}};
    for (const std::string& line : report.lines)
        text.push_back({qs(line), TextStyle::body, text.size() == 1 ? 14 : 4});
    text.push_back({qs(report.slicer), TextStyle::body, 10});
    text.push_back({qs(report.tipsTitle), TextStyle::body, 18, true});
    text.push_back({qs(report.tips), TextStyle::body, 4});
    return text;
}

} // namespace

VtDialog* openExportDone(QWidget* owner, const ExportResult& result, const ExportReport& report,
                         const QString& destination, const Tr& tr)
{
    // The file a slicer opens: the only one (a 3MF package holds every part),
    // or the first part's.
    const bool oneFile = result.files().size() == 1;
    const QFileInfo target(destination);
    const QString file = oneFile ? destination : target.filePath() + QLatin1Char('/') + qs(result.parts.front().file);
    const QString folder = oneFile ? target.absolutePath() : destination;
    // "Got it" stands at the end of the row like every dialog's main answer,
    // and has the focus as the answer closing gives.
    VtDialog* dialog = openReportDialog(owner, qs(report.title), doneText(report, destination),
        {{qs(tr("done_show_folder")), kShowFolder, false}, {qs(tr("done_open_slicer")), kOpenSlicer, false},
         {qs(tr("ok")), kOk, true}},
        kOk, [file, folder](int answer) {
            if (answer == kOpenSlicer)
                QDesktopServices::openUrl(QUrl::fromLocalFile(file));
            else if (answer == kShowFolder)
                QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
        });
    dialog->setMinimumWidth(560);
    dialog->adjustSize();
    return dialog;
}

} // namespace vt
