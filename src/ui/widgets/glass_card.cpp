/*
 * Paints a rounded translucent card and turns presses and keys into tapped and longPressed. A left
 * press sets pressed_, starts a ripple from the press point and a single-shot timer. If the timer
 * fires while still pressed, it emits longPressed and clears pressed_, so the release that follows
 * emits nothing; a release inside the card while still pressed emits tapped. pressed_ is shared by
 * the timer, the mouse handlers and painting, which keeps the ripple at full strength while the
 * press is held.
 */
#include "ui/widgets/glass_card.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <cmath>

#include "ui/widgets/control_helpers.h"

namespace vt {

GlassCard::GlassCard(QWidget* parent) : QWidget(parent)
{
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    // Started at each press and stopped on release or when the pointer leaves, so only an unbroken
    // hold reaches the timeout.
    longPress_ = new QTimer(this);
    longPress_->setSingleShot(true);
    longPress_->setInterval(kLongPressMs);
    connect(longPress_, &QTimer::timeout, this, [this] {
        // A release or a move off the card may already have ended the press.
        if (!pressed_)
            return;
        pressed_ = false; // the release that follows is not a tap
        Q_EMIT longPressed();
    });
    ripple_ = new QVariantAnimation(this);
    ripple_->setStartValue(0.0);
    ripple_->setEndValue(1.0);
    ripple_->setDuration(420);
    ripple_->setEasingCurve(QEasingCurve::OutCubic);
    // Each animation step repaints, so the ripple grows smoothly as the value runs from 0 to 1
    // over 420 ms.
    connect(ripple_, &QVariantAnimation::valueChanged, this, [this] { update(); });
}

QVBoxLayout* GlassCard::contentLayout()
{
    // Made on first request, so a card that only paints never gets a layout.
    if (!content_) {
        content_ = new QVBoxLayout(this);
        content_->setSpacing(8);
        setPadding(padding_);
    }
    return content_;
}

void GlassCard::setPadding(int padding)
{
    padding_ = padding;
    // The outer margin is added at top and bottom so the content stays inside cardRect, which
    // leaves that margin free.
    if (content_)
        content_->setContentsMargins(padding, padding + kOuterMargin, padding, padding + kOuterMargin);
    update();
}

void GlassCard::setInteractive(bool interactive)
{
    interactive_ = interactive;
    // A card that is not interactive also leaves the Tab order and shows the plain arrow cursor.
    setFocusPolicy(interactive ? Qt::TabFocus : Qt::NoFocus);
    setCursor(interactive ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

// One unit in from the sides keeps the border inside the widget; kOuterMargin above and below
// leaves room for the shadow.
QRectF GlassCard::cardRect() const { return QRectF(rect()).adjusted(1, kOuterMargin, -1, -kOuterMargin); }

void GlassCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF card = cardRect();
    constexpr double radius = 16;
    // A soft shadow: a few widening, fading outlines below the card.
    painter.setPen(Qt::NoPen);
    for (int i = 1; i <= 3; ++i) {
        // Alphas 17, 12 and 7 for i = 1, 2, 3: each outline lies lower, wider and fainter.
        painter.setBrush(QColor(0, 0, 0, 22 - 5 * i));
        painter.drawRoundedRect(card.translated(0, 1.5 * i).adjusted(-i * 0.5, 0, i * 0.5, i * 0.5), radius + i,
                                radius + i);
    }
    painter.setBrush(withAlpha(color::panel, 0.72));
    painter.setPen(QPen(withAlpha(color::cyan, underMouse() && interactive_ ? 0.32 : 0.16), 1));
    painter.drawRoundedRect(card.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
    // Painting while pressed_ also keeps the circle visible after the animation ends with the
    // button still held.
    if (ripple_->state() == QAbstractAnimation::Running || pressed_) {
        const double t = ripple_->currentValue().toDouble();
        QPainterPath clip;
        clip.addRoundedRect(card, radius, radius);
        painter.save();
        painter.setClipPath(clip);
        // No two points of the card are farther apart than its diagonal, so at t = 1 the circle
        // covers the card wherever the press started.
        const double reach = std::hypot(card.width(), card.height());
        // While held the fill stays at full strength; after release it fades as t runs to 1.
        painter.setBrush(withAlpha(color::cyan, 0.16 * (pressed_ ? 1.0 : 1.0 - t)));
        painter.drawEllipse(rippleAt_, reach * t, reach * t);
        painter.restore();
    }
    if (hasFocus())
        paintFocusRing(painter, card.adjusted(-1, -1, 1, 1), radius + 1);
}

void GlassCard::startRipple(QPointF at)
{
    rippleAt_ = at;
    // Stopping first makes an animation already running restart from 0.
    ripple_->stop();
    ripple_->start();
}

void GlassCard::mousePressEvent(QMouseEvent* event)
{
    // Presses with other buttons, or on a card that is not interactive, get QWidget's usual
    // handling.
    if (!interactive_ || event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    pressed_ = true;
    startRipple(event->position());
    longPress_->start();
    update();
}

void GlassCard::mouseMoveEvent(QMouseEvent* event)
{
    // Leaving the card while pressed cancels the press.
    if (pressed_ && !rect().contains(event->position().toPoint())) {
        pressed_ = false;
        longPress_->stop();
        update();
    }
    QWidget::mouseMoveEvent(event);
}

void GlassCard::mouseReleaseEvent(QMouseEvent* event)
{
    // A release after a long press or after leaving the card finds pressed_ false and emits
    // nothing.
    if (event->button() != Qt::LeftButton || !pressed_) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    pressed_ = false;
    longPress_->stop();
    update();
    // pressed_ can still be true with the pointer outside when no move was reported, so the
    // position is checked again.
    if (rect().contains(event->position().toPoint()))
        Q_EMIT tapped();
}

void GlassCard::keyPressEvent(QKeyEvent* event)
{
    // Auto-repeats are skipped so holding Enter or Space gives one tap; the ripple starts from the
    // centre since there is no pointer position.
    if (interactive_ && isActivationKey(event) && !event->isAutoRepeat()) {
        startRipple(QPointF(width() / 2.0, height() / 2.0));
        Q_EMIT tapped();
        return;
    }
    // The menu key and Shift+F10 stand in for a long press from the keyboard.
    if (interactive_ && (event->key() == Qt::Key_Menu || (event->key() == Qt::Key_F10 &&
                                                          event->modifiers() & Qt::ShiftModifier))) {
        Q_EMIT longPressed();
        return;
    }
    QWidget::keyPressEvent(event);
}

void GlassCard::contextMenuEvent(QContextMenuEvent* event)
{
    // The mouse's right button does what a long press does.
    if (interactive_)
        Q_EMIT longPressed();
    // Accepted even when the card is not interactive, so the request does not pass on to the
    // parent.
    event->accept();
}

} // namespace vt
