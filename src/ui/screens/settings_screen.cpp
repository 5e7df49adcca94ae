#include "ui/screens/settings_screen.h"

#include <QLabel>
#include <QVBoxLayout>

#include "ui/app_scope.h"
#include "ui/shell/scaffold.h"
#include "ui/widgets/chip_selector.h"
#include "ui/widgets/content_width.h"
#include "ui/widgets/section_title.h"
#include "ui/widgets/text_label.h"
#include "ui/widgets/toggle_row.h"

#ifndef VITRELLE_VERSION
#define VITRELLE_VERSION "0.0.0"
#endif

namespace vt {
namespace {

constexpr int kSettingsWidth = 820;
// Kinds whose tips the settings show; the others' appear after an export.
constexpr std::string_view kTipKinds[] = {"litho", "lamp", "figure"};
constexpr FileFormat kFileFormats[] = {FileFormat::stl, FileFormat::threeMf};

} // namespace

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
    return format == FileFormat::threeMf ? QStringLiteral("3MF") : QStringLiteral("STL");
}

SettingsScreen::SettingsScreen(AppScope& scope, QWidget* parent) : Screen(scope, parent)
{
    auto* column = new QWidget;
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 4, 0, 28);
    layout->setSpacing(8);
    auto section = [&] {
        auto* title = new SectionTitle({}, 16, column);
        sections_.push_back(title);
        layout->addWidget(title);
    };
    auto paragraph = [&] {
        QLabel* label = textLabel({}, TextStyle::body, Qt::AlignLeft, column);
        layout->addWidget(label);
        return label;
    };

    section();
    ChipSelector::Options options;
    for (const std::string_view code : appLanguages)
        options.emplace_back(qs(code), languageLabel(code));
    languages_ = new ChipSelector(options, {}, column);
    connect(languages_, &ChipSelector::chosen, this,
            [this](const QString& code) { this->scope().state().setLanguage(u8(code)); });
    languages_->setObjectName(QStringLiteral("languages"));
    layout->addWidget(languages_);

    section();
    smallerFiles_ = new ToggleRow({}, {}, false, column);
    smallerFiles_->setObjectName(QStringLiteral("smallerFiles"));
    connect(smallerFiles_, &QAbstractButton::clicked, this,
            [this](bool on) { this->scope().state().setSmallerFiles(on); });
    layout->addWidget(smallerFiles_);
    formatTitle_ = paragraph();
    ChipSelector::Options formats;
    for (const FileFormat format : kFileFormats)
        formats.emplace_back(QString::fromLatin1(fileFormatName(format)), fileFormatLabel(format));
    formats_ = new ChipSelector(formats, {}, column);
    formats_->setObjectName(QStringLiteral("fileFormats"));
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
    section();
    for (std::size_t i = 0; i < std::size(kTipKinds); ++i)
        tips_.push_back(paragraph());
    section();
    privacy_ = paragraph();
    layout->addSpacing(18);
    about_ = textLabel({}, TextStyle::hint, Qt::AlignHCenter, column);
    about_->setObjectName(QStringLiteral("about"));
    layout->addWidget(about_);
    layout->addStretch(1);

    scaffold()->setBody(scrollingColumn(column, kSettingsWidth));
    showState();
}

void SettingsScreen::showState()
{
    const Tr tr = scope().tr();
    scaffold()->setTitle(qs(tr("settings")));
    const AppState& state = scope().state();
    languages_->setCurrent(qs(state.language()));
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
    for (Chip* chip : formats_->chips())
        chip->setAccessibleDescription(formatTitle);
    formats_->setCurrent(QString::fromLatin1(fileFormatName(state.fileFormat())));
    formatHint_->setText(qs(tr("file_format_hint")));

    printers_->setText(qs(tr("printers_text")));
    for (std::size_t i = 0; i < tips_.size(); ++i) {
        const std::string kind(kTipKinds[i]);
        tips_[i]->setText(qs(tr("kind_" + kind) + ": " + tr("tips_" + kind)));
    }
    privacy_->setText(qs(tr("privacy_text")));
    about_->setText(QStringLiteral("Vitrelle ") + QStringLiteral(VITRELLE_VERSION));
}

} // namespace vt
