#include "ui/file_dialogs.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/export_report.h"
#include "ui/shell/dialogs.h"
#include "ui/string_conversion.h"

namespace vt {
namespace {

QString nameFilter(const FileFilter& filter)
{
    QStringList patterns;
    for (const QString& extension : filter.extensions)
        patterns << QStringLiteral("*.") + extension;
    return filter.label + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
}

// How often a closed dialog looks again whether its own code has returned.
constexpr int kUnwindCheckMs = 50;

// Deletes `dialog` once no event loop runs above `level`, the one it was
// opened from. A dialog's own code may run a nested loop (the message box
// asking whether to replace a file, or saying that one is missing, runs
// inside accept()), and the dialog can be closed from outside meanwhile, by
// a screen reader say; deleting it then would pull it out from under that
// code.
void deleteWhenUnwound(QFileDialog* dialog, int level)
{
    if (QThread::currentThread()->loopLevel() <= level) {
        dialog->deleteLater();
        return;
    }
    QTimer::singleShot(kUnwindCheckMs, dialog, [dialog, level] { deleteWhenUnwound(dialog, level); });
}

// Opens `dialog` and answers once: the first selected path, or none. A
// dialog closed while its own message box is open finishes again when the
// box goes; that second ending is not answered.
void ask(QFileDialog* dialog, ChosenPath answer)
{
    const int level = QThread::currentThread()->loopLevel();
    auto answered = std::make_shared<bool>(false);
    QObject::connect(dialog, &QFileDialog::finished, dialog, [dialog, level, answered, answer = std::move(answer)](int result) {
        if (std::exchange(*answered, true))
            return;
        const QStringList chosen = dialog->selectedFiles();
        deleteWhenUnwound(dialog, level);
        if (result == QDialog::Accepted && !chosen.isEmpty())
            answer(chosen.front());
        else
            answer(std::nullopt);
    });
    dialog->open();
}

// The standard folder, or the home folder where it does not exist: a dialog
// started in a missing folder opens in its parent and offers the folder's
// name as the file to open ("Pictures" in the name box of a new account).
QString startFolder(QStandardPaths::StandardLocation location)
{
    const QString folder = QStandardPaths::writableLocation(location);
    return QFileInfo(folder).isDir() ? folder : QDir::homePath();
}

} // namespace

void QtFileDialogs::askOpenFile(const FileFilter& filter, ChosenPath answer)
{
    auto* dialog = new QFileDialog(owner_ ? owner_->window() : nullptr, {},
                                   startFolder(QStandardPaths::PicturesLocation), nameFilter(filter));
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    ask(dialog, std::move(answer));
}

void QtFileDialogs::askSaveFile(const FileFilter& filter, const QString& suggestedName, ChosenPath answer)
{
    auto* dialog = new QFileDialog(owner_ ? owner_->window() : nullptr, {},
                                   startFolder(QStandardPaths::DocumentsLocation), nameFilter(filter));
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->selectFile(suggestedName);
    ask(dialog, std::move(answer));
}

void QtFileDialogs::askFolder(ChosenPath answer)
{
    auto* dialog = new QFileDialog(owner_ ? owner_->window() : nullptr, {},
                                   startFolder(QStandardPaths::DocumentsLocation));
    dialog->setFileMode(QFileDialog::Directory);
    dialog->setOption(QFileDialog::ShowDirsOnly);
    ask(dialog, std::move(answer));
}

void QtFileDialogs::askReplace(const QStringList& existing, std::function<void(bool)> answer)
{
    enum { kKeep = 0, kReplace = 1 };
    const Tr tr = language_ ? language_() : Tr("en");
    std::vector<std::string> paths;
    for (const QString& path : existing)
        paths.push_back(u8(QDir::toNativeSeparators(path)));
    const ReplaceQuestion question = replaceQuestion(tr, paths);
    // Keeping has the focus: Enter or Escape at once replaces nothing.
    openDialog(owner_, qs(question.title), qs(question.text),
               {{qs(tr("cancel")), kKeep, false}, {qs(tr("replace")), kReplace, true}}, kKeep,
               [answer = std::move(answer)](int chosen) { answer(chosen == kReplace); });
}

} // namespace vt
