/*
 * Builds modal choice dialogs and a one-line text prompt. The VtDialog constructor lays out a
 * heading, an optional body and a right-aligned row of buttons, and each button records its answer
 * through answer() and then accepts. openDialog and openTextDialog create the dialog on the
 * owner's window, connect finished to the caller's callback, set the starting focus and open it
 * without blocking. The dialog deletes itself on close, so callers learn the outcome only through
 * the callback; a close without a button yields the dismissed value, or no text for the prompt.
 */
#include "ui/widgets/dialogs.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>

#include <algorithm>

#include "ui/theme/vt_theme.h"
#include "ui/widgets/common.h"

namespace vt {
namespace {
// The answers of the text prompt's two buttons; the prompt reports its text only for kConfirm.
constexpr int kCancel = 0;
constexpr int kConfirm = 1;
} // namespace

VtDialog::VtDialog(QWidget* parent, const QString& title, const QString& body, const std::vector<DialogChoice>& choices)
    : QDialog(parent)
{
    setWindowTitle(title);
    setAccessibleName(title);
    // The dialog frees itself once closed, so the pointer the open functions return refers to a
    // dialog that goes away after it finishes.
    setAttribute(Qt::WA_DeleteOnClose);
    setMinimumWidth(380);
    setMaximumWidth(600);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(26, 22, 26, 20);
    column->setSpacing(14);
    auto* heading = textLabel(title, TextStyle::sectionTitle, Qt::AlignLeft, this);
    QFont headingFont = VtTheme::font(TextStyle::sectionTitle, 19);
    heading->setFont(headingFont);
    QPalette p = heading->palette();
    p.setColor(QPalette::WindowText, QColor::fromRgba(color::text));
    heading->setPalette(p);
    heading->setObjectName(QStringLiteral("dialogTitle"));
    column->addWidget(heading);
    body_ = textLabel(body, TextStyle::body, Qt::AlignLeft, this);
    body_->setObjectName(QStringLiteral("dialogBody"));
    // An empty body hides its label, so the column leaves no empty gap between the heading and the
    // buttons.
    body_->setVisible(!body.isEmpty());
    column->addWidget(body_);
    auto* row = new QHBoxLayout;
    row->setSpacing(10);
    // The stretch pushes the buttons to the right edge of the row.
    row->addStretch(1);
    for (const DialogChoice& choice : choices) {
        // The answer is copied into each lambda, so every button reports its own value.
        const int answerValue = choice.answer;
        VtButton* button = nullptr;
        if (choice.primary)
            button = new PrimaryButton(choice.label, 0, [this, answerValue] { answer(answerValue); }, false, this);
        else
            button = new SecondaryButton(choice.label, 0, [this, answerValue] { answer(answerValue); }, false, this);
        // The name "choice<answer>" is how openDialog later finds the button to focus; two choices
        // with the same answer share a name and findChild returns only one of them.
        button->setObjectName(QStringLiteral("choice%1").arg(answerValue));
        row->addWidget(button);
    }
    column->addSpacing(4);
    column->addLayout(row);
}

void VtDialog::answer(int answer)
{
    // Recorded before accept(), so the finished handlers that run during accept can read it.
    chosen_ = answer;
    accept();
}

void VtDialog::addField(const QString& text)
{
    field_ = new QLineEdit(text, this);
    field_->setObjectName(QStringLiteral("dialogField"));
    field_->setFont(VtTheme::font(TextStyle::body));
    field_->setAccessibleName(windowTitle());
    field_->selectAll();
    auto* column = static_cast<QVBoxLayout*>(layout());
    // Index 2 puts the field after the heading and the (possibly hidden) body, before the button
    // row.
    column->insertWidget(2, field_);
    // Focus given to the dialog itself is passed on to the field.
    setFocusProxy(field_);
}

VtDialog* openDialog(QWidget* owner, const QString& title, const QString& body, const std::vector<DialogChoice>& choices,
                     int dismissed, std::function<void(int)> done)
{
    // The dialog hangs on the owner's top-level window; without an owner it has no parent.
    auto* dialog = new VtDialog(owner ? owner->window() : nullptr, title, body, choices);
    // With an owner, the connection is tied to it, so the callback is dropped if the owner is
    // destroyed first; without one, it lives as long as the dialog.
    QObject* context = owner ? static_cast<QObject*>(owner) : dialog;
    QObject::connect(dialog, &QDialog::finished, context, [dialog, dismissed, done = std::move(done)](int) {
        // A close without pressing a button leaves chosen() empty, and the callback then gets
        // `dismissed`.
        if (done)
            done(dialog->chosen().value_or(dismissed));
    });
    // The focus starts on the choice that answers as closing would, else on
    // the first, so that a stray Enter never confirms a deletion.
    if (!choices.empty()) {
        const auto calm = std::find_if(choices.begin(), choices.end(),
                                       [dismissed](const DialogChoice& c) { return c.answer == dismissed; });
        // Example: choices Cancel (0) and Delete (1) with dismissed 0 focus Cancel; if no choice
        // answers 0, the first button gets the focus.
        const int focused = calm != choices.end() ? calm->answer : choices.front().answer;
        if (auto* button = dialog->findChild<VtButton*>(QStringLiteral("choice%1").arg(focused)))
            button->setFocus();
    }
    // open() shows the dialog window-modal and returns at once; the answer arrives later through
    // finished.
    dialog->open();
    return dialog;
}

VtDialog* openTextDialog(QWidget* owner, const QString& title, const QString& text, const QString& cancelLabel,
                         const QString& confirmLabel, std::function<void(std::optional<QString>)> done)
{
    auto* dialog = new VtDialog(owner ? owner->window() : nullptr, title, {},
                                {{cancelLabel, kCancel, false}, {confirmLabel, kConfirm, true}});
    dialog->addField(text);
    // Enter in the field confirms, just as the confirm button does.
    QObject::connect(dialog->field(), &QLineEdit::returnPressed, dialog, [dialog] { dialog->answer(kConfirm); });
    QObject* context = owner ? static_cast<QObject*>(owner) : dialog;
    QObject::connect(dialog, &QDialog::finished, context, [dialog, done = std::move(done)](int) {
        if (!done)
            return;
        // Comparing the optional with kConfirm is false when nothing was chosen, so closing the
        // window reports nullopt.
        if (dialog->chosen() == kConfirm)
            done(dialog->field()->text());
        else
            done(std::nullopt);
    });
    dialog->open();
    // Set after open(), so the field, with its text all selected, takes typing at once.
    dialog->field()->setFocus();
    return dialog;
}

} // namespace vt
