/*
 * Builds the settings' filament list once, with a fixed row for every possible filament, and
 * afterwards only refills those rows from the state in showState. Each row button works on a copy
 * of the state's filament vector and hands the result back through setFilaments, but only after
 * the checks the state would otherwise refuse; a refused change goes to tell, which shows the
 * warning line, and leaves the state alone. The edit dialog is made anew for each use. Its fields
 * live in members while it is open, readDialog checks them when Save is answered and again once
 * the dialog has finished, and the finishing handler clears those members and emits dialogClosed.
 */
#include "ui/screens/filament_list.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "ui/app_scope.h"
#include "ui/shell/dialogs.h"
#include "ui/string_conversion.h"
#include "ui/widgets/button.h"
#include "ui/widgets/control_helpers.h"
#include "ui/widgets/icon_button.h"
#include "ui/widgets/text_label.h"

namespace vt {
namespace {

// Answer codes given to VtDialog; kSave is also what Enter in the name or colour field answers.
constexpr int kCancel = 0;
constexpr int kSave = 1;
// Translation keys of the three light fields, in the order of lightPerMm's channels (red, green,
// blue), as showState also reads them.
constexpr const char* kChannelKeys[] = {"light_red", "light_green", "light_blue"};

// Rounds a fraction to whole percent, halves away from zero: 0.125 gives lround(12.5) = 13, and
// 0.004 gives 0. The spin boxes use this for both range and value, so a stored value with finer
// steps shows rounded and is written back rounded when the dialog saves.
int percent(double fraction)
{
    return static_cast<int>(std::lround(fraction * 100));
}

// The filament's three colour components go to QColor's integer constructor as red, green and
// blue.
QColor swatchColour(const Filament& f)
{
    return QColor(f.colour[0], f.colour[1], f.colour[2]);
}

} // namespace

// The swatch keeps its 26 by 26 size hint as a fixed size, so layouts never stretch it.
Swatch::Swatch(QWidget* parent) : QWidget(parent)
{
    setFixedSize(sizeHint());
}

void Swatch::setColour(const QColor& colour)
{
    // An unchanged colour is skipped, so refilling rows whose filament did not change repaints
    // nothing.
    if (colour == colour_)
        return;
    colour_ = colour;
    update();
}

void Swatch::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(withAlpha(color::lightCyan, 0.6), 1.5));
    painter.setBrush(colour_);
    // The rectangle sits 1 px inside the widget so that the 1.5 px edge pen is not clipped at the
    // borders.
    painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 6, 6);
}

FilamentList::FilamentList(AppScope& scope, QWidget* parent)
    : QWidget(parent), scope_(scope), tr_(scope.tr())
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    // Every row exists from the start, hidden or not. The button lambdas capture the row's
    // position, not a filament, so each button acts on whatever filament is shown at that position
    // when it is clicked.
    for (std::size_t i = 0; i < kMaxFilaments; ++i) {
        Row row{};
        row.widget = new QWidget(this);
        auto* line = new QHBoxLayout(row.widget);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(10);
        row.swatch = new Swatch(row.widget);
        line->addWidget(row.swatch);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(0);
        row.name = textLabel({}, TextStyle::body, Qt::AlignLeft, row.widget);
        row.light = textLabel({}, TextStyle::hint, Qt::AlignLeft, row.widget);
        texts->addWidget(row.name);
        texts->addWidget(row.light);
        line->addLayout(texts, 1);
        const int index = static_cast<int>(i);
        // Captures row and line by reference; it is only called within the same loop pass, while
        // both are alive.
        auto button = [&](char16_t icon, auto action) {
            auto* b = new IconButton(icon, row.widget);
            connect(b, &QAbstractButton::clicked, this, action);
            line->addWidget(b);
            return b;
        };
        row.up = button(icon::arrowUp, [this, index] { moveBy(index, -1); });
        row.down = button(icon::arrowDown, [this, index] { moveBy(index, 1); });
        row.edit = button(icon::edit, [this, index] { edit(index); });
        row.remove = button(icon::bin, [this, index] { remove(index); });
        column->addWidget(row.widget);
        rows_.push_back(row);
    }
    // The label is set in showState, like every other text here, so that a language change reaches
    // it.
    add_ = new SecondaryButton({}, icon::add, false, this);
    add_->setObjectName(QStringLiteral("addFilament"));
    connect(add_, &QAbstractButton::clicked, this, [this] { edit(-1); });
    column->addWidget(add_, 0, Qt::AlignLeft);
    // The warning line stays hidden until tell gets a non-empty reason.
    problem_ = textLabel({}, TextStyle::body, Qt::AlignLeft, this);
    problem_->setObjectName(QStringLiteral("filamentProblem"));
    setTextColor(problem_, QColor::fromRgba(color::warning));
    problem_->hide();
    column->addWidget(problem_);
}

void FilamentList::showState(const Tr& tr)
{
    tr_ = tr;
    const std::vector<Filament>& list = scope_.state().filaments();
    // With three filaments only rows 0 to 2 show; row 0's up button and row 2's down button are
    // disabled, since a move past either end would be refused anyway.
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        const Row& row = rows_[i];
        row.widget->setVisible(i < list.size());
        if (i >= list.size())
            continue;
        const Filament& f = list[i];
        const std::string name = f.name;
        row.swatch->setColour(swatchColour(f));
        row.swatch->setAccessibleName(qs(colourName(f.colour)));
        row.name->setText(qs(name));
        row.light->setText(qs(tr("filament_light", {{"r", std::to_string(percent(f.lightPerMm[0]))},
                                                    {"g", std::to_string(percent(f.lightPerMm[1]))},
                                                    {"b", std::to_string(percent(f.lightPerMm[2]))}})));
        row.up->setToolTipText(qs(tr("filament_up", {{"name", name}})));
        row.down->setToolTipText(qs(tr("filament_down", {{"name", name}})));
        row.edit->setToolTipText(qs(tr("filament_edit", {{"name", name}})));
        row.remove->setToolTipText(qs(tr("filament_remove", {{"name", name}})));
        row.up->setEnabled(i > 0);
        row.down->setEnabled(i + 1 < list.size());
        // A lone filament cannot go: the list is never empty.
        row.remove->setEnabled(list.size() > 1);
    }
    const QString add = qs(tr("filament_add"));
    add_->setLabel(add);
    add_->setAccessibleName(add);
}

// An empty text hides the line; any other text shows it and is also given to screen readers as its
// name.
void FilamentList::tell(const QString& problem)
{
    problem_->setText(problem);
    problem_->setAccessibleName(problem);
    problem_->setVisible(!problem.isEmpty());
}

void FilamentList::moveBy(int index, int step)
{
    // Works on a copy. For example, index 0 with step -1 gives to = -1 and returns; index 2 with
    // step +1 in a list of three gives max(2, 3) = 3 >= 3 and returns.
    std::vector<Filament> list = scope_.state().filaments();
    const int to = index + step;
    if (index < 0 || to < 0 || static_cast<std::size_t>(std::max(index, to)) >= list.size())
        return;
    std::swap(list[static_cast<std::size_t>(index)], list[static_cast<std::size_t>(to)]);
    tell({});
    scope_.state().setFilaments(std::move(list));
    // The focus follows the filament that moved, onto the button that can
    // move it on (or the other one at an end of the list).
    const Row& row = rows_[static_cast<std::size_t>(to)];
    // Moving index 1 up in a list of three lands on row 0, whose up button is disabled, so the
    // focus goes to row 0's down button instead.
    IconButton* same = step < 0 ? row.up : row.down;
    (same->isEnabled() ? same : (step < 0 ? row.down : row.up))->setFocus(Qt::TabFocusReason);
}

void FilamentList::remove(int index)
{
    // An out-of-range index or a lone filament is ignored without a message; the row's button is
    // disabled in that case anyway.
    std::vector<Filament> list = scope_.state().filaments();
    if (index < 0 || static_cast<std::size_t>(index) >= list.size() || list.size() <= 1)
        return;
    list.erase(list.begin() + index);
    // The removal is tried on the copy first. If no relief filament would remain, the state keeps
    // its list and the reason is shown instead.
    if (reliefFilament(list) < 0) {
        tell(qs(tr_("filament_last_white")));
        return;
    }
    tell({});
    scope_.state().setFilaments(std::move(list));
    // The focus stays in the list: on the row that took this one's place, or
    // on the new last one.
    const std::size_t left = scope_.state().filaments().size();
    // The state had at least two filaments, so left is at least 1. Removing index 2 of three
    // focuses row 1; removing index 0 focuses row 0, which now holds the former second filament.
    const Row& row = rows_[std::min(static_cast<std::size_t>(index), left - 1)];
    row.edit->setFocus(Qt::TabFocusReason);
}

// Checks run in this order: empty name, name taken, unreadable colour, no relief filament. The
// first failure returns its message; an empty result means out is complete. Index -1 compares the
// name against every filament, while an edit may keep its own name. A spin box at 35 gives 0.35.
// The dialog's fields must still exist when this runs.
QString FilamentList::readDialog(int index, Filament& out) const
{
    const std::vector<Filament>& list = scope_.state().filaments();
    out.name = u8(nameField_->text().trimmed());
    if (out.name.empty())
        return qs(tr_("filament_name_empty"));
    for (std::size_t i = 0; i < list.size(); ++i)
        if (static_cast<int>(i) != index && list[i].name == out.name)
            return qs(tr_("filament_name_taken"));
    const auto colour = colourFromName(u8(colourField_->text().trimmed()));
    if (!colour)
        return qs(tr_("filament_colour_bad"));
    out.colour = *colour;
    for (std::size_t c = 0; c < 3; ++c)
        out.lightPerMm[c] = lightFields_[c]->value() / 100.0;
    // The edit is tried on a copy of the whole list, so that turning the only white filament into
    // another colour is refused as well.
    std::vector<Filament> changed = list;
    if (index >= 0)
        changed[static_cast<std::size_t>(index)] = out;
    else
        changed.push_back(out);
    if (reliefFilament(changed) < 0)
        return qs(tr_("filament_last_white"));
    return {};
}

void FilamentList::edit(int index)
{
    const std::vector<Filament>& list = scope_.state().filaments();
    // Only one dialog at a time; a stale index past the list opens nothing.
    if (dialog_ || index >= static_cast<int>(list.size()))
        return;
    if (index < 0 && list.size() >= kMaxFilaments) {
        tell(qs(tr_("filament_full", {{"n", std::to_string(kMaxFilaments)}})));
        return;
    }
    tell({});
    Filament shown;
    if (index >= 0) {
        shown = list[static_cast<std::size_t>(index)];
    } else {
        // A new filament starts as a white one under a name not yet taken.
        shown = defaultFilaments().front();
        // With two filaments the first name tried uses 3; if that name is taken, 4 is tried, and
        // so on. The list is finite, so some number is always free.
        for (std::size_t n = list.size() + 1;; ++n) {
            shown.name = tr_("filament_default_name", {{"n", std::to_string(n)}});
            if (std::none_of(list.begin(), list.end(), [&](const Filament& f) { return f.name == shown.name; }))
                break;
        }
    }
    const QString title = index >= 0 ? qs(tr_("filament_edit", {{"name", list[static_cast<std::size_t>(index)].name}}))
                                     : qs(tr_("filament_new"));
    auto* dialog = new VtDialog(window(), title, QString(),
                                {{qs(tr_("cancel")), kCancel, false}, {qs(tr_("save")), kSave, true}});
    dialog->setObjectName(QStringLiteral("filamentDialog"));
    // The dialog's body text, empty at first, is coloured as a warning.
    setTextColor(dialog->bodyLabel(), QColor::fromRgba(color::warning));

    auto* form = new QWidget(dialog);
    auto* grid = new QGridLayout(form);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(8);
    // `field` is named by the label; `shown` (the field or a row holding it) goes in the grid.
    auto labelled = [&](int line, const QString& text, QWidget* field, QWidget* shown) {
        QLabel* label = textLabel(text, TextStyle::body, Qt::AlignLeft, form);
        label->setBuddy(field);
        field->setAccessibleName(text);
        grid->addWidget(label, line, 0);
        grid->addWidget(shown, line, 1);
    };
    nameField_ = new QLineEdit(qs(shown.name), form);
    nameField_->setObjectName(QStringLiteral("filamentName"));
    labelled(0, qs(tr_("filament_name")), nameField_, nameField_);
    auto* colourRow = new QWidget(form);
    auto* colourLine = new QHBoxLayout(colourRow);
    colourLine->setContentsMargins(0, 0, 0, 0);
    colourField_ = new QLineEdit(qs(colourName(shown.colour)), colourRow);
    colourField_->setObjectName(QStringLiteral("filamentColour"));
    // Seven characters is exactly the length of "#RRGGBB".
    colourField_->setMaxLength(7);
    auto* preview = new Swatch(colourRow);
    preview->setColour(swatchColour(shown));
    colourLine->addWidget(colourField_, 1);
    colourLine->addWidget(preview);
    labelled(1, qs(tr_("filament_swatch")), colourField_, colourRow);
    // The preview changes only for a readable colour; while the text is half typed, it keeps the
    // last good colour.
    connect(colourField_, &QLineEdit::textChanged, preview, [preview](const QString& text) {
        if (const auto c = colourFromName(u8(text.trimmed())))
            preview->setColour(QColor((*c)[0], (*c)[1], (*c)[2]));
    });
    for (std::size_t c = 0; c < 3; ++c) {
        auto* field = new QSpinBox(form);
        field->setObjectName(QStringLiteral("filamentLight%1").arg(c));
        // The range is kMinFilamentLight to kMaxFilamentLight, shown in whole percent.
        field->setRange(percent(kMinFilamentLight), percent(kMaxFilamentLight));
        field->setSuffix(QStringLiteral(" %"));
        field->setValue(percent(shown.lightPerMm[c]));
        // Matching the line edits' height keeps the grid's rows even.
        field->setMinimumHeight(nameField_->sizeHint().height());
        lightFields_[c] = field;
        labelled(static_cast<int>(c) + 2, qs(tr_(kChannelKeys[c])), field, field);
    }
    dialog->addContent(form);
    // Enter in a field saves, as in the name prompt.
    for (QLineEdit* field : {nameField_, colourField_})
        connect(field, &QLineEdit::returnPressed, dialog, [dialog] { dialog->answer(kSave); });

    // For Save, this returns readDialog's reason on a scratch filament; for any other answer, it
    // returns no reason.
    dialog->setCheck([this, index](int answer) {
        if (answer != kSave)
            return QString();
        Filament f;
        return readDialog(index, f);
    });
    // The fields are read again because the filament built in the check is thrown away. This
    // second read runs against the state's current list; if the edited index no longer exists
    // there, the filament is appended.
    connect(dialog, &QDialog::finished, this, [this, dialog, index](int) {
        if (dialog->chosen() == kSave) {
            Filament f;
            if (readDialog(index, f).isEmpty()) {
                std::vector<Filament> changed = scope_.state().filaments();
                if (index >= 0 && static_cast<std::size_t>(index) < changed.size())
                    changed[static_cast<std::size_t>(index)] = f;
                else
                    changed.push_back(f);
                scope_.state().setFilaments(std::move(changed));
            }
        }
        // The dialog deletes itself later; the list is free for the next one now.
        dialog_ = nullptr;
        // The fields belong to the dialog and go with it; nulling them makes the accessors report
        // that no dialog is open.
        nameField_ = nullptr;
        colourField_ = nullptr;
        lightFields_ = {};
        Q_EMIT dialogClosed();
    });
    // dialog_ is a QPointer, so it also turns null if the dialog is destroyed by other means.
    dialog_ = dialog;
    dialog->open();
    // The name is focused with its text selected, so typing replaces it at once.
    nameField_->setFocus();
    nameField_->selectAll();
}

} // namespace vt
