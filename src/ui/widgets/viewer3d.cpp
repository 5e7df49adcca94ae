#include "ui/widgets/viewer3d.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QStyleHints>
#include <QTouchEvent>
#include <QTimer>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "l10n/strings.h"
#include "ui/string_conversion.h"
#include "ui/theme/vt_theme.h"
#include "ui/widgets/accessibility.h"
#include "ui/widgets/control_helpers.h"

namespace vt {
namespace {

constexpr int kSpinnerIntervalMs = 16;
constexpr int kSpinnerSteps = 90; // one turn of the spinner's arc: about 1.4 s

} // namespace

Viewer3D::Viewer3D(QWidget* parent) : QWidget(parent), spinner_(new QTimer(this))
{
    installAccessibility();

    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_AcceptTouchEvents);
    spinner_->setInterval(kSpinnerIntervalMs);
    connect(spinner_, &QTimer::timeout, this, [this] {
        spinnerStep_ = (spinnerStep_ + 1) % kSpinnerSteps;
        update(spinnerRect());
    });
}

Viewer3D::~Viewer3D() = default;

void Viewer3D::setData(std::shared_ptr<const PreviewData> data)
{
    if (data == data_)
        return;
    data_ = std::move(data);
    frameChanged();
}

void Viewer3D::setLit(bool lit)
{
    if (lit == view_.lit)
        return;
    view_.lit = lit;
    frameChanged();
}

void Viewer3D::setColor(Argb color)
{
    color |= 0xFF000000u;
    if (color == view_.color)
        return;
    view_.color = color;
    frameChanged();
}

void Viewer3D::setBusy(bool busy)
{
    if (busy == busy_)
        return;
    busy_ = busy;
    updateSpinnerTimer();
    update(spinnerRect());
}

void Viewer3D::setInitialOrientation(double yaw, double pitch)
{
    start_.yaw = yaw;
    start_.pitch = std::clamp(pitch, -kPitchLimit, kPitchLimit);
    if (!turnedByUser_ && (view_.yaw != start_.yaw || view_.pitch != start_.pitch)) {
        view_.yaw = start_.yaw;
        view_.pitch = start_.pitch;
        frameChanged();
    }
}

void Viewer3D::retranslate(const Tr& tr)
{
    setAccessibleName(qs(tr("viewer_name")));
    setAccessibleDescription(qs(tr("viewer_keys")));
}

void Viewer3D::reset()
{
    turnedByUser_ = false;
    if (view_.yaw == start_.yaw && view_.pitch == start_.pitch && view_.zoom == 1)
        return;
    view_.yaw = start_.yaw;
    view_.pitch = start_.pitch;
    view_.zoom = 1;
    frameChanged();
}

void Viewer3D::setReducedWhileDragging(bool reduced)
{
    reducedWhileDragging_ = reduced;
    update();
}

void Viewer3D::turnBy(double dx, double dy)
{
    const double pitch = std::clamp(view_.pitch + kTurnPerPixel * dy, -kPitchLimit, kPitchLimit);
    if (dx == 0 && pitch == view_.pitch)
        return;
    view_.yaw += kTurnPerPixel * dx;
    view_.pitch = pitch;
    turnedByUser_ = true;
    frameChanged();
}

void Viewer3D::setZoom(double zoom)
{
    zoom = std::clamp(zoom, kMinZoom, kMaxZoom);
    if (zoom == view_.zoom || !std::isfinite(zoom))
        return;
    view_.zoom = zoom;
    turnedByUser_ = true;
    frameChanged();
}

void Viewer3D::frameChanged()
{
    frameStale_ = true;
    update();
}

void Viewer3D::beginDrag()
{
    dragging_ = true;
}

void Viewer3D::setHeldElsewhere(bool held)
{
    if (held == heldElsewhere_)
        return;
    heldElsewhere_ = held;
    if (!held)
        update(); // a frame drawn at a reduced ratio meanwhile is drawn again in full
}

void Viewer3D::endDrag()
{
    if (!dragging_)
        return;
    dragging_ = false;
    // A frame drawn at a reduced ratio during the drag is drawn again in full.
    update();
}

// ---------------------------------------------------------------- painting

QRect Viewer3D::spinnerRect() const
{
    return {width() - kSpinnerMargin - kSpinnerSize, kSpinnerMargin, kSpinnerSize, kSpinnerSize};
}

void Viewer3D::updateSpinnerTimer()
{
    if (busy_ && isVisible())
        spinner_->start();
    else
        spinner_->stop();
}

void Viewer3D::renderFrameIfNeeded(double ratio)
{
    const int w = static_cast<int>(std::lround(width() * ratio));
    const int h = static_cast<int>(std::lround(height() * ratio));
    if (!frameStale_ && ratio == frameRatio_ && frame_.width() == w && frame_.height() == h)
        return;

    std::optional<TriangleBatch> batch;
    if (data_)
        batch = renderer_.render(previewOf(*data_), renderSettings(view_, w, h));
    const RgbaImage& image = painter_.paint(w, h, view_.lit, batch);
    if (image.width > 0 && image.height > 0) {
        // The painter's pixels are shown as they are, without a copy; they
        // stay untouched until the next frame is rendered.
        frame_ = QImage(reinterpret_cast<const uchar*>(image.pixels.data()), image.width, image.height,
                        image.width * 4, QImage::Format_RGB32);
        frame_.setDevicePixelRatio(ratio);
    } else {
        frame_ = QImage();
    }
    frameStale_ = false;
    frameRatio_ = ratio;
    ++renderedFrames_;
}

void Viewer3D::setCornerRadius(double radius)
{
    radius = std::max(radius, 0.0);
    if (radius == cornerRadius_)
        return;
    cornerRadius_ = radius;
    update();
}

Viewer3D::BackdropKey Viewer3D::backdropKey() const
{
    const QWidget* top = window();
    return {mapTo(top, QPoint()), size(), top->size(), cornerRadius_};
}

void Viewer3D::refreshBackdrops()
{
    backdropQueued_ = false;
    const double r = std::min({cornerRadius_, width() / 2.0, height() / 2.0});
    if (r <= 0 || !parentWidget())
        return;
    const BackdropKey key = backdropKey();
    if (key == backdropKey_ && !backdrops_[0].isNull())
        return;
    backdropKey_ = key;
    // Made at twice the pixels at least, so that it stays smooth at 2x.
    const double ratio = std::max(2.0, devicePixelRatioF());
    std::vector<QWidget*> chain;
    for (QWidget* w = parentWidget(); w; w = w->isWindow() ? nullptr : w->parentWidget())
        chain.push_back(w);
    const std::array<QRect, 4> corners = cornerSquares(r);
    for (std::size_t i = 0; i < corners.size(); ++i) {
        const QRect& area = corners[i];
        QImage& piece = backdrops_[i];
        piece = QImage((QSizeF(area.size()) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
        piece.setDevicePixelRatio(ratio);
        piece.fill(QColor::fromRgba(color::background));
        // Each ancestor's own painting, from the window down, without their
        // other children: what shows round the corner.
        for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
            QWidget* w = *it;
            w->render(&piece, QPoint(), QRegion(QRect(mapTo(w, area.topLeft()), area.size())),
                      w->isWindow() ? QWidget::DrawWindowBackground : QWidget::RenderFlags());
        }
    }
    update();
}

std::array<QRect, 4> Viewer3D::cornerSquares(double radius) const
{
    const int k = static_cast<int>(std::ceil(radius));
    return {QRect(0, 0, k, k), QRect(width() - k, 0, k, k), QRect(0, height() - k, k, k),
            QRect(width() - k, height() - k, k, k)};
}

void Viewer3D::drawFrame(QPainter& painter)
{
    const QRectF area(rect());
    const double r = std::min({cornerRadius_, area.width() / 2, area.height() / 2});
    const bool ready = r > 0 && parentWidget() && backdropKey() == backdropKey_ && !backdrops_[0].isNull();
    if (r > 0 && parentWidget() && !ready && !backdropQueued_) {
        // The parents are painted for the corners outside any paint, and
        // only when the view moved or changed size.
        backdropQueued_ = true;
        QMetaObject::invokeMethod(this, &Viewer3D::refreshBackdrops, Qt::QueuedConnection);
    }
    if (!ready || frame_.width() <= 0 || frame_.height() <= 0) {
        painter.drawImage(area, frame_);
        return;
    }
    // The frame is blitted everywhere but in the four corner squares. There,
    // what the parents paint is drawn first, and the frame's piece over it,
    // cut along the rounded outline and smoothed: the view stays opaque, so
    // a repaint never makes the parents paint.
    const std::array<QRect, 4> corners = cornerSquares(r);
    QRegion body(rect());
    for (const QRect& corner : corners)
        body -= corner;
    painter.save();
    painter.setClipRegion(body);
    painter.drawImage(area, frame_);
    painter.restore();

    QPainterPath outline;
    outline.addRoundedRect(area, r, r);
    const double sx = frame_.width() / area.width(), sy = frame_.height() / area.height();
    for (std::size_t i = 0; i < corners.size(); ++i) {
        const QRect& corner = corners[i];
        const QRect source = QRectF(corner.x() * sx, corner.y() * sy, corner.width() * sx, corner.height() * sy)
                                 .toAlignedRect()
                                 .intersected(frame_.rect());
        QImage piece = frame_.copy(source).convertToFormat(QImage::Format_ARGB32_Premultiplied);
        piece.setDevicePixelRatio(1); // scaled to the corner's units below
        QPainter cut(&piece);
        cut.setRenderHint(QPainter::Antialiasing);
        cut.setCompositionMode(QPainter::CompositionMode_DestinationOut);
        cut.scale(piece.width() / double(corner.width()), piece.height() / double(corner.height()));
        cut.translate(-corner.topLeft());
        // The square less the outline: what lies past the rounded corner.
        QPainterPath past;
        past.setFillRule(Qt::OddEvenFill);
        past.addRect(QRectF(corner));
        past.addPath(outline);
        cut.fillPath(past, Qt::black);
        cut.end();
        painter.drawImage(QRectF(corner), backdrops_[i]);
        painter.drawImage(QRectF(corner), piece);
    }
}

void Viewer3D::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // The ratio of what is painted on: the screen's, or that of an image
    // the widget is rendered into.
    const double full = painter.paintEngine()->paintDevice()->devicePixelRatio();
    renderFrameIfNeeded((dragging_ || heldElsewhere_) && reducedWhileDragging_ ? std::min(full, 1.0) : full);

    if (!frame_.isNull())
        drawFrame(painter);

    if (busy_) {
        // An arc that grows and shrinks while it turns, like the platform's
        // indeterminate progress indicators.
        painter.setRenderHint(QPainter::Antialiasing);
        const double t = static_cast<double>(spinnerStep_) / kSpinnerSteps;
        const double sweep = 90 + 180 * (0.5 - 0.5 * std::cos(2 * std::numbers::pi * t));
        const double start = -360 * t * 2;
        QPen pen(QColor::fromRgba(color::cyan), 2.5);
        pen.setCapStyle(Qt::RoundCap);
        painter.setPen(pen);
        const QRectF r = QRectF(spinnerRect()).adjusted(2, 2, -2, -2);
        painter.drawArc(r, static_cast<int>(std::lround(start * 16)), static_cast<int>(std::lround(-sweep * 16)));
    }

    if (hasFocus())
        paintFocusRing(painter, QRectF(rect()), std::max(cornerRadius_, 4.0));
}

// ---------------------------------------------------------------- input

void Viewer3D::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    lastPointer_ = event->position();
    beginDrag();
    event->accept();
}

void Viewer3D::mouseMoveEvent(QMouseEvent* event)
{
    if (!dragging_ || !(event->buttons() & Qt::LeftButton)) {
        QWidget::mouseMoveEvent(event);
        return;
    }
    const QPointF d = event->position() - lastPointer_;
    lastPointer_ = event->position();
    turnBy(d.x(), d.y());
    event->accept();
}

void Viewer3D::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        endDrag();
    event->accept();
}

void Viewer3D::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mouseDoubleClickEvent(event);
        return;
    }
    reset();
    event->accept();
}

void Viewer3D::wheelEvent(QWheelEvent* event)
{
    // Touchpads report exact pixels; wheels report 120 per notch, scrolling
    // up (away from the user) as positive, which zooms in.
    const double dy = !event->pixelDelta().isNull() ? -event->pixelDelta().y() : -event->angleDelta().y();
    // A touchpad's continuous scroll (with phases) draws like a drag until it ends.
    if (event->phase() == Qt::ScrollBegin || event->phase() == Qt::ScrollUpdate)
        beginDrag();
    if (dy != 0)
        setZoom(view_.zoom * std::pow(kWheelBase, -dy));
    if (event->phase() == Qt::ScrollEnd)
        endDrag();
    event->accept();
}

void Viewer3D::keyPressEvent(QKeyEvent* event)
{
    const double step = kKeyStepPixels;
    switch (event->key()) {
    case Qt::Key_Left: turnBy(-step, 0); break;
    case Qt::Key_Right: turnBy(step, 0); break;
    case Qt::Key_Up: turnBy(0, -step); break;
    case Qt::Key_Down: turnBy(0, step); break;
    case Qt::Key_Plus:
    case Qt::Key_Equal: setZoom(view_.zoom * std::pow(kWheelBase, kWheelNotch)); break;
    case Qt::Key_Minus:
    case Qt::Key_Underscore: setZoom(view_.zoom * std::pow(kWheelBase, -kWheelNotch)); break;
    case Qt::Key_Home: reset(); break;
    default: QWidget::keyPressEvent(event); return;
    }
    event->accept();
}

bool Viewer3D::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel: return touchEvent(static_cast<QTouchEvent*>(event));
    case QEvent::NativeGesture: return nativeGestureEvent(static_cast<QNativeGestureEvent*>(event));
    default: return QWidget::event(event);
    }
}

// Fingers on a touch screen: their centre turns the model as a drag does;
// with two or more, their spread relative to the gesture's start scales the
// zoom it started with. A finger added or lifted starts a new gesture from
// the current zoom, so nothing jumps. A quick second tap resets.
bool Viewer3D::touchEvent(QTouchEvent* event)
{
    if (event->device()->type() != QInputDevice::DeviceType::TouchScreen)
        return QWidget::event(event); // touchpads send wheel and native gesture events
    QPointF centre;
    int fingers = 0;
    for (const QEventPoint& p : event->points())
        if (p.state() != QEventPoint::Released) {
            centre += p.position();
            ++fingers;
        }
    const bool ended = event->type() == QEvent::TouchEnd || event->type() == QEvent::TouchCancel || fingers == 0;
    if (ended) {
        const bool tap = touch_.most == 1 && !touch_.moved && event->type() == QEvent::TouchEnd;
        touch_ = {};
        endDrag();
        if (tap) {
            const QPointF at = event->points().isEmpty() ? QPointF() : event->points().front().position();
            const bool second = lastTap_.isValid() &&
                                lastTap_.elapsed() < QGuiApplication::styleHints()->mouseDoubleClickInterval() &&
                                QLineF(at, lastTapAt_).length() < kDoubleTapSlop;
            if (second) {
                lastTap_.invalidate();
                reset();
            } else {
                lastTap_.start();
                lastTapAt_ = at;
            }
        }
        event->accept();
        return true;
    }
    centre /= fingers;
    double spread = 0;
    for (const QEventPoint& p : event->points())
        if (p.state() != QEventPoint::Released)
            spread += QLineF(p.position(), centre).length();
    spread /= fingers;

    if (fingers != touch_.fingers) {
        touch_.fingers = fingers;
        touch_.most = std::max(touch_.most, fingers);
        touch_.centre = centre;
        touch_.startSpread = spread;
        if (touch_.most == 1)
            touch_.startCentre = centre;
        zoomAtStart_ = view_.zoom;
        beginDrag();
    } else {
        const QPointF d = centre - touch_.centre;
        touch_.centre = centre;
        if (QLineF(centre, touch_.startCentre).length() > kDoubleTapSlop)
            touch_.moved = true;
        turnBy(d.x(), d.y());
        if (fingers > 1 && touch_.startSpread > 0) {
            touch_.moved = true;
            setZoom(zoomAtStart_ * spread / touch_.startSpread);
        }
    }
    event->accept();
    return true;
}

// A touchpad pinch draws like a drag: at 1× until it ends.
void Viewer3D::beginNativePinch()
{
    zoomAtStart_ = view_.zoom;
    nativeScale_ = 1;
    nativePinch_ = true;
    beginDrag();
}

// Touchpad pinches: each update carries the change of scale since the last.
bool Viewer3D::nativeGestureEvent(QNativeGestureEvent* event)
{
    switch (event->gestureType()) {
    case Qt::BeginNativeGesture: beginNativePinch(); break;
    case Qt::ZoomNativeGesture:
        if (!nativePinch_) // some touchpads send no begin
            beginNativePinch();
        nativeScale_ *= 1 + event->value();
        setZoom(zoomAtStart_ * nativeScale_);
        break;
    case Qt::EndNativeGesture:
        nativePinch_ = false;
        endDrag();
        break;
    default: return QWidget::event(event);
    }
    event->accept();
    return true;
}

void Viewer3D::showEvent(QShowEvent* event)
{
    updateSpinnerTimer();
    QWidget::showEvent(event);
}

void Viewer3D::hideEvent(QHideEvent* event)
{
    updateSpinnerTimer();
    endDrag();
    QWidget::hideEvent(event);
}

} // namespace vt
