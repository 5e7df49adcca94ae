/*
 * A labelled horizontal slider: a word-wrapped label with the formatted value at its right, above
 * a track with a thumb. Every change of value goes through moveTo, which clamps and snaps the
 * value, refreshes the accessible texts, repaints and emits moved; mouse, keys and wheel all feed
 * it. The layout asks heightForWidth because the label wraps, and trackRect is built on the same
 * label height, so painting and hit-testing agree.
 */
#include "ui/widgets/param_slider.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

#include "l10n/strings.h"
#include "ui/string_conversion.h"
#include "ui/widgets/accessibility.h"
#include "ui/widgets/control_helpers.h"

namespace vt {

namespace {
constexpr int kSliderArea = 36;  // height of the slider band under the texts
constexpr int kThumbRadius = 9;
constexpr int kTrackInset = 12;  // the track's ends keep clear of the thumb
} // namespace

ParamSlider::ParamSlider(QWidget* parent) : QWidget(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    setAttribute(Qt::WA_Hover);
    // Run before any Spec is set, so the accessible name and value match the default description
    // from the start.
    updateAccessibleTexts();
}

ParamSlider::ParamSlider(Spec spec, QWidget* parent) : ParamSlider(parent)
{
    setSpec(spec);
}

void ParamSlider::setSpec(const Spec& spec)
{
    // A panel hands every slider its description again on each change: one
    // that stays is neither laid out nor painted again.
    if (spec == spec_)
        return;
    // Only the label changes the height; other fields just repaint.
    const bool relayout = spec.label != spec_.label;
    spec_ = spec;
    updateAccessibleTexts();
    if (relayout)
        updateGeometry();
    update();
}

void ParamSlider::setLanguage(const std::string& language)
{
    spec_.language = language;
    updateAccessibleTexts();
    update();
}

double ParamSlider::shownValue() const
{
    // Ordering the bounds lets a spec whose minimum exceeds its maximum still show a value in
    // range; a non-finite value shows as the lower bound.
    const double lo = std::min(spec_.minimum, spec_.maximum);
    const double hi = std::max(spec_.minimum, spec_.maximum);
    if (!std::isfinite(spec_.value))
        return lo;
    return std::clamp(spec_.value, lo, hi);
}

QString ParamSlider::valueText() const
{
    return qs(formatNumber(shownValue(), spec_.decimals, spec_.language, spec_.unit));
}

double ParamSlider::step() const
{
    const double range = spec_.maximum - spec_.minimum;
    // Example: range 0 to 50 with 10 divisions steps by 5; with no divisions it steps by 0.5.
    return spec_.divisions > 0 ? range / spec_.divisions : range / 100;
}

void ParamSlider::moveTo(double raw)
{
    const double lo = spec_.minimum;
    const double hi = spec_.maximum;
    // An empty or reversed range, or a non-finite target, leaves the value as it is.
    if (!std::isfinite(raw) || hi <= lo)
        return;
    double v = std::clamp(raw, lo, hi);
    if (spec_.divisions > 0) {
        const double steps = std::round((v - lo) / (hi - lo) * spec_.divisions);
        // Snaps to the nearest division: range 0 to 10 with 4 divisions turns 3.4 into 2.5 (3.4 /
        // 10 × 4 = 1.36, rounded to 1).
        v = lo + steps * (hi - lo) / spec_.divisions;
        // Clamped again in case the division arithmetic lands just past a bound.
        v = std::clamp(v, lo, hi);
    }
    // An unchanged value emits nothing, so a drag within one division or a key at an end stays
    // quiet.
    if (v == spec_.value)
        return;
    spec_.value = v;
    updateAccessibleTexts();
    update();
    notifyAccessibleValue(this);
    Q_EMIT moved(v);
}

int ParamSlider::labelHeight(int width) const
{
    const QFontMetrics valueMetrics(VtTheme::font(TextStyle::body));
    QFont valueFont = VtTheme::font(TextStyle::body);
    valueFont.setBold(true);
    const int valueWidth = QFontMetrics(valueFont).horizontalAdvance(valueText());
    // The label gets what the bold value leaves, less 16 units of gap, but never under 40.
    const int labelWidth = std::max(40, width - valueWidth - 16);
    // At least one line high, even for an empty label.
    return std::max(valueMetrics.height(), wrappedHeight(spec_.label, VtTheme::font(TextStyle::body), labelWidth));
}

// 6 units above the label, then kSliderArea for the band that holds the track.
int ParamSlider::heightForWidth(int width) const { return 6 + labelHeight(width) + kSliderArea; }

QSize ParamSlider::sizeHint() const { return {320, heightForWidth(320)}; }

QSize ParamSlider::minimumSizeHint() const { return {160, heightForWidth(160)}; }

QRectF ParamSlider::trackRect() const
{
    // The track sits in the middle of the band under the label and is 3 units high.
    const double y = 6 + labelHeight(width()) + kSliderArea / 2.0;
    return QRectF(kTrackInset, y - 1.5, width() - 2 * kTrackInset, 3);
}

double ParamSlider::valueAt(double x) const
{
    const QRectF track = trackRect();
    // A widget too narrow for any track maps every x to the minimum.
    const double t = track.width() > 0 ? std::clamp((x - track.left()) / track.width(), 0.0, 1.0) : 0.0;
    return spec_.minimum + t * (spec_.maximum - spec_.minimum);
}

void ParamSlider::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QFont valueFont = VtTheme::font(TextStyle::body);
    valueFont.setBold(true);
    const QString shown = valueText();
    const int valueWidth = QFontMetrics(valueFont).horizontalAdvance(shown);
    const int labelTop = 6;
    const int labelH = labelHeight(width());
    painter.setFont(VtTheme::font(TextStyle::body));
    painter.setPen(QColor::fromRgba(color::text));
    painter.drawText(QRect(0, labelTop, std::max(40, width() - valueWidth - 16), labelH),
                     Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, spec_.label);
    painter.setFont(valueFont);
    painter.setPen(QColor::fromRgba(color::lightCyan));
    painter.drawText(QRect(width() - valueWidth - 2, labelTop, valueWidth + 2, labelH),
                     Qt::AlignRight | Qt::AlignTop, shown);

    const QRectF track = trackRect();
    const double range = spec_.maximum - spec_.minimum;
    // Uses the clamped shown value, so the thumb never leaves the track.
    const double t = range > 0 ? (shownValue() - spec_.minimum) / range : 0.0;
    const double thumbX = track.left() + t * track.width();
    painter.setPen(Qt::NoPen);
    painter.setBrush(withAlpha(color::cyan, 0.18));
    painter.drawRoundedRect(track, 1.5, 1.5);
    painter.setBrush(QColor::fromRgba(color::cyan));
    painter.drawRoundedRect(QRectF(track.left(), track.top(), thumbX - track.left(), track.height()), 1.5, 1.5);
    if (spec_.divisions > 0 && spec_.divisions <= 40) {
        // Tick marks show where the thumb can stop.
        for (int i = 0; i <= spec_.divisions; ++i) {
            const double x = track.left() + track.width() * i / spec_.divisions;
            // Dots under the filled part use the dark colour so they show against the cyan; above
            // 40 divisions no dots are drawn.
            painter.setBrush(x <= thumbX ? withAlpha(color::background, 0.5) : withAlpha(color::cyan, 0.5));
            painter.drawEllipse(QPointF(x, track.center().y()), 1.2, 1.2);
        }
    }
    const QPointF thumb(thumbX, track.center().y());
    // A faint halo while dragging, hovered or focused.
    if (dragging_ || underMouse() || hasFocus()) {
        painter.setBrush(withAlpha(color::cyan, 0.15));
        painter.drawEllipse(thumb, kThumbRadius + 9.0, kThumbRadius + 9.0);
    }
    painter.setBrush(QColor::fromRgba(color::lightCyan));
    painter.drawEllipse(thumb, double(kThumbRadius), double(kThumbRadius));
    if (hasFocus()) {
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(QColor::fromRgba(color::lightCyan), 2));
        painter.drawEllipse(thumb, kThumbRadius + 5.0, kThumbRadius + 5.0);
    }
}

void ParamSlider::mousePressEvent(QMouseEvent* event)
{
    // Presses above the slider band, on the label or value, are passed on and do not move the
    // thumb.
    if (event->button() != Qt::LeftButton || event->position().y() < trackRect().center().y() - kSliderArea / 2.0) {
        QWidget::mousePressEvent(event);
        return;
    }
    dragging_ = true;
    // A press jumps the value to that point at once and starts the drag.
    moveTo(valueAt(event->position().x()));
    update();
}

void ParamSlider::mouseMoveEvent(QMouseEvent* event)
{
    if (dragging_)
        moveTo(valueAt(event->position().x()));
}

void ParamSlider::mouseReleaseEvent(QMouseEvent* event)
{
    if (dragging_ && event->button() == Qt::LeftButton) {
        dragging_ = false;
        update();
    }
}

void ParamSlider::keyPressEvent(QKeyEvent* event)
{
    const double s = step();
    // Stepping from the shown value means a stored value outside the range steps from the nearest
    // end.
    const double from = shownValue();
    switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Down: moveTo(from - s); break;
    case Qt::Key_Right:
    case Qt::Key_Up: moveTo(from + s); break;
    case Qt::Key_PageDown: moveTo(from - 10 * s); break;
    case Qt::Key_PageUp: moveTo(from + 10 * s); break;
    // Home and End go straight to the bounds; moveTo still skips a reversed range.
    case Qt::Key_Home: moveTo(spec_.minimum); break;
    case Qt::Key_End: moveTo(spec_.maximum); break;
    default: QWidget::keyPressEvent(event); return;
    }
    event->accept();
}

void ParamSlider::wheelEvent(QWheelEvent* event)
{
    // The wheel scrolls the page unless the slider has the focus.
    if (!hasFocus()) {
        event->ignore();
        return;
    }
    // One notch is 120 units of angleDelta; smaller deltas truncate to zero and change nothing.
    const int notches = event->angleDelta().y() / 120;
    if (notches != 0)
        moveTo(shownValue() + notches * step());
    // Accepted even when no whole notch came in, so the page does not scroll under a focused
    // slider.
    event->accept();
}

void ParamSlider::focusInEvent(QFocusEvent* event)
{
    // Repaints to show or hide the halo and focus ring.
    update();
    QWidget::focusInEvent(event);
}

void ParamSlider::focusOutEvent(QFocusEvent* event)
{
    update();
    QWidget::focusOutEvent(event);
}

void ParamSlider::updateAccessibleTexts()
{
    setAccessibleName(spec_.label);
    // The value text is the description, so assistive tools report name and value together.
    setAccessibleDescription(valueText());
}

} // namespace vt
