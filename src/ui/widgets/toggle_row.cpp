/*
 * Draws and sizes a checkable row: the wrapped title and an optional subtitle on the left, a
 * rounded switch track with a round knob on the right, and a faint cyan tint on hover or press.
 * heightForWidth and paintEvent compute the text width the same way, so changing one layout means
 * changing the other. QAbstractButton supplies the checked state and click handling, and Enter is
 * routed through clickOnEnter.
 */
#include "ui/widgets/toggle_row.h"

#include <QKeyEvent>
#include <QPainter>

#include <algorithm>

#include "ui/widgets/accessibility.h"
#include "ui/widgets/control_helpers.h"

namespace vt {

namespace {
constexpr int kSwitchWidth = 46;
constexpr int kSwitchHeight = 26;
} // namespace

ToggleRow::ToggleRow(const QString& title, const QString& subtitle, bool value, QWidget* parent)
    : QAbstractButton(parent), subtitle_(subtitle)
{
    setCheckable(true);
    setChecked(value);
    setText(title);
    setAccessibleDescription(subtitle);
    // Tab focus only, so clicking the row toggles it without moving keyboard focus to it.
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

void ToggleRow::setTitle(const QString& title)
{
    setText(title);
    updateGeometry();
    update();
}

void ToggleRow::setSubtitle(const QString& subtitle)
{
    subtitle_ = subtitle;
    setAccessibleDescription(subtitle);
    updateGeometry();
    update();
}

int ToggleRow::heightForWidth(int width) const
{
    // Worked example: at width 320 the text gets 320 - 46 - 24 = 250 pixels. Text starting at x 6
    // then ends at 256, and the track starts at 320 - 46 - 6 = 268. The floor of 40 keeps the text
    // measurable when the row is very narrow.
    const int textWidth = std::max(40, width - kSwitchWidth - 24);
    const int h = wrappedHeight(text(), VtTheme::font(TextStyle::body), textWidth) +
                  (subtitle_.isEmpty() ? 0 : 2 + wrappedHeight(subtitle_, VtTheme::font(TextStyle::subtitle), textWidth));
    // The row is at least as tall as the switch, plus 8 above and 8 below, matching the title's y
    // offset of 8 in paintEvent.
    return std::max(kSwitchHeight, h) + 16;
}

QSize ToggleRow::sizeHint() const { return {320, heightForWidth(320)}; }

void ToggleRow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (underMouse() || isDown()) {
        painter.setPen(Qt::NoPen);
        // A press doubles the hover tint's alpha.
        painter.setBrush(withAlpha(color::cyan, isDown() ? 0.10 : 0.05));
        painter.drawRoundedRect(QRectF(rect()).adjusted(0, 1, 0, -1), 10, 10);
    }
    const int textWidth = std::max(40, width() - kSwitchWidth - 24);
    const QFont titleFont = VtTheme::font(TextStyle::body);
    const int titleH = wrappedHeight(text(), titleFont, textWidth);
    painter.setFont(titleFont);
    painter.setPen(QColor::fromRgba(color::text));
    painter.drawText(QRect(6, 8, textWidth, titleH), Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, text());
    if (!subtitle_.isEmpty()) {
        painter.setFont(VtTheme::font(TextStyle::subtitle));
        painter.setPen(VtTheme::textColor(TextStyle::subtitle));
        painter.drawText(QRect(6, 8 + titleH + 2, textWidth, height()), Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop,
                         subtitle_);
    }
    // The track is centred vertically and kept 6 pixels from the right edge.
    const QRectF track(width() - kSwitchWidth - 6, (height() - kSwitchHeight) / 2.0, kSwitchWidth, kSwitchHeight);
    const bool on = isChecked();
    painter.setPen(on ? Qt::NoPen : QPen(withAlpha(color::cyan, 0.45), 1.2));
    painter.setBrush(on ? QColor::fromRgba(color::cyan) : QColor::fromRgba(color::panel));
    painter.drawRoundedRect(track, kSwitchHeight / 2.0, kSwitchHeight / 2.0);
    // When on, the knob is larger and moves to the right end. Its centre sits half the track
    // height in from the end, so it is inset evenly at either end.
    const double knob = on ? 10.0 : 7.0;
    const QPointF centre(on ? track.right() - kSwitchHeight / 2.0 : track.left() + kSwitchHeight / 2.0,
                         track.center().y());
    painter.setPen(Qt::NoPen);
    painter.setBrush(on ? QColor::fromRgba(color::background) : withAlpha(color::cyan, 0.7));
    painter.drawEllipse(centre, knob, knob);
    if (hasFocus())
        paintFocusRing(painter, QRectF(rect()).adjusted(0, 0, 0, 0), 10);
}

void ToggleRow::keyPressEvent(QKeyEvent* event)
{
    // Keys that clickOnEnter does not handle go to the base button's own key handling.
    if (!clickOnEnter(this, event))
        QAbstractButton::keyPressEvent(event);
}

} // namespace vt
