#pragma once
// Small pieces every control shares: the keys that press a control, the
// focus ring it draws while it has the keyboard focus, and the height of a
// wrapped text (for heightForWidth).
#include <QAbstractButton>
#include <QRectF>
#include <QString>

class QFont;
class QKeyEvent;
class QPainter;

namespace vt {

// Enter, Return and Space: the keys that press a control.
bool isActivationKey(const QKeyEvent* event);

// Enter and Return press a button as Space does; false for any other key.
bool clickOnEnter(QAbstractButton* button, const QKeyEvent* event);

// Draws the keyboard focus ring around `rect` (rounded by `radius`).
void paintFocusRing(QPainter& painter, const QRectF& rect, double radius);

// Height of `text` wrapped at `width` in `font`.
int wrappedHeight(const QString& text, const QFont& font, int width);

} // namespace vt
