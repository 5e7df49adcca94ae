#pragma once
// The settings: the interface language (chips with each language's own
// name), the printers the files suit, printing tips, the privacy note and the
// program's version. Choosing a language stores it and re-renders every
// screen at once, this one included, without leaving it.
#include "ui/shell/screen.h"

#include <vector>

class QLabel;

namespace vt {

class ChipSelector;
class SectionTitle;

// The language chips' labels: each language's own name; a code without one
// shows the code itself.
QString languageLabel(std::string_view code);

class SettingsScreen : public Screen {
    Q_OBJECT
public:
    explicit SettingsScreen(AppScope& scope, QWidget* parent = nullptr);
    void showState() override;

    ChipSelector* languages() const { return languages_; }
    const std::vector<SectionTitle*>& sections() const { return sections_; }
    QLabel* aboutLine() const { return about_; }

private:
    ChipSelector* languages_;
    std::vector<SectionTitle*> sections_;
    QLabel* printers_;
    std::vector<QLabel*> tips_;
    QLabel* privacy_;
    QLabel* about_;
};

} // namespace vt
