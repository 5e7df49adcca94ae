/*
 * Shows a photo fitted into the widget at a given aspect, with a crop frame kept as [left, top,
 * right, bottom] fractions of the photo. Outside the frame the photo is dimmed, and the frame gets
 * a grid of thirds and orange corner handles. A mouse press picks a corner or the whole frame with
 * handleAt, and each move turns the pointer delta into fractions for dragRect. Arrow keys move the
 * frame, and Shift with an arrow resizes it from the bottom-right corner. Every change goes
 * through replaceRectangle, which repaints, reports the frame to accessibility and emits
 * rectangleChanged.
 */
#include "ui/widgets/crop_area.h"

#include <QAccessible>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

#include "ui/string_conversion.h"
#include "ui/theme/vt_theme.h"
#include "ui/widgets/accessibility.h"
#include "ui/widgets/control_helpers.h"

namespace vt {

namespace crop {

QRectF fitPhoto(QSizeF area, double aspect)
{
    // The negated test also catches NaN. For example, a tall photo (aspect 0.5) in a square area
    // first gets h = 2w, which is too tall, so h becomes the inner height and w half of it.
    if (!(aspect > 0) || !std::isfinite(aspect))
        aspect = 1;
    double w = area.width() - 2 * kMargin;
    double h = w / aspect;
    if (h > area.height() - 2 * kMargin) {
        h = area.height() - 2 * kMargin;
        w = aspect * h;
    }
    w = std::max(w, 0.0);
    h = std::max(h, 0.0);
    return {(area.width() - w) / 2, (area.height() - h) / 2, w, h};
}

QRectF frameOn(const QRectF& photoArea, const CropRect& rect)
{
    const double left = photoArea.left() + rect[0] * photoArea.width();
    const double top = photoArea.top() + rect[1] * photoArea.height();
    const double right = photoArea.left() + rect[2] * photoArea.width();
    const double bottom = photoArea.top() + rect[3] * photoArea.height();
    // Maps the fractions to widget coordinates: with the photo area at left 10 and width 200, a
    // left of 0.25 lands at x = 60.
    return QRectF(QPointF(left, top), QPointF(right, bottom));
}

Handle handleAt(const QRectF& frame, QPointF p)
{
    const QPointF corners[4] = {frame.topLeft(), frame.topRight(), frame.bottomRight(), frame.bottomLeft()};
    Handle best = none;
    double bestDistance = kGrabDistance;
    // The closest corner strictly within kGrabDistance wins, and on a tie the earlier corner wins.
    // The cast relies on the Handle values 0 to 3 following the same corner order as the array.
    for (int k = 0; k < 4; ++k) {
        const double d = std::hypot(p.x() - corners[k].x(), p.y() - corners[k].y());
        if (d < bestDistance) {
            best = static_cast<Handle>(k);
            bestDistance = d;
        }
    }
    if (best != none)
        return best;
    // Failing that, a point inside the frame widened by kMoveSlack on every side grabs the whole
    // frame.
    const bool inside = p.x() >= frame.left() - kMoveSlack && p.x() < frame.right() + kMoveSlack &&
                        p.y() >= frame.top() - kMoveSlack && p.y() < frame.bottom() + kMoveSlack;
    return inside ? move : none;
}

namespace {

// v + d kept within [lo, hi]; when the current value already lies outside
// those limits (a frame narrower than the drag's minimum), the limits are
// widened to it, so the edge can grow the frame but never jump or shrink it.
double clampEdge(double v, double d, double lo, double hi)
{
    // For example, moving a right edge at 0.5 whose lower limit is 0.55: d = -0.1 gives clamp(0.4,
    // 0.5, 1) = 0.5, so it stays put, while d = +0.1 gives 0.6.
    return std::clamp(v + d, std::min(lo, v), std::max(hi, v));
}

} // namespace

CropRect dragRect(const CropRect& rect, Handle handle, double dx, double dy)
{
    auto [l, t, r, b] = rect;
    // Each edge stays within [0, 1] and at least kMinSpan from the opposite edge. Each corner
    // handle moves one horizontal and one vertical edge.
    const auto moveLeft = [&] { l = clampEdge(l, dx, 0, r - kMinSpan); };
    const auto moveRight = [&] { r = clampEdge(r, dx, l + kMinSpan, 1); };
    const auto moveTop = [&] { t = clampEdge(t, dy, 0, b - kMinSpan); };
    const auto moveBottom = [&] { b = clampEdge(b, dy, t + kMinSpan, 1); };
    switch (handle) {
    case topLeft: moveLeft(); moveTop(); break;
    case topRight: moveRight(); moveTop(); break;
    case bottomRight: moveRight(); moveBottom(); break;
    case bottomLeft: moveLeft(); moveBottom(); break;
    case move: {
        const double w = r - l, h = b - t;
        // Moving keeps the size and stops at the borders. For example, l = 0.7, w = 0.4 and dx =
        // 0.1 give clamp(0.8, 0, 0.6) = 0.6 and r = 1.0. This expects w and h of at most 1.
        l = std::clamp(l + dx, 0.0, 1 - w);
        t = std::clamp(t + dy, 0.0, 1 - h);
        r = std::min(l + w, 1.0);
        b = std::min(t + h, 1.0);
        break;
    }
    case none: break;
    }
    return {l, t, r, b};
}

} // namespace crop

CropArea::CropArea(QWidget* parent) : QWidget(parent)
{
    installAccessibility();
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
}

void CropArea::setPhoto(const QImage& photo)
{
    photo_ = photo;
    // Dropping the cached pixmap makes the next paint rescale the new photo.
    scaled_ = QPixmap();
    update();
}

void CropArea::setAspect(double aspect)
{
    if (!(aspect > 0) || !std::isfinite(aspect))
        aspect = 1;
    if (aspect == aspect_)
        return;
    aspect_ = aspect;
    update();
}

void CropArea::setRectangle(const CropRect& rect)
{
    // Only this public path passes the rectangle through normCrop; drags and keys hand dragRect's
    // result to replaceRectangle directly.
    replaceRectangle(normCrop(rect));
}

void CropArea::replaceRectangle(const CropRect& rect)
{
    // An unchanged rectangle neither repaints nor emits, so a repeated value does not signal
    // again.
    if (rect == rect_)
        return;
    rect_ = rect;
    update();
    if (QAccessible::isActive()) {
        QAccessibleValueChangeEvent event(this, frameText());
        QAccessible::updateAccessibility(&event);
    }
    Q_EMIT rectangleChanged(rect_);
}

void CropArea::retranslate(const Tr& tr)
{
    // The translator is kept because frameText needs it each time the frame changes.
    tr_ = tr;
    setAccessibleName(qs(tr("crop_area_name")));
    setAccessibleDescription(qs(tr("crop_area_keys")));
}

QString CropArea::frameText() const
{
    // Each edge is given as a whole percentage, so a left of 0.254 is shown as 25 percent.
    const auto percent = [&](double v) { return formatNumber(v * 100, 0, tr_.language(), "%"); };
    const std::string left = percent(rect_[0]), top = percent(rect_[1]), right = percent(rect_[2]),
                      bottom = percent(rect_[3]);
    return qs(tr_("crop_area_value", {{"left", left}, {"top", top}, {"right", right}, {"bottom", bottom}}));
}

void CropArea::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor background = QColor::fromRgba(color::background);
    const QRectF photoArea = this->photoArea();

    if (!photo_.isNull() && !photoArea.isEmpty()) {
        // Scaled once per layout rather than on every frame of a drag.
        const double ratio = painter.paintEngine()->paintDevice()->devicePixelRatio();
        const QSize pixels(static_cast<int>(std::lround(photoArea.width() * ratio)),
                           static_cast<int>(std::lround(photoArea.height() * ratio)));
        // The photo is rescaled only when the area's device-pixel size changes: an area of 300×200
        // at ratio 2 needs 600×400 pixels. Ignoring the aspect ratio is acceptable here because
        // the photo area already has the photo's aspect.
        if (scaled_.isNull() || scaled_.size() != pixels) {
            scaled_ = QPixmap::fromImage(photo_.scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
            scaled_.setDevicePixelRatio(ratio);
        }
        painter.drawPixmap(photoArea, scaled_, QRectF(QPointF(0, 0), QSizeF(scaled_.size())));
    }

    const QRectF frame = cropFrame();
    QPainterPath outside;
    // With odd-even filling, only the band between the photo area and the frame is dimmed; the
    // inside of the frame stays clear.
    outside.setFillRule(Qt::OddEvenFill);
    outside.addRect(photoArea);
    outside.addRect(frame);
    QColor dim = background;
    dim.setAlpha(0xB0);
    painter.fillPath(outside, dim);

    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QColor::fromRgba(color::cyan), 2));
    painter.drawRect(frame);

    painter.setPen(QPen(withAlpha(color::cyan, 0.35), 1));
    for (int k = 1; k <= 2; ++k) {
        const double x = frame.left() + frame.width() * k / 3;
        const double y = frame.top() + frame.height() * k / 3;
        painter.drawLine(QPointF(x, frame.top()), QPointF(x, frame.bottom()));
        painter.drawLine(QPointF(frame.left(), y), QPointF(frame.right(), y));
    }

    painter.setPen(QPen(background, 2));
    painter.setBrush(QColor::fromRgba(color::orange));
    for (const QPointF corner : {frame.topLeft(), frame.topRight(), frame.bottomRight(), frame.bottomLeft()})
        painter.drawEllipse(corner, crop::kHandleRadius, crop::kHandleRadius);

    if (showsFocusRing()) {
        // The ring is grown beyond the handle radius so it surrounds the corner discs rather than
        // crossing them.
        const double grow = crop::kHandleRadius + 4;
        paintFocusRing(painter, frame.adjusted(-grow, -grow, grow, grow), grow);
    }
}

void CropArea::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    // The handle is chosen once at the press and kept for the whole drag, even if the pointer
    // leaves it.
    handle_ = crop::handleAt(cropFrame(), event->position());
    lastPointer_ = event->position();
    setKeyboardFocus(false);
    event->accept();
}

void CropArea::mouseMoveEvent(QMouseEvent* event)
{
    const QPointF at = event->position();
    // With mouse tracking on, moves without a grabbed handle or held button only update the hover
    // cursor.
    if (handle_ == crop::none || !(event->buttons() & Qt::LeftButton)) {
        updateCursor(at);
        return;
    }
    const QPointF d = at - lastPointer_;
    // The last position is stored before the empty-area check, so a later move does not add up the
    // skipped distance.
    lastPointer_ = at;
    const QRectF area = photoArea();
    if (area.width() <= 0 || area.height() <= 0)
        return;
    // The pixel delta becomes a fraction of the photo: 20 px to the right on a 400-px-wide photo
    // gives dx = 0.05.
    replaceRectangle(crop::dragRect(rect_, handle_, d.x() / area.width(), d.y() / area.height()));
    event->accept();
}

void CropArea::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        handle_ = crop::none;
        updateCursor(event->position());
    }
    event->accept();
}

void CropArea::updateCursor(QPointF at)
{
    switch (crop::handleAt(cropFrame(), at)) {
    case crop::topLeft:
    case crop::bottomRight: setCursor(Qt::SizeFDiagCursor); break;
    case crop::topRight:
    case crop::bottomLeft: setCursor(Qt::SizeBDiagCursor); break;
    case crop::move: setCursor(Qt::SizeAllCursor); break;
    case crop::none: unsetCursor(); break;
    }
}

void CropArea::keyPressEvent(QKeyEvent* event)
{
    // Any key press, including an unhandled one, marks the focus as coming from the keyboard.
    setKeyboardFocus(true);
    double dx = 0, dy = 0;
    switch (event->key()) {
    case Qt::Key_Left: dx = -crop::kKeyStep; break;
    case Qt::Key_Right: dx = crop::kKeyStep; break;
    case Qt::Key_Up: dy = -crop::kKeyStep; break;
    case Qt::Key_Down: dy = crop::kKeyStep; break;
    default: QWidget::keyPressEvent(event); return;
    }
    // With Shift, the arrows resize the frame through the bottom-right corner; without it, they
    // move the whole frame.
    const crop::Handle handle = event->modifiers() & Qt::ShiftModifier ? crop::bottomRight : crop::move;
    replaceRectangle(crop::dragRect(rect_, handle, dx, dy));
    event->accept();
}

namespace {

// The window or a popup took the focus for a while and gives it back: how
// the frame got it before still holds.
bool onlyForAWhile(Qt::FocusReason reason)
{
    return reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason;
}

} // namespace

void CropArea::focusInEvent(QFocusEvent* event)
{
    const Qt::FocusReason reason = event->reason();
    // Tab, Backtab and shortcut focus set the keyboard flag, and any other lasting reason, such as
    // a click, clears it. Window activation and popups leave it as it was.
    if (!onlyForAWhile(reason))
        setKeyboardFocus(reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason ||
                         reason == Qt::ShortcutFocusReason);
    update();
    QWidget::focusInEvent(event);
}

void CropArea::focusOutEvent(QFocusEvent* event)
{
    if (!onlyForAWhile(event->reason()))
        setKeyboardFocus(false);
    update();
    QWidget::focusOutEvent(event);
}

void CropArea::setKeyboardFocus(bool keyboard)
{
    // The widget repaints only when the flag actually changes.
    if (keyboard == keyboardFocus_)
        return;
    keyboardFocus_ = keyboard;
    update();
}

} // namespace vt
