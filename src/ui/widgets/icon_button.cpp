/*
 * A 40 by 40 round button that paints one icon-font glyph over a disc whose fill follows the
 * pressed, hover and over-picture states, and that can also be clicked from the keyboard with
 * Enter.
 */
#include "ui/widgets/icon_button.h"

#include <QKeyEvent>
#include <QPainter>

#include "ui/widgets/accessibility.h"
#include "ui/widgets/control_helpers.h"

namespace vt {

IconButton::IconButton(char16_t icon, QWidget* parent) : QAbstractButton(parent), icon_(icon)
{
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::PointingHandCursor);
    // The fixed size matches sizeHint, so layouts cannot stretch the disc.
    setFixedSize(40, 40);
}

void IconButton::setToolTipText(const QString& text)
{
    setToolTip(text);
    setAccessibleName(text);
}

void IconButton::setOnPicture(bool onPicture)
{
    onPicture_ = onPicture;
    update();
}

void IconButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF disc = QRectF(rect()).adjusted(2, 2, -2, -2);
    QColor fill = Qt::transparent;
    if (onPicture_)
        fill = withAlpha(color::background, 0.55);
    // Pressed wins over hover, and either replaces the dark disc drawn over pictures.
    if (isDown())
        fill = withAlpha(color::cyan, 0.28);
    else if (underMouse())
        fill = withAlpha(color::cyan, onPicture_ ? 0.3 : 0.14);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawEllipse(disc);
    painter.setFont(VtTheme::iconFont(24));
    painter.setPen(isEnabled() ? QColor::fromRgba(color::cyan) : withAlpha(color::cyan, 0.35));
    painter.drawText(rect(), Qt::AlignCenter, VtTheme::iconText(icon_));
    // The ring sits one unit outside the disc, with its radius grown to match.
    if (hasFocus())
        paintFocusRing(painter, disc.adjusted(-1, -1, 1, 1), disc.width() / 2 + 1);
}

void IconButton::keyPressEvent(QKeyEvent* event)
{
    // Keys that clickOnEnter does not take, such as Space, get QAbstractButton's usual handling.
    if (!clickOnEnter(this, event))
        QAbstractButton::keyPressEvent(event);
}

} // namespace vt
