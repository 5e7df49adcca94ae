#pragma once
// The settings' colour filaments: one row per filament (its swatch, its name
// and the light 1 mm of it lets through per channel) with buttons to move it
// up or down, edit it and remove it, and a button to add one. Every change
// goes to the state at once. The rows are kept, not rebuilt, so the focus
// stays on the button that was used (or follows the filament it moved).
// What the state would refuse is not asked of it: removing the last white
// filament, a ninth one, an empty or repeated name, or a colour that is not
// "#RRGGBB" are answered with a line saying why.
#include <QPointer>
#include <QWidget>

#include <vector>

#include "core/photo/filament.h"
#include "l10n/strings.h"

class QLabel;
class QLineEdit;
class QSpinBox;

namespace vt {

class AppScope;
class IconButton;
class SecondaryButton;
class VtDialog;

// A filament's swatch: a small square of its colour, edged so that a dark one
// shows on the dark ground.
class Swatch : public QWidget {
    Q_OBJECT
public:
    explicit Swatch(QWidget* parent = nullptr);
    void setColour(const QColor& colour);
    QColor colour() const { return colour_; }
    QSize sizeHint() const override { return {26, 26}; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QColor colour_;
};

class FilamentList : public QWidget {
    Q_OBJECT
public:
    struct Row {
        QWidget* widget;
        Swatch* swatch;
        QLabel* name;
        QLabel* light;
        IconButton* up;
        IconButton* down;
        IconButton* edit;
        IconButton* remove;
    };

    explicit FilamentList(AppScope& scope, QWidget* parent = nullptr);
    // Shows the state's filaments in tr's language.
    void showState(const Tr& tr);

    // One row per possible filament; those past the list are hidden.
    const std::vector<Row>& rows() const { return rows_; }
    SecondaryButton* addButton() const { return add_; }
    // The line explaining the latest refused change (hidden when there is none).
    QLabel* problem() const { return problem_; }
    // The open edit dialog, or nullptr; its fields, for tests and screen readers.
    VtDialog* dialog() const { return dialog_; }
    QLineEdit* nameField() const { return nameField_; }
    QLineEdit* colourField() const { return colourField_; }
    QSpinBox* lightField(int channel) const { return lightFields_[static_cast<std::size_t>(channel)]; }

    // What the buttons do.
    void moveBy(int index, int step);
    void remove(int index);
    // Opens the dialog for filament `index`, or for a new one with -1.
    void edit(int index);

Q_SIGNALS:
    // The edit dialog has closed, whichever way.
    void dialogClosed();

private:
    // The filament the dialog's fields describe, or the reason they describe none.
    QString readDialog(int index, Filament& out) const;
    void tell(const QString& problem);
    AppScope& scope_;
    Tr tr_;
    std::vector<Row> rows_;
    SecondaryButton* add_;
    QLabel* problem_;
    QPointer<VtDialog> dialog_;
    QLineEdit* nameField_ = nullptr;
    QLineEdit* colourField_ = nullptr;
    std::array<QSpinBox*, 3> lightFields_{};
};

} // namespace vt
