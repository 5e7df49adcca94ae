#pragma once
// The platform's file choosers, shown window-modal without a nested event loop.
#include "app/files.h"

class QWidget;

namespace vt {

class QtFileDialogs : public FileDialogs {
public:
    // Dialogs open over `owner`'s window.
    explicit QtFileDialogs(QWidget* owner) : owner_(owner) {}

protected:
    void askOpenFile(const FileFilter& filter, ChosenPath answer) override;
    void askSaveFile(const FileFilter& filter, const QString& suggestedName, ChosenPath answer) override;
    void askFolder(ChosenPath answer) override;

private:
    QWidget* owner_;
};

} // namespace vt
