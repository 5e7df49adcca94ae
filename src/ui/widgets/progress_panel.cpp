/*
 * Shows a label above a row holding a 1000-step bar and a Cancel button, kept hidden until a
 * single-shot timer fires kProgressShowDelay ms after start. start resets the fraction, the cancel
 * latch and the button, hides the panel and restarts the timer. finish stops the timer and hides
 * the panel, so a job that ends before the delay never shows it. Every state change ends in
 * showTexts, which rewrites all visible and accessible texts from tr_.
 */
#include "ui/widgets/progress_panel.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "ui/string_conversion.h"
#include "ui/widgets/button.h"
#include "ui/widgets/text_label.h"

namespace vt {
namespace {

// Example: fraction 0.4237 sets the bar to lround(423.7) = 424.
constexpr int kSteps = 1000; // the bar's resolution
constexpr char16_t kStopIcon = 0xe5cd; // "close"; kept here until the theme's table takes it

} // namespace

ProgressPanel::ProgressPanel(const Tr& tr, QWidget* parent)
    : QWidget(parent)
    , tr_(tr)
    , label_(textLabel({}, TextStyle::body))
    , bar_(new QProgressBar)
    , cancelButton_(new SecondaryButton({}, kStopIcon))
    , delay_(new QTimer(this))
{
    bar_->setRange(0, kSteps);
    bar_->setTextVisible(false);
    bar_->setFixedHeight(8);
    bar_->setStyleSheet(QStringLiteral("QProgressBar { background: %1; border: none; border-radius: 4px; }"
                                       "QProgressBar::chunk { background: %2; border-radius: 4px; }")
                            .arg(QColor(color::panel).name(), QColor(color::cyan).name()));
    auto* row = new QHBoxLayout;
    row->addWidget(bar_, 1);
    row->addWidget(cancelButton_);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(label_);
    layout->addLayout(row);
    delay_->setSingleShot(true);
    delay_->setInterval(kProgressShowDelay);
    // Focus is given only after show(), once the button is visible.
    connect(delay_, &QTimer::timeout, this, [this] {
        show();
        if (takeFocus_)
            cancelButton_->setFocus(Qt::OtherFocusReason);
    });
    connect(cancelButton_, &QAbstractButton::clicked, this, &ProgressPanel::cancel);
    hide();
    showTexts();
}

void ProgressPanel::start(bool takeFocus)
{
    takeFocus_ = takeFocus;
    fraction_ = 0;
    cancelling_ = false;
    cancelButton_->setEnabled(true);
    bar_->setValue(0);
    showTexts();
    // Hides again, so a panel left showing by an earlier job waits out the delay afresh.
    hide();
    delay_->start();
}

void ProgressPanel::setFraction(double fraction)
{
    // NaN or infinity counts as 0, and anything else is clamped to 0 … 1.
    fraction_ = std::clamp(std::isfinite(fraction) ? fraction : 0.0, 0.0, 1.0);
    bar_->setValue(static_cast<int>(std::lround(fraction_ * kSteps)));
    showTexts();
}

void ProgressPanel::finish()
{
    delay_->stop();
    hide();
}

void ProgressPanel::setTexts(const Tr& tr)
{
    tr_ = tr;
    showTexts();
}

bool ProgressPanel::event(QEvent* event)
{
    // Accepting the override makes Escape arrive in keyPressEvent instead of firing a window
    // shortcut.
    if (event->type() == QEvent::ShortcutOverride && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        event->accept();
        return true;
    }
    return QWidget::event(event);
}

void ProgressPanel::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        cancel();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void ProgressPanel::cancel()
{
    // A click followed by Escape emits only once; only start clears the latch.
    if (cancelling_)
        return;
    cancelling_ = true;
    cancelButton_->setEnabled(false);
    showTexts();
    Q_EMIT cancelRequested();
}

void ProgressPanel::showTexts()
{
    // Floor keeps the sentence below 100 % until the job is done: 0.999 reads 99 % while the bar
    // shows 999.
    const std::string percent = formatNumber(std::floor(fraction_ * 100), 0, tr_.language(), "%");
    label_->setText(qs(cancelling_ ? tr_("export_cancelling") : tr_("export_progress", {{"p", percent}})));
    bar_->setAccessibleName(qs(tr_("export_progress_name")));
    // Set after the label, so the bar describes the current sentence.
    bar_->setAccessibleDescription(label_->text());
    cancelButton_->setLabel(qs(tr_("cancel")));
}

} // namespace vt
