#pragma once
// The settings: the interface language (chips with each language's own
// name), the files exports write (smaller files, the file format), the
// printers the files suit, the filament (its light through 1 mm, a test strip
// to measure it and the step chosen on the strip), the filaments of colour
// lithophanes (a list to add to, edit, reorder and prune, a colour card to
// print in them and its photo to calibrate them from), printing tips, the privacy
// note and the program's version. Choosing a language stores it and
// re-renders every screen at once, this one included, without leaving it; the
// file choices and the filament are stored the same way and taken by the next
// preview or export.
#include "l10n/strings.h"
#include "ui/shell/screen.h"

#include <QPointer>

#include <vector>

#include "core/build/build_job.h"

class QLabel;
class QVBoxLayout;

namespace vt {

class CardCalibration;
class ChipSelector;
class FilamentList;
class ParamSlider;
class SecondaryButton;
class SectionTitle;
class ToggleRow;
class VtDialog;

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

    // The filament section.
    ParamSlider* lightPerMm() const { return lightPerMm_; }
    SecondaryButton* testStripButton() const { return testStrip_; }
    ChipSelector* wedgeSteps() const { return wedgeSteps_; }
    // The dialog of the latest finished test strip or colour card, while it is open.
    VtDialog* doneDialog() const;
    // The colour filaments.
    FilamentList* filaments() const { return filaments_; }
    SecondaryButton* colourCardButton() const { return colourCard_; }
    SecondaryButton* calibrateButton() const { return calibrate_; }
    CardCalibration* calibration() const { return calibration_; }

Q_SIGNALS:
    // A test strip or colour card export has ended, whichever way.
    void testStripFinished();

private:
    void addFilamentSection(QVBoxLayout* layout, QWidget* column);
    void showFilament(const Tr& tr);
    // The test strip, or the colour card of the filaments in force.
    void printTestPiece(bool colourCard);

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

    SectionTitle* filamentTitle_ = nullptr;
    ParamSlider* lightPerMm_ = nullptr;
    QLabel* lightPerMmHint_ = nullptr;
    SecondaryButton* testStrip_ = nullptr;
    QLabel* wedgeChoose_ = nullptr;
    ChipSelector* wedgeSteps_ = nullptr;
    SectionTitle* filamentsTitle_ = nullptr;
    QLabel* filamentsHint_ = nullptr;
    FilamentList* filaments_ = nullptr;
    SecondaryButton* colourCard_ = nullptr;
    SecondaryButton* calibrate_ = nullptr;
    QLabel* calibrateHint_ = nullptr;
    CardCalibration* calibration_ = nullptr;
    bool printing_ = false;
    QPointer<VtDialog> done_;
};

} // namespace vt
