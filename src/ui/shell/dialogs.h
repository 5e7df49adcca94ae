#pragma once
// Modal dialogs that answer through a callback. open() is used, never exec():
// no nested event loop runs while a dialog is up, so a second click or a test
// cannot re-enter the code that opened it.
#include <QDialog>

#include <functional>
#include <optional>
#include <vector>

#include "ui/theme/vt_theme.h"

class QLabel;
class QLineEdit;

namespace vt {

struct DialogChoice {
    QString label;
    int answer = 0;
    bool primary = false; // the filled orange button
};

// One paragraph of a dialog's text. Each is a label of its own, so that a
// screen reader reads the paragraphs as separate lines, in their order.
struct DialogText {
    QString text;
    TextStyle style = TextStyle::body;
    int spaceAbove = 0; // between it and the paragraph before it
    bool bold = false;
};

class VtDialog : public QDialog {
    Q_OBJECT
public:
    VtDialog(QWidget* parent, const QString& title, const QString& body, const std::vector<DialogChoice>& choices);
    VtDialog(QWidget* parent, const QString& title, const std::vector<DialogText>& paragraphs,
             const std::vector<DialogChoice>& choices);

    // The text field of a text dialog, or nullptr.
    QLineEdit* field() const { return field_; }
    // The first paragraph (hidden when the dialog has no text).
    QLabel* bodyLabel() const { return paragraphs_.front(); }
    // Every paragraph, in reading order.
    const std::vector<QLabel*>& paragraphs() const { return paragraphs_; }
    // Closes the dialog with `answer` (as its buttons do).
    void answer(int answer);
    // The answer it closed with; none when it was closed any other way.
    std::optional<int> chosen() const { return chosen_; }
    void addField(const QString& text);
    // Puts `content` (a form of its own) between the text and the buttons.
    void addContent(QWidget* content);
    // Asked before the dialog closes with an answer: a text keeps it open and
    // is shown as its first paragraph, an empty one lets it close.
    void setCheck(std::function<QString(int answer)> check) { check_ = std::move(check); }

private:
    std::vector<QLabel*> paragraphs_;
    QLineEdit* field_ = nullptr;
    std::optional<int> chosen_;
    std::function<QString(int)> check_;
};

// Shows a window-modal dialog over `owner`'s window and returns at once.
// `done` runs once with the chosen answer, or with `dismissed` when the dialog
// is closed any other way (Escape, the window's close button) — but not at all
// when `owner` is gone by then. The choice whose answer is `dismissed` has the
// focus, or the first when none is.
VtDialog* openDialog(QWidget* owner, const QString& title, const QString& body, const std::vector<DialogChoice>& choices,
                     int dismissed, std::function<void(int)> done);

// The same with its text in paragraphs (a report of several lines).
VtDialog* openReportDialog(QWidget* owner, const QString& title, const std::vector<DialogText>& paragraphs,
                           const std::vector<DialogChoice>& choices, int dismissed, std::function<void(int)> done);

// A dialog with one text field, focused and filled with `text`. `done` gets
// the field's text when the confirming button or Enter closes it, and none
// for cancel or any other way of closing.
VtDialog* openTextDialog(QWidget* owner, const QString& title, const QString& text, const QString& cancelLabel,
                         const QString& confirmLabel, std::function<void(std::optional<QString>)> done);

} // namespace vt
