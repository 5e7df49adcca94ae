/*
 * Maps radius factors to widget coordinates, draws the shade's silhouette, and turns pointer and
 * key input into edited copies of the profile. ProfileGeometry is rebuilt from the widget's
 * current size each time it is needed, so no layout is cached. ProfilePainter is a short-lived
 * value built for each paint from the profile, the dragged index and, only while focused, the
 * selected index. Edits never write profile_: dragTo and setSelectedValue both go through
 * emitWith, and the picture changes only when the owner passes the profile back through
 * setProfile.
 */
#include "ui/widgets/profile_editor.h"

#include <QAccessible>
#include <QKeyEvent>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <array>
#include <cmath>

#include "core/kinds/lamp.h"
#include "l10n/strings.h"
#include "ui/string_conversion.h"
#include "ui/theme/vt_theme.h"
#include "ui/widgets/accessibility.h"
#include "ui/widgets/control_helpers.h"

namespace vt {
namespace {

// Beyond the theme's roles: the dragged point's disc and the silhouette's
// gradient ends (orange and cyan, faint).
constexpr QRgb kLightOrange = 0xFFFFC98A;
constexpr QRgb kFillBottom = 0x55FF8F3A;
constexpr QRgb kFillTop = 0x226FD6F5;

// Every factor set by a drag or a key passes through here, so nothing outside [kMinValue,
// kMaxValue] is ever emitted.
double clampValue(double v) { return std::clamp(v, ProfileGeometry::kMinValue, ProfileGeometry::kMaxValue); }

} // namespace

// ------------------------------------------------------------------ geometry

QPointF ProfileGeometry::at(double r, double t, int side) const
{
    // y grows downward, so t = 1 lands near the top. Example: on 360 × 200, mid 180 and reach 162;
    // r = 0.5, t = 0.5, side +1 gives (261, 100).
    return {mid() + side * reach() * r, height - kEndMargin - (height - 2 * kEndMargin) * t};
}

QPointF ProfileGeometry::point(std::span<const double> profile, std::size_t i) const
{
    const std::size_t n = profile.size();
    // Points are spaced evenly in height: with 5 points, i = 2 gives t = 0.5. A lone point sits at
    // the bottom.
    const double t = n > 1 ? double(i) / double(n - 1) : 0.0;
    return at(profile[i], t, +1);
}

QPointF ProfileGeometry::mirror(std::span<const double> profile, std::size_t i) const
{
    const QPointF p = point(profile, i);
    // Reflects x about the axis: 2·mid − x.
    return {2 * mid() - p.x(), p.y()};
}

int ProfileGeometry::grab(std::span<const double> profile, QPointF p) const
{
    // reach() is width / 2 − 18, so a control 36 wide or narrower grabs nothing.
    if (!(reach() > 0))
        return -1;
    int best = -1;
    double bestDistance = kGrabRadius;
    for (std::size_t i = 0; i < profile.size(); ++i) {
        // Uses the nearer of the point and its mirror, so a press on either side grabs the same
        // index.
        const double d = std::min(QLineF(p, point(profile, i)).length(), QLineF(p, mirror(profile, i)).length());
        // Strictly nearer, so that the earlier point keeps a tie and a press
        // exactly kGrabRadius away grabs nothing.
        if (d < bestDistance) {
            bestDistance = d;
            best = int(i);
        }
    }
    return best;
}

double ProfileGeometry::valueAt(double x) const
{
    // Because mid is width / 2, width − x is x's mirror. Example: width 360, x = 100 becomes 260,
    // giving (260 − 180) / 162 ≈ 0.49 before clamping.
    if (x < mid())
        x = width - x;
    return clampValue((x - mid()) / reach());
}

// ------------------------------------------------------------------ painting

void ProfilePainter::paint(QPainter& painter, QSizeF size) const
{
    const ProfileGeometry g{size.width(), size.height()};
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);

    // Samples profileAt at 61 evenly spaced heights (t = i / 60), so the outline follows that
    // curve rather than straight segments between the control points.
    std::array<QPointF, kSamples> right;
    std::array<QPointF, kSamples> left;
    for (int i = 0; i < kSamples; ++i) {
        const double t = double(i) / (kSamples - 1);
        const double r = profileAt(profile, t);
        right[std::size_t(i)] = g.at(r, t, +1);
        left[std::size_t(i)] = g.at(r, t, -1);
    }

    // Up the right side, then back down the left, closed into one shape for the fill.
    QPainterPath silhouette;
    silhouette.moveTo(right.front());
    for (std::size_t i = 1; i < right.size(); ++i)
        silhouette.lineTo(right[i]);
    for (std::size_t i = left.size(); i-- > 0;)
        silhouette.lineTo(left[i]);
    silhouette.closeSubpath();
    // Stop 0 lies at the bottom edge and stop 1 at the top.
    QLinearGradient fill(0, size.height(), 0, 0);
    fill.setColorAt(0, QColor::fromRgba(kFillBottom));
    fill.setColorAt(1, QColor::fromRgba(kFillTop));
    painter.fillPath(silhouette, fill);

    painter.setPen(QPen(QColor::fromRgba(color::cyan), 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    // The sides are stroked as two open lines, so no stroke crosses the top or the bottom.
    painter.drawPolyline(right.data(), int(right.size()));
    painter.drawPolyline(left.data(), int(left.size()));

    painter.setPen(QPen(withAlpha(color::hint, 0.35), 1));
    painter.drawLine(QPointF(g.mid(), 6), QPointF(g.mid(), size.height() - 6));

    painter.setPen(Qt::NoPen);
    // Only the right-hand points are drawn; the mirrors stay grabbable but invisible.
    for (std::size_t i = 0; i < profile.size(); ++i) {
        const bool isDragged = int(i) == dragged;
        const QPointF c = g.point(profile, i);
        painter.setBrush(withAlpha(color::orange, 0.25));
        const double halo = isDragged ? 12 : 9;
        painter.drawEllipse(c, halo, halo);
        painter.setBrush(QColor::fromRgba(isDragged ? kLightOrange : color::orange));
        const double disc = isDragged ? 8 : 6;
        painter.drawEllipse(c, disc, disc);
    }

    // Skips an index that lies outside the profile being drawn.
    if (focused >= 0 && std::size_t(focused) < profile.size()) {
        const QPointF c = g.point(profile, std::size_t(focused));
        // A dragged point's halo grows from 9 to 12, so its ring grows too.
        const double ring = focused == dragged ? 15 : 12.5;
        paintFocusRing(painter, QRectF(c.x() - ring, c.y() - ring, 2 * ring, 2 * ring), ring);
    }
    painter.restore();
}

// ------------------------------------------------------------- accessibility


// -------------------------------------------------------------------- widget

ProfileEditor::ProfileEditor(QWidget* parent) : QWidget(parent)
{
    installAccessibility();
    setFixedHeight(int(ProfileGeometry::kHeight));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFocusPolicy(Qt::StrongFocus);
    // Tracking delivers moves with no button held, which the hover cursor needs.
    setMouseTracking(true);
}

void ProfileEditor::setProfile(std::span<const double> profile)
{
    // An identical list returns early, with no repaint and no accessibility events.
    if (std::equal(profile.begin(), profile.end(), profile_.begin(), profile_.end()))
        return;
    profile_.assign(profile.begin(), profile.end());
    const int n = int(profile_.size());
    if (dragged_ >= n)
        dragged_ = -1;
    // Keeps the selection inside the new range. Example: selected 4, new length 3 gives 2. When an
    // empty profile becomes non-empty, −1 clamps to 0.
    selected_ = n == 0 ? -1 : std::clamp(selected_, 0, n - 1);
    update();
    notifyAccessible();
}

void ProfileEditor::setLanguage(const std::string& language)
{
    if (language == language_)
        return;
    language_ = language;
    // The accessible name depends on the language, so it is announced as changed.
    if (QAccessible::isActive()) {
        QAccessibleEvent name(this, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&name);
    }
    notifyAccessible();
}

void ProfileEditor::setSelectedIndex(int index)
{
    const int n = int(profile_.size());
    // Out-of-range requests stick at the ends, and the early return keeps Up on the top point from
    // repainting.
    const int clamped = n == 0 ? -1 : std::clamp(index, 0, n - 1);
    if (clamped == selected_)
        return;
    selected_ = clamped;
    update();
    notifyAccessible();
}

void ProfileEditor::setSelectedValue(double value)
{
    if (selected_ < 0 || !std::isfinite(value))
        return;
    const double v = clampValue(value);
    // Emits only a real change: Right on a point already at kMaxValue clamps to the same value and
    // sends nothing.
    if (v != profile_[std::size_t(selected_)])
        emitWith(std::size_t(selected_), v);
}

QString ProfileEditor::accessibleNameText() const { return qs(Tr(language_)("profile_editor")); }

QString ProfileEditor::accessibleHelpText() const { return qs(Tr(language_)("profile_editor_keys")); }

// The selected point's factor as a width in per cent, as the texts read it.
std::string ProfileEditor::widthText() const
{
    // Scaled to per cent with no decimals, so a factor of 0.4 reads as 40 with the "%" unit.
    return selected_ < 0 ? std::string() : formatNumber(profile_[std::size_t(selected_)] * 100, 0, language_, "%");
}

QString ProfileEditor::accessibleValueText() const { return qs(widthText()); }

QString ProfileEditor::accessibleDescriptionText() const
{
    if (selected_ < 0)
        return {};
    // One-based for the text: the first of five points reads n = 1, count = 5.
    const std::string n = std::to_string(selected_ + 1);
    const std::string count = std::to_string(profile_.size());
    return qs(Tr(language_)("profile_editor_point", {{"n", n}, {"count", count}, {"w", widthText()}}));
}

QSize ProfileEditor::sizeHint() const { return {360, int(ProfileGeometry::kHeight)}; }

// Wide enough that points near the axis stay apart from their mirror images.
QSize ProfileEditor::minimumSizeHint() const { return {120, int(ProfileGeometry::kHeight)}; }

void ProfileEditor::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // The ring is passed only while focused; focusOutEvent's update removes it.
    ProfilePainter{profile_, dragged_, hasFocus() ? selected_ : -1}.paint(painter, size());
}

void ProfileEditor::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    // A press away from every point changes nothing, not even the selection.
    const int grabbed = geometry().grab(profile_, event->position());
    if (grabbed < 0)
        return;
    dragged_ = grabbed;
    // Grabbing also selects, so the arrow keys continue on the same point.
    selected_ = grabbed;
    setCursor(Qt::SizeHorCursor);
    update();
    notifyAccessible();
    // The point jumps to the pointer at once, before any movement.
    dragTo(event->position().x());
}

void ProfileEditor::mouseMoveEvent(QMouseEvent* event)
{
    if (dragged_ >= 0) {
        dragTo(event->position().x());
        return;
    }
    // Hovering: show where a press would grab.
    if (geometry().grab(profile_, event->position()) >= 0)
        setCursor(Qt::SizeHorCursor);
    else
        unsetCursor();
}

void ProfileEditor::mouseReleaseEvent(QMouseEvent* event)
{
    // Values were already emitted during the moves, so a release only clears the drag.
    if (event->button() == Qt::LeftButton && dragged_ >= 0)
        endDrag();
}

void ProfileEditor::keyPressEvent(QKeyEvent* event)
{
    const bool wide = event->modifiers() & Qt::ShiftModifier;
    const double step = wide ? 0.05 : 0.01;
    switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Right:
        if (selected_ >= 0)
            setSelectedValue(profile_[std::size_t(selected_)] + (event->key() == Qt::Key_Right ? step : -step));
        break;
    case Qt::Key_Up:
        if (selected_ >= 0)
            setSelectedIndex(selected_ + 1);
        break;
    case Qt::Key_Down:
        if (selected_ >= 0)
            setSelectedIndex(selected_ - 1);
        break;
    default: QWidget::keyPressEvent(event); return;
    }
    // Arrow keys are accepted even when nothing could change, such as with no selection.
    event->accept();
}

void ProfileEditor::focusInEvent(QFocusEvent* event)
{
    // Arriving by Tab starts at the bottom point, by Shift+Tab at the top one.
    if (!profile_.empty()) {
        // Other reasons, such as a click, keep the current selection.
        if (event->reason() == Qt::TabFocusReason)
            selected_ = 0;
        else if (event->reason() == Qt::BacktabFocusReason)
            selected_ = int(profile_.size()) - 1;
    }
    update();
    notifyAccessible();
    QWidget::focusInEvent(event);
}

void ProfileEditor::focusOutEvent(QFocusEvent* event)
{
    update();
    QWidget::focusOutEvent(event);
}

void ProfileEditor::hideEvent(QHideEvent* event)
{
    // A hidden control gets no release: do not leave a point stuck in a drag.
    if (dragged_ >= 0)
        endDrag();
    QWidget::hideEvent(event);
}

bool ProfileEditor::focusNextPrevChild(bool next)
{
    if (hasFocus() && selected_ >= 0) {
        const int to = selected_ + (next ? 1 : -1);
        // Example: with 3 points and point 2 selected, Tab falls through to the base, which moves
        // the focus out of the control.
        if (to >= 0 && to < int(profile_.size())) {
            setSelectedIndex(to);
            return true;
        }
    }
    return QWidget::focusNextPrevChild(next);
}

void ProfileEditor::dragTo(double x)
{
    // Also guards valueAt's division by reach().
    if (dragged_ < 0 || !(geometry().reach() > 0))
        return;
    emitWith(std::size_t(dragged_), geometry().valueAt(x));
}

void ProfileEditor::emitWith(std::size_t index, double value)
{
    // Changes a copy; profile_ stays as the owner last set it.
    std::vector<double> changed = profile_;
    changed[index] = value;
    Q_EMIT profileChanged(std::move(changed));
}

void ProfileEditor::endDrag()
{
    dragged_ = -1;
    unsetCursor();
    update();
}

void ProfileEditor::notifyAccessible()
{
    if (!QAccessible::isActive())
        return;
    QAccessibleEvent description(this, QAccessible::DescriptionChanged);
    QAccessible::updateAccessibility(&description);
    if (selected_ >= 0) {
        // Reports the raw factor, not the per-cent text.
        QAccessibleValueChangeEvent value(this, profile_[std::size_t(selected_)]);
        QAccessible::updateAccessibility(&value);
    }
}

} // namespace vt
