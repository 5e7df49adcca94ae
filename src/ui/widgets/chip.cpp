/*
 * Paints a Chip as a rounded pill whose colours follow its checked state and sizes it from its
 * label. The chip holds its selection in QAbstractButton's checked state, but its empty
 * nextCheckState means a click does not change it: the selector sets it. Return and Enter click
 * through clickOnEnter.
 */
#include "ui/widgets/chip.h"

#include <QKeyEvent>
#include <QPainter>

#include "ui/widgets/control_helpers.h"

namespace vt {

Chip::Chip(const QString& value, const QString& label, QWidget* parent) : QAbstractButton(parent), value_(value)
{
    // Checkable, so setChecked keeps the selection and the accessibility layer can report it as
    // checked.
    setCheckable(true);
    setText(label);
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::PointingHandCursor);
}

QSize Chip::sizeHint() const
{
    const QFontMetrics metrics(VtTheme::font(TextStyle::chipLabel));
    // 14 px padding on either side of the label; the height is fixed at 34.
    return {metrics.horizontalAdvance(text()) + 2 * 14, 34};
}

void Chip::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF pill = QRectF(rect()).adjusted(1, 1, -1, -1);
    // A radius of half the height gives fully round ends.
    const double radius = pill.height() / 2;
    const bool selected = isChecked();
    QColor fill = selected ? QColor::fromRgba(color::cyan) : withAlpha(color::panel, 0.8);
    // Only unselected chips lighten on hover or press; the selected one keeps its solid cyan.
    if (!selected && (underMouse() || isDown()))
        fill = fill.lighter(125);
    painter.setBrush(fill);
    painter.setPen(QPen(selected ? QColor::fromRgba(color::lightCyan) : withAlpha(color::cyan, 0.35), 1.2));
    painter.drawRoundedRect(pill, radius, radius);
    painter.setFont(VtTheme::font(TextStyle::chipLabel));
    painter.setPen(selected ? QColor::fromRgba(color::background) : QColor::fromRgba(color::text));
    painter.drawText(rect(), Qt::AlignCenter, text());
    if (hasFocus()) {
        if (selected) {
            // The selected chip's border is already light cyan: its ring is
            // drawn inside, in the background colour, to stay visible.
            painter.setBrush(Qt::NoBrush);
            painter.setPen(QPen(QColor::fromRgba(color::background), 2));
            painter.drawRoundedRect(pill.adjusted(3, 3, -3, -3), radius - 3, radius - 3);
        } else {
            paintFocusRing(painter, pill.adjusted(-1, -1, 1, 1), radius + 1);
        }
    }
}

void Chip::keyPressEvent(QKeyEvent* event)
{
    // Space falls to QAbstractButton's own handling.
    if (!clickOnEnter(this, event))
        QAbstractButton::keyPressEvent(event);
}

} // namespace vt
