/*
 * Paints a VtButton and sizes it from its label. The look comes from the kind and live state: a
 * filled orange box or a cyan outline, changed when pressed, hovered or disabled, with the icon
 * glyph and label centred together as one group. The size hint is the label's width plus icon room
 * and padding, and the minimum size equals it. Return and Enter click the button through
 * clickOnEnter; other keys, Space included, go to QAbstractButton.
 */
#include "ui/widgets/button.h"

#include <QKeyEvent>
#include <QPainter>

#include <algorithm>

#include "ui/widgets/control_helpers.h"

namespace vt {

VtButton::VtButton(Kind kind, const QString& label, char16_t icon, bool stretch, QWidget* parent)
    : QAbstractButton(parent), kind_(kind), icon_(icon)
{
    // Tab focus only: a mouse click does not take the focus.
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::PointingHandCursor);
    setText(label);
    // A stretching button grows across its row; the height stays the hint's 46 either way.
    setSizePolicy(stretch ? QSizePolicy::Expanding : QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void VtButton::setLabel(const QString& label)
{
    setText(label);
    // A new label changes the size hint, so layouts are told to ask again.
    updateGeometry();
    update();
}

QSize VtButton::sizeHint() const
{
    const QFontMetrics metrics(VtTheme::font(TextStyle::buttonLabel));
    // A 20 px glyph plus an 8 px gap. Example: a 100 px label with an icon gives a hint of 100 +
    // 28 + 40 = 168 px wide.
    const int iconWidth = icon_ ? 20 + 8 : 0;
    return {metrics.horizontalAdvance(text()) + iconWidth + 2 * 20, 46};
}

QSize VtButton::minimumSizeHint() const { return sizeHint(); }

void VtButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5);
    constexpr double radius = 12;
    QColor content;
    if (kind_ == Kind::primary) {
        QColor fill = QColor::fromRgba(color::orange);
        // Disabled takes precedence over pressed, and pressed over hover.
        if (!isEnabled())
            fill.setAlphaF(0.3f);
        else if (isDown())
            fill = fill.darker(112);
        else if (underMouse())
            fill = fill.lighter(108);
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        painter.drawRoundedRect(box, radius, radius);
        content = QColor::fromRgba(color::background);
        if (!isEnabled())
            content.setAlphaF(0.6f);
    } else {
        content = isEnabled() ? QColor::fromRgba(color::cyan) : withAlpha(color::cyan, 0.38);
        painter.setBrush(isDown() ? withAlpha(color::cyan, 0.18) : underMouse() ? withAlpha(color::cyan, 0.08)
                                                                                 : QColor(Qt::transparent));
        painter.setPen(QPen(isEnabled() ? withAlpha(color::cyan, 0.85) : withAlpha(color::cyan, 0.3), 1.2));
        painter.drawRoundedRect(box, radius, radius);
    }
    const QFont font = VtTheme::font(TextStyle::buttonLabel);
    const QFontMetrics metrics(font);
    const int iconWidth = icon_ ? 20 + 8 : 0;
    const int natural = metrics.horizontalAdvance(text());
    // Keeps 12 px clear on each side. Example: a 200 px button with an icon and a 180 px label
    // leaves 200 - 24 - 28 = 148 px, so the label is elided to 148.
    const int textWidth = std::min(natural, width() - 24 - iconWidth);
    // Centres icon and text as one group; in the example above, x = (200 - 148 - 28) / 2 = 12.
    int x = (width() - textWidth - iconWidth) / 2;
    painter.setPen(content);
    if (icon_) {
        painter.setFont(VtTheme::iconFont(20));
        painter.drawText(QRect(x, 0, 20, height()), Qt::AlignCenter, VtTheme::iconText(icon_));
        x += iconWidth;
    }
    painter.setFont(font);
    // Elided only when the button really is too narrow for its label.
    painter.drawText(QRect(x, 0, textWidth + 2, height()), Qt::AlignVCenter | Qt::AlignLeft,
                     textWidth < natural ? metrics.elidedText(text(), Qt::ElideRight, textWidth) : text());
    // The ring sits just outside the box, with a radius one larger to stay parallel.
    if (hasFocus())
        paintFocusRing(painter, box.adjusted(-1, -1, 1, 1), radius + 1);
}

void VtButton::keyPressEvent(QKeyEvent* event)
{
    // Space is left to QAbstractButton, which clicks on its release.
    if (!clickOnEnter(this, event))
        QAbstractButton::keyPressEvent(event);
}

} // namespace vt
