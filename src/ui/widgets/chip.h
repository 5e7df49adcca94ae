#pragma once
#include <QAbstractButton>
#include <QWidget>

#include "ui/theme/vt_theme.h"

class QKeyEvent;

namespace vt {

// One choice chip: a checkable button drawn as a rounded pill, no check mark.
class Chip : public QAbstractButton {
    Q_OBJECT
public:
    Chip(const QString& value, const QString& label, QWidget* parent = nullptr);
    QString value() const { return value_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void keyPressEvent(QKeyEvent* event) override;
    // Clicking reports the chip; the selector, not the chip, decides what is selected.
    void nextCheckState() override {}

private:
    QString value_;
};

} // namespace vt
