#pragma once
// The settings: the interface language (chips with each language's own
// name), the files exports write (smaller files, the file format), the
// printers the files suit, printing tips, the privacy note and the program's
// version. Choosing a language stores it and re-renders every screen at once,
// this one included, without leaving it; the file choices are stored the same
// way and taken by the next export.
#include "ui/shell/screen.h"

#include <vector>

#include "core/build_job.h"

class QLabel;

namespace vt {

class ChipSelector;
class SectionTitle;
class ToggleRow;

// The language chips' labels: each language's own name; a code without one
// shows the code itself.
QString languageLabel(std::string_view code);

// The format chips' labels, the same in every language: "STL", "3MF".
QString fileFormatLabel(FileFormat format);

class SettingsScreen : public Screen {
    Q_OBJECT
public:
    explicit SettingsScreen(AppScope& scope, QWidget* parent = nullptr);
    void showState() override;

    ChipSelector* languages() const { return languages_; }
    ToggleRow* smallerFiles() const { return smallerFiles_; }
    ChipSelector* fileFormats() const { return formats_; }
    QLabel* fileFormatHint() const { return formatHint_; }
    const std::vector<SectionTitle*>& sections() const { return sections_; }
    QLabel* aboutLine() const { return about_; }

private:
    ChipSelector* languages_;
    ToggleRow* smallerFiles_;
    QLabel* formatTitle_;
    ChipSelector* formats_;
    QLabel* formatHint_;
    std::vector<SectionTitle*> sections_;
    QLabel* printers_;
    std::vector<QLabel*> tips_;
    QLabel* privacy_;
    QLabel* about_;
};

} // namespace vt
