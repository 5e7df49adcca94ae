#pragma once
// A long job's progress, to stop it: the share done as a bar and as a
// sentence ("Creating the file: 42 %"), and a "Cancel" button. It appears
// only once the job has run half a second, so a quick export never flashes
// it. Cancel (a click, Enter or Space on the button, or Escape anywhere in
// the panel) is reported once by cancelRequested(); the panel then says it
// is cancelling until finish().
#include <QWidget>

#include "l10n/strings.h"

class QLabel;
class QKeyEvent;
class QProgressBar;
class QTimer;

namespace vt {

class SecondaryButton;

inline constexpr int kProgressShowDelay = 500; // ms before the panel appears

class ProgressPanel : public QWidget {
    Q_OBJECT
public:
    explicit ProgressPanel(const Tr& tr, QWidget* parent = nullptr);

    // A job began: the panel stays hidden for kProgressShowDelay ms, then
    // shows; with `takeFocus` its Cancel button then takes the focus, so
    // that the keyboard (and a screen reader) finds it at once.
    void start(bool takeFocus = false);
    // The job's fraction done, 0 … 1.
    void setFraction(double fraction);
    // The job ended, however: hidden at once, the delay forgotten.
    void finish();
    // Texts in the language of `tr`.
    void setTexts(const Tr& tr);

    bool cancelling() const { return cancelling_; }

Q_SIGNALS:
    void cancelRequested();

protected:
    // Escape is the panel's own while the focus is in it, before a window's
    // shortcut (going back) may take it.
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void cancel();
    void showTexts();

    Tr tr_;
    double fraction_ = 0;
    bool cancelling_ = false;
    bool takeFocus_ = false;
    QLabel* label_;
    QProgressBar* bar_;
    SecondaryButton* cancelButton_;
    QTimer* delay_;
};

} // namespace vt
