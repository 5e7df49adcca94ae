#pragma once
// The platform's file choosers, shown window-modal without a nested event loop.
#include "app/files.h"

class QWidget;

namespace vt {

class QtFileDialogs : public FileDialogs {
public:
    // Dialogs open over `owner`'s window.
    explicit QtFileDialogs(QWidget* owner) : owner_(owner) {}
    void openFile(const FileFilter& filter, ChosenPath answer) override;
    void saveFile(const FileFilter& filter, const QString& suggestedName, ChosenPath answer) override;
    void chooseFolder(ChosenPath answer) override;

private:
    QWidget* owner_;
};

} // namespace vt
