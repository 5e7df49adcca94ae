/*
 * Builds the settings screen once as a scrolling column of section titles, chip selectors, a
 * toggle, a slider, buttons and labels, then fills every text and current value from the app state
 * in showState, which can be called again to refresh them. Each control writes its change straight
 * to the state through its signal, so the screen keeps no copy of any choice. The filament part
 * adds a light-per-mm slider, wedge step chips that each map to a light value, a filament list and
 * calibration buttons. printTestPiece exports a test strip or colour card through ExportPath, and
 * printing_ blocks a second export until the outcome callback has run.
 */
#include "ui/screens/settings_screen.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <cmath>

#include "app/editor/export_path.h"
#include "app/export_report.h"
#include "core/formats/file_names.h"
#include "core/kinds/wedge.h"
#include "ui/app_scope.h"
#include "ui/screens/card_calibration.h"
#include "ui/screens/export_done.h"
#include "ui/screens/filament_list.h"
#include "ui/shell/dialogs.h"
#include "ui/shell/navigator.h"
#include "ui/shell/scaffold.h"
#include "ui/widgets/button.h"
#include "ui/widgets/chip_selector.h"
#include "ui/widgets/param_slider.h"
#include "ui/widgets/content_width.h"
#include "ui/widgets/section_title.h"
#include "ui/widgets/text_label.h"
#include "ui/widgets/toggle_row.h"

#ifndef VITRELLE_VERSION
// Fallback for the about line when the build defines no version.
#define VITRELLE_VERSION "0.0.0"
#endif

namespace vt {
namespace {

// The width handed to scrollingColumn for this screen's column.
constexpr int kSettingsWidth = 820;
// Kinds whose tips the settings show; the others' appear after an export.
constexpr std::string_view kTipKinds[] = {"litho", "lamp", "figure"};
// The format chips in this order; the chosen handler and showState both go between a chip's name
// and its FileFormat through fileFormatName over this array.
constexpr FileFormat kFileFormats[] = {FileFormat::stl, FileFormat::threeMf};

} // namespace

// A code in appLanguages with no case here falls through to the code itself, so "it" would show as
// "it".
QString languageLabel(std::string_view code)
{
    if (code == "es")
        return QStringLiteral("Español");
    if (code == "en")
        return QStringLiteral("English");
    if (code == "fr")
        return QStringLiteral("Français");
    if (code == "de")
        return QStringLiteral("Deutsch");
    return qs(code);
}

QString fileFormatLabel(FileFormat format)
{
    // Any format other than threeMf is labelled STL.
    return format == FileFormat::threeMf ? QStringLiteral("3MF") : QStringLiteral("STL");
}

SettingsScreen::SettingsScreen(AppScope& scope, QWidget* parent) : Screen(scope, parent)
{
    // Every control is parented to this column, and the section and paragraph helpers append to
    // its layout in call order.
    auto* column = new QWidget;
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 4, 0, 28);
    layout->setSpacing(8);
    // showState titles sections_ by index from its own five keys, so the five section() calls
    // below must stay in the same order as that list; the filament titles are separate members and
    // are not in sections_.
    auto section = [&] {
        auto* title = new SectionTitle({}, 16, column);
        sections_.push_back(title);
        layout->addWidget(title);
    };
    // Adds an empty body label at the end of the column; its text is set later in showState.
    auto paragraph = [&] {
        QLabel* label = textLabel({}, TextStyle::body, Qt::AlignLeft, column);
        layout->addWidget(label);
        return label;
    };

    section();
    ChipSelector::Options options;
    for (const std::string_view code : appLanguages)
        options.emplace_back(qs(code), languageLabel(code));
    // Each option's value is the language code and its label the native name; choosing one
    // converts the code to UTF-8 and stores it with setLanguage.
    languages_ = new ChipSelector(options, {}, column);
    connect(languages_, &ChipSelector::chosen, this,
            [this](const QString& code) { this->scope().state().setLanguage(u8(code)); });
    languages_->setObjectName(QStringLiteral("languages"));
    layout->addWidget(languages_);

    section();
    smallerFiles_ = new ToggleRow({}, {}, false, column);
    smallerFiles_->setObjectName(QStringLiteral("smallerFiles"));
    // clicked passes the toggle's new state, which is stored as is.
    connect(smallerFiles_, &QAbstractButton::clicked, this,
            [this](bool on) { this->scope().state().setSmallerFiles(on); });
    layout->addWidget(smallerFiles_);
    formatTitle_ = paragraph();
    ChipSelector::Options formats;
    for (const FileFormat format : kFileFormats)
        formats.emplace_back(QString::fromLatin1(fileFormatName(format)), fileFormatLabel(format));
    formats_ = new ChipSelector(formats, {}, column);
    formats_->setObjectName(QStringLiteral("fileFormats"));
    // Maps the chosen chip's name back to its FileFormat; a name that matches no entry stores
    // nothing.
    connect(formats_, &ChipSelector::chosen, this, [this](const QString& name) {
        for (const FileFormat format : kFileFormats)
            if (name == QLatin1String(fileFormatName(format)))
                this->scope().state().setFileFormat(format);
    });
    layout->addWidget(formats_);
    formatHint_ = textLabel({}, TextStyle::hint, Qt::AlignLeft, column);
    layout->addWidget(formatHint_);

    section();
    printers_ = paragraph();
    // The filament widgets sit between the printers paragraph and the tips section.
    addFilamentSection(layout, column);
    section();
    // One paragraph per entry of kTipKinds; showState walks tips_ and kTipKinds with the same
    // index, so the two sizes must stay equal.
    for (std::size_t i = 0; i < std::size(kTipKinds); ++i)
        tips_.push_back(paragraph());
    section();
    privacy_ = paragraph();
    layout->addSpacing(18);
    about_ = textLabel({}, TextStyle::hint, Qt::AlignHCenter, column);
    about_->setObjectName(QStringLiteral("about"));
    layout->addWidget(about_);
    // Keeps the content at the top when it is shorter than the scrolling area.
    layout->addStretch(1);

    scaffold()->setBody(scrollingColumn(column, kSettingsWidth));
    // Fills all texts and values the first time, after every widget exists.
    showState();
}

void SettingsScreen::showState()
{
    // One translator for the whole pass, so every text comes out in the same language.
    const Tr tr = scope().tr();
    scaffold()->setTitle(qs(tr("settings")));
    const AppState& state = scope().state();
    languages_->setCurrent(qs(state.language()));
    // Same order as the section() calls in the constructor: language, files, printers, tips,
    // privacy.
    const char* titles[] = {"language", "files_heading", "printers", "tips_title", "privacy"};
    for (std::size_t i = 0; i < sections_.size(); ++i)
        sections_[i]->setText(qs(tr(titles[i])));

    smallerFiles_->setTitle(qs(tr("smaller_files")));
    smallerFiles_->setSubtitle(
        qs(tr("smaller_files_hint", {{"mm", formatNumber(kDefaultTolerance, 2, tr.language())}})));
    smallerFiles_->setValue(state.smallerFiles());
    const QString formatTitle = qs(tr("file_format"));
    formatTitle_->setText(formatTitle);
    // The chips read as "STL, File format" to a screen reader.
    formats_->setAccessibleName(formatTitle);
    // Every format chip gets the same description, so a reader hears the chip's label and then the
    // heading.
    for (Chip* chip : formats_->chips())
        chip->setAccessibleDescription(formatTitle);
    // The current chip is found by the stored format's fileFormatName, the same string used as
    // each chip's value.
    formats_->setCurrent(QString::fromLatin1(fileFormatName(state.fileFormat())));
    formatHint_->setText(qs(tr("file_format_hint")));

    printers_->setText(qs(tr("printers_text")));
    for (std::size_t i = 0; i < tips_.size(); ++i) {
        const std::string kind(kTipKinds[i]);
        // For "litho" this shows tr("kind_litho") followed by ": " and tr("tips_litho").
        tips_[i]->setText(qs(tr("kind_" + kind) + ": " + tr("tips_" + kind)));
    }
    privacy_->setText(qs(tr("privacy_text")));
    // The version line is the same in every language.
    about_->setText(QStringLiteral("Vitrelle ") + QStringLiteral(VITRELLE_VERSION));
    // The filament section is refreshed with the same translator.
    showFilament(tr);
}

// --- the filament

void SettingsScreen::addFilamentSection(QVBoxLayout* layout, QWidget* column)
{
    // Titled in showFilament, not through sections_.
    filamentTitle_ = new SectionTitle({}, 16, column);
    layout->addWidget(filamentTitle_);
    lightPerMm_ = new ParamSlider(column);
    lightPerMm_->setObjectName(QStringLiteral("lightPerMm"));
    connect(lightPerMm_, &ParamSlider::moved, this,
            [this](double percent) { this->scope().state().setLightPerMm(std::round(percent) / 100); });
    layout->addWidget(lightPerMm_);
    lightPerMmHint_ = textLabel({}, TextStyle::hint, Qt::AlignLeft, column);
    layout->addWidget(lightPerMmHint_);

    // Both test-piece buttons start with empty labels; showFilament gives them their texts.
    testStrip_ = new SecondaryButton({}, icon::download, false, column);
    testStrip_->setObjectName(QStringLiteral("testStrip"));
    // false selects the wedge strip rather than the colour card.
    connect(testStrip_, &QAbstractButton::clicked, this, [this] { printTestPiece(false); });
    layout->addWidget(testStrip_, 0, Qt::AlignLeft);

    wedgeChoose_ = textLabel({}, TextStyle::body, Qt::AlignLeft, column);
    layout->addWidget(wedgeChoose_);
    // Options are filled in showFilament, since their labels depend on the language and the
    // thickness formatting.
    wedgeSteps_ = new ChipSelector(column);
    wedgeSteps_->setObjectName(QStringLiteral("wedgeSteps"));
    connect(wedgeSteps_, &ChipSelector::chosen, this, [this](const QString& step) {
        // Only a step for which lightPerMmFromStep returns a value changes the state.
        if (const std::optional<double> perMm = lightPerMmFromStep(step.toInt()))
            this->scope().state().setLightPerMm(*perMm);
    });
    layout->addWidget(wedgeSteps_);

    filamentsTitle_ = new SectionTitle({}, 16, column);
    layout->addWidget(filamentsTitle_);
    filamentsHint_ = textLabel({}, TextStyle::hint, Qt::AlignLeft, column);
    layout->addWidget(filamentsHint_);
    filaments_ = new FilamentList(scope(), column);
    filaments_->setObjectName(QStringLiteral("filaments"));
    layout->addWidget(filaments_);

    auto* calibrationRow = new QHBoxLayout;
    calibrationRow->setSpacing(10);
    colourCard_ = new SecondaryButton({}, icon::download, false, column);
    colourCard_->setObjectName(QStringLiteral("colourCard"));
    connect(colourCard_, &QAbstractButton::clicked, this, [this] { printTestPiece(true); });
    calibrationRow->addWidget(colourCard_);
    calibrate_ = new SecondaryButton({}, icon::photo, false, column);
    calibrate_->setObjectName(QStringLiteral("calibrate"));
    // Parented to the screen rather than the column; the calibrate button only starts it.
    calibration_ = new CardCalibration(scope(), this);
    connect(calibrate_, &QAbstractButton::clicked, calibration_, &CardCalibration::start);
    // Keeps the button disabled while a calibration runs, so a second one cannot start.
    connect(calibration_, &CardCalibration::runningChanged, calibrate_, [this](bool running) {
        calibrate_->setEnabled(!running);
    });
    calibrationRow->addWidget(calibrate_);
    calibrationRow->addStretch(1);
    // The colour card and calibrate buttons share one left-aligned row.
    layout->addLayout(calibrationRow);
    calibrateHint_ = textLabel({}, TextStyle::hint, Qt::AlignLeft, column);
    layout->addWidget(calibrateHint_);
}

void SettingsScreen::showFilament(const Tr& tr)
{
    const double perMm = scope().state().lightPerMm();
    filamentTitle_->setText(qs(tr("filament")));

    ParamSlider::Spec spec;
    spec.label = qs(tr("light_per_mm"));
    // Value and both ends are in whole percent, and divisions gives the slider one step per
    // percent between the ends.
    spec.value = std::round(perMm * 100);
    spec.minimum = std::round(kMinLightPerMm * 100);
    spec.maximum = std::round(kMaxLightPerMm * 100);
    spec.unit = "%";
    spec.divisions = static_cast<int>(spec.maximum - spec.minimum);
    spec.language = tr.language();
    lightPerMm_->setSpec(spec);
    lightPerMmHint_->setText(qs(tr("light_per_mm_hint")));

    const QString print = qs(tr("wedge_print"));
    testStrip_->setLabel(print);
    testStrip_->setAccessibleName(print);
    // Stays disabled if the texts are refreshed while an export is still running.
    testStrip_->setEnabled(!printing_);

    // Step 1 is the reference every other step is compared with.
    const QString choose = qs(tr("wedge_choose"));
    wedgeChoose_->setText(choose);
    wedgeSteps_->setAccessibleName(choose);
    ChipSelector::Options steps;
    QString current;
    // Chips start at step 2; each label is the step number, a middle dot and that step's thickness
    // in mm to one decimal.
    for (int step = 2; step <= kWedgeSteps; ++step) {
        const QString value = QString::number(step);
        steps.emplace_back(value, value + QStringLiteral(" · ") +
                                      qs(formatNumber(wedgeStepThickness(step), 1, tr.language())) +
                                      QStringLiteral(" mm"));
        // Compared at whole-percent precision; if no step matches the stored value, current stays
        // empty.
        if (std::round(*lightPerMmFromStep(step) * 100) == std::round(perMm * 100))
            current = value;
    }
    wedgeSteps_->setOptions(steps);
    wedgeSteps_->setCurrent(current);

    filamentsTitle_->setText(qs(tr("filaments")));
    filamentsHint_->setText(qs(tr("filaments_hint")));
    filaments_->showState(tr);
    const QString card = qs(tr("colour_card_print"));
    colourCard_->setLabel(card);
    colourCard_->setAccessibleName(card);
    colourCard_->setEnabled(!printing_);
    const QString calibrate = qs(tr("calib_photo"));
    calibrate_->setLabel(calibrate);
    calibrate_->setAccessibleName(calibrate);
    // Mirrors the runningChanged connection in case a calibration is running when the texts are
    // refreshed.
    calibrate_->setEnabled(!calibration_->running());
    calibrateHint_->setText(qs(tr("calib_hint")));
}

VtDialog* SettingsScreen::doneDialog() const
{
    // done_ is a QPointer, so this reads null once the dialog has been deleted.
    return done_;
}

void SettingsScreen::printTestPiece(bool colourCard)
{
    // A second press while an export runs does nothing.
    if (printing_)
        return;
    // One export at a time: both pieces share the done dialog.
    printing_ = true;
    testStrip_->setEnabled(false);
    colourCard_->setEnabled(false);
    const Tr tr = scope().tr();
    // A nameless litho design whose name is the translated file name made ASCII, with the stored
    // light per mm; the last argument is true only for the test strip.
    ExportRequest request{
        Design("", DesignKind::litho, {.name = asciiName(tr(colourCard ? "colour_card_file" : "wedge_file"))}), tr,
        std::nullopt, std::nullopt, scope().state().lightPerMm(), !colourCard};
    if (colourCard) {
        // The colour card also carries the stored filaments and the colourCard flag.
        request.filaments = scope().state().filaments();
        request.colourCard = true;
    }
    ExportOptions options;
    // Exports use the app's file dialogs and the stored file options (smaller files, format).
    options.handOver = &scope().fileDialogs();
    options.files = scope().state().fileOptions();
    // The language may change while the strip is made: the report speaks the one on screen when it is done.
    options.reportLanguage = [this] {
        return scope().tr();
    };
    // The callback runs once the export ends, whether it succeeded, failed or was cancelled.
    ExportPath(scope().files(), scope().jobs())
        .run(std::move(request), std::move(options), this, [this](const ExportOutcome& outcome) {
            // Both buttons come back whatever the outcome.
            printing_ = false;
            testStrip_->setEnabled(true);
            colourCard_->setEnabled(true);
            const Tr tr = scope().tr();
            // Success opens the done dialog and keeps it in done_; a failure shows a snack only
            // when a navigator exists; a cancel shows nothing.
            if (outcome.ok())
                done_ = openExportDone(this, outcome.result, *outcome.report, outcome.destination, tr);
            else if (outcome.end != ExportEnd::cancelled && navigator())
                navigator()->showSnack(qs(failureMessage(tr, outcome.messageKey(), outcome.error)));
            // Emitted on every ending, after the buttons are enabled again.
            Q_EMIT testStripFinished();
        });
}

} // namespace vt
