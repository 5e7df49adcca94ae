#include "ui/file_dialogs.h"

#include <QFileDialog>
#include <QStandardPaths>

namespace vt {
namespace {

QString nameFilter(const FileFilter& filter)
{
    QStringList patterns;
    for (const QString& extension : filter.extensions)
        patterns << QStringLiteral("*.") + extension;
    return filter.label + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
}

// Opens `dialog` and answers once: the first selected path, or none.
void ask(QFileDialog* dialog, ChosenPath answer)
{
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(dialog, &QFileDialog::finished, dialog, [dialog, answer = std::move(answer)](int result) {
        const QStringList chosen = dialog->selectedFiles();
        if (result == QDialog::Accepted && !chosen.isEmpty())
            answer(chosen.front());
        else
            answer(std::nullopt);
    });
    dialog->open();
}

QString startFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
}

} // namespace

void QtFileDialogs::openFile(const FileFilter& filter, ChosenPath answer)
{
    auto* dialog = new QFileDialog(owner_ ? owner_->window() : nullptr, {}, startFolder(), nameFilter(filter));
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    ask(dialog, std::move(answer));
}

void QtFileDialogs::saveFile(const FileFilter& filter, const QString& suggestedName, ChosenPath answer)
{
    auto* dialog = new QFileDialog(owner_ ? owner_->window() : nullptr, {},
                                   QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation),
                                   nameFilter(filter));
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->selectFile(suggestedName);
    ask(dialog, std::move(answer));
}

void QtFileDialogs::chooseFolder(ChosenPath answer)
{
    auto* dialog = new QFileDialog(owner_ ? owner_->window() : nullptr, {},
                                   QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
    dialog->setFileMode(QFileDialog::Directory);
    dialog->setOption(QFileDialog::ShowDirsOnly);
    ask(dialog, std::move(answer));
}

} // namespace vt
