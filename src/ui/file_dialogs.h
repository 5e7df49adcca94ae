#pragma once
// The platform's file choosers, shown window-modal without a nested event loop,
// and the question before files that exist are replaced.
#include <functional>

#include "app/files.h"
#include "l10n/strings.h"

class QWidget;

namespace vt {

class QtFileDialogs : public FileDialogs {
public:
    // Dialogs open over `owner`'s window; the replace question speaks the
    // language `language` gives when it is asked (English without one).
    explicit QtFileDialogs(QWidget* owner, std::function<Tr()> language = {})
        : owner_(owner), language_(std::move(language))
    {
    }

protected:
    void askOpenFile(const FileFilter& filter, ChosenPath answer) override;
    void askSaveFile(const FileFilter& filter, const QString& suggestedName, ChosenPath answer) override;
    void askFolder(ChosenPath answer) override;
    void askReplace(const QStringList& existing, std::function<void(bool)> answer) override;

private:
    QWidget* owner_;
    std::function<Tr()> language_;
};

} // namespace vt
