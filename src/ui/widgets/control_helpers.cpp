/*
 * Shared key, focus-ring and text-height helpers used by the controls' key handlers, paint code
 * and heightForWidth.
 */
#include "ui/widgets/control_helpers.h"

#include <QKeyEvent>
#include <QPainter>

#include <algorithm>

#include "ui/theme/vt_theme.h"

namespace vt {

bool isActivationKey(const QKeyEvent* event)
{
    return event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space;
}

// Height of `text` wrapped at `width` in `font`.
int wrappedHeight(const QString& text, const QFont& font, int width)
{
    if (text.isEmpty())
        return 0;
    const QFontMetrics metrics(font);
    // A width below 1 is raised to 1 so the layout box is never empty, and the 100000-pixel height
    // leaves room for any number of wrapped lines.
    return metrics.boundingRect(QRect(0, 0, std::max(width, 1), 100000), Qt::TextWordWrap, text).height();
}

bool clickOnEnter(QAbstractButton* button, const QKeyEvent* event)
{
    // Space is not taken here; it is left to the button's own key handling, which already presses
    // it.
    if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter)
        return false;
    button->click();
    return true;
}

void paintFocusRing(QPainter& painter, const QRectF& rect, double radius)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QColor::fromRgba(color::lightCyan), 2));
    // Inset by one pixel so the 2-pixel pen, centred on the outline, stays inside rect.
    painter.drawRoundedRect(rect.adjusted(1, 1, -1, -1), radius, radius);
    painter.restore();
}

} // namespace vt
