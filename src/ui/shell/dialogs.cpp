/*
 * VtDialog lays out a title heading, one label per paragraph, an optional text field or extra
 * content, and a right-aligned row of buttons that each carry an answer value. A button press goes
 * through answer, which runs the optional check_: a problem is shown in the first paragraph and
 * the dialog stays open, else the answer is kept in chosen_ and the dialog is accepted. The open
 * functions make the dialog a child of the owner's window, connect its finished signal to the
 * caller's callback (with the owner as context when there is one) and open it window-modal without
 * blocking. Dialogs delete themselves on close.
 */
#include "ui/shell/dialogs.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>

#include <algorithm>

#include "ui/theme/vt_theme.h"
#include "ui/widgets/button.h"
#include "ui/widgets/text_label.h"

namespace vt {
namespace {
// The answers of openTextDialog's two buttons.
constexpr int kCancel = 0;
constexpr int kConfirm = 1;
} // namespace

VtDialog::VtDialog(QWidget* parent, const QString& title, const QString& body, const std::vector<DialogChoice>& choices)
    : VtDialog(parent, title, std::vector<DialogText>{{body}}, choices)
{
}

VtDialog::VtDialog(QWidget* parent, const QString& title, const std::vector<DialogText>& paragraphs,
                   const std::vector<DialogChoice>& choices)
    : QDialog(parent)
{
    setWindowTitle(title);
    setAccessibleName(title);
    setAttribute(Qt::WA_DeleteOnClose);
    setMinimumWidth(380);
    setMaximumWidth(600);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(26, 22, 26, 20);
    column->setSpacing(14);
    auto* heading = textLabel(title, TextStyle::sectionTitle, Qt::AlignLeft, this);
    QFont headingFont = VtTheme::font(TextStyle::sectionTitle, 19);
    heading->setFont(headingFont);
    setTextColor(heading, QColor::fromRgba(color::text));
    heading->setObjectName(QStringLiteral("dialogTitle"));
    column->addWidget(heading);
    // The paragraphs keep their own spacing, not the column's.
    auto* text = new QVBoxLayout;
    text->setSpacing(0);
    // An empty list still yields one hidden label, so paragraphs_.front() exists for answer to
    // show a problem in and the field's insert index holds.
    const std::vector<DialogText> shown = paragraphs.empty() ? std::vector<DialogText>{{}} : paragraphs;
    for (const DialogText& paragraph : shown) {
        QLabel* label = textLabel(paragraph.text, paragraph.style, Qt::AlignLeft, this);
        if (paragraph.bold) {
            QFont font = label->font();
            font.setWeight(QFont::DemiBold);
            label->setFont(font);
        }
        // The first label is "dialogBody", later ones "dialogText1", "dialogText2" and so on.
        label->setObjectName(paragraphs_.empty() ? QStringLiteral("dialogBody")
                                                 : QStringLiteral("dialogText%1").arg(paragraphs_.size()));
        // An empty paragraph stays hidden until answer puts a problem in it.
        label->setVisible(!paragraph.text.isEmpty());
        // The first paragraph's spaceAbove is ignored.
        if (!paragraphs_.empty())
            text->addSpacing(paragraph.spaceAbove);
        text->addWidget(label);
        paragraphs_.push_back(label);
    }
    column->addLayout(text);
    auto* row = new QHBoxLayout;
    row->setSpacing(10);
    row->addStretch(1);
    for (const DialogChoice& choice : choices) {
        const int answerValue = choice.answer;
        VtButton* button = nullptr;
        if (choice.primary)
            button = new PrimaryButton(choice.label, 0, false, this);
        else
            button = new SecondaryButton(choice.label, 0, false, this);
        // The name "choice" plus the answer is how openWithChoices finds the button to focus.
        connect(button, &QAbstractButton::clicked, this, [this, answerValue] { answer(answerValue); });
        button->setObjectName(QStringLiteral("choice%1").arg(answerValue));
        row->addWidget(button);
    }
    column->addSpacing(4);
    column->addLayout(row);
}

void VtDialog::answer(int answer)
{
    if (check_) {
        // A non-empty problem keeps the dialog open with the problem in the first paragraph.
        if (const QString problem = check_(answer); !problem.isEmpty()) {
            QLabel* label = paragraphs_.front();
            label->setText(problem);
            label->setAccessibleName(problem);
            label->setVisible(true);
            return;
        }
    }
    // Set only here; a dialog closed any other way leaves chosen_ empty.
    chosen_ = answer;
    accept();
}

void VtDialog::addContent(QWidget* content)
{
    // The layout holds the heading, the paragraphs, any field or content, then the spacing and the
    // button row; with nothing added, count() is 4 and content goes in at index 2.
    auto* column = static_cast<QVBoxLayout*>(layout());
    // Before the spacing above the buttons and their row.
    column->insertWidget(column->count() - 2, content);
}

void VtDialog::addField(const QString& text)
{
    field_ = new QLineEdit(text, this);
    field_->setObjectName(QStringLiteral("dialogField"));
    field_->setFont(VtTheme::font(TextStyle::body));
    field_->setAccessibleName(windowTitle());
    field_->selectAll();
    auto* column = static_cast<QVBoxLayout*>(layout());
    // Index 2 puts the field right after the heading and the paragraphs.
    column->insertWidget(2, field_);
    setFocusProxy(field_);
}

namespace {

// Answers through `done`, focuses the calm choice and opens the dialog.
VtDialog* openWithChoices(VtDialog* dialog, QWidget* owner, const std::vector<DialogChoice>& choices, int dismissed,
                          std::function<void(int)> done)
{
    // With the owner as context, deleting the owner before the dialog finishes drops the
    // connection, and done is not called.
    QObject* context = owner ? static_cast<QObject*>(owner) : dialog;
    QObject::connect(dialog, &QDialog::finished, context, [dialog, dismissed, done = std::move(done)](int) {
        if (done)
            done(dialog->chosen().value_or(dismissed));
    });
    // The focus starts on the choice that answers as closing would, else on
    // the first, so that a stray Enter never confirms a deletion.
    if (!choices.empty()) {
        const auto calm = std::find_if(choices.begin(), choices.end(),
                                       [dismissed](const DialogChoice& c) { return c.answer == dismissed; });
        // With Cancel (0) and Delete (1) and dismissed 0, Cancel gets the focus; if no choice
        // answers dismissed, the first choice does.
        const int focused = calm != choices.end() ? calm->answer : choices.front().answer;
        if (auto* button = dialog->findChild<VtButton*>(QStringLiteral("choice%1").arg(focused)))
            button->setFocus();
    }
    // open() shows the dialog window-modal and returns at once; the answer arrives through
    // finished.
    dialog->open();
    return dialog;
}

} // namespace

VtDialog* openDialog(QWidget* owner, const QString& title, const QString& body, const std::vector<DialogChoice>& choices,
                     int dismissed, std::function<void(int)> done)
{
    // The dialog's parent is the owner's top-level window; a null owner gives a dialog with no
    // parent.
    return openWithChoices(new VtDialog(owner ? owner->window() : nullptr, title, body, choices), owner, choices,
                           dismissed, std::move(done));
}

VtDialog* openReportDialog(QWidget* owner, const QString& title, const std::vector<DialogText>& paragraphs,
                           const std::vector<DialogChoice>& choices, int dismissed, std::function<void(int)> done)
{
    return openWithChoices(new VtDialog(owner ? owner->window() : nullptr, title, paragraphs, choices), owner, choices,
                           dismissed, std::move(done));
}

VtDialog* openTextDialog(QWidget* owner, const QString& title, const QString& text, const QString& cancelLabel,
                         const QString& confirmLabel, std::function<void(std::optional<QString>)> done)
{
    auto* dialog = new VtDialog(owner ? owner->window() : nullptr, title, QString(),
                                {{cancelLabel, kCancel, false}, {confirmLabel, kConfirm, true}});
    dialog->addField(text);
    // Enter in the field answers confirm, through check_ like the button.
    QObject::connect(dialog->field(), &QLineEdit::returnPressed, dialog, [dialog] { dialog->answer(kConfirm); });
    QObject* context = owner ? static_cast<QObject*>(owner) : dialog;
    QObject::connect(dialog, &QDialog::finished, context, [dialog, done = std::move(done)](int) {
        if (!done)
            return;
        // An empty chosen_ does not equal kConfirm, so closing without a button gives nullopt.
        if (dialog->chosen() == kConfirm)
            done(dialog->field()->text());
        else
            done(std::nullopt);
    });
    dialog->open();
    // Focus goes to the field, whose text starts selected.
    dialog->field()->setFocus();
    return dialog;
}

} // namespace vt
