/*
 * Declares VtButton, a QAbstractButton that paints itself in one of two kinds, and two subclasses
 * that only fix the kind, so callers choose the look by type. Kind and icon are set once at
 * construction; only the label can change later.
 */
#pragma once
#include <QAbstractButton>
#include <QWidget>


#include "ui/theme/vt_theme.h"

class QKeyEvent;

namespace vt {

// A filled orange button (PrimaryButton) or an outlined cyan one
// (SecondaryButton): icon and label. A press is reported by clicked().
class VtButton : public QAbstractButton {
    Q_OBJECT
public:
    enum class Kind { primary, secondary };
    VtButton(Kind kind, const QString& label, char16_t icon, bool stretch = false, QWidget* parent = nullptr);
    void setLabel(const QString& label);
    Kind kind() const { return kind_; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    Kind kind_;
    // A glyph code in the theme's icon font; zero draws no icon and takes no width.
    char16_t icon_;
};

class PrimaryButton : public VtButton {
    Q_OBJECT
public:
    PrimaryButton(const QString& label, char16_t icon, bool stretch = false, QWidget* parent = nullptr)
        : VtButton(Kind::primary, label, icon, stretch, parent)
    {
    }
};

class SecondaryButton : public VtButton {
    Q_OBJECT
public:
    SecondaryButton(const QString& label, char16_t icon, bool stretch = false, QWidget* parent = nullptr)
        : VtButton(Kind::secondary, label, icon, stretch, parent)
    {
    }
};

} // namespace vt
