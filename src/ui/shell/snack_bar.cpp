/*
 * Shows a transient message over the navigator that hides itself on a single-shot timer. show()
 * sets the text, places the bar at once and again after pending layouts have run, starts the timer
 * and raises an accessibility alert. place() collects the rectangles of the top screen's operable
 * controls, then scans upward from the bottom of the message area in 4-pixel steps for a box that
 * touches none. It falls back to the whole navigator, and finally to the bottom of the area.
 */
#include "ui/shell/snack_bar.h"

#include <QAccessible>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QTimer>

#include <algorithm>
#include <optional>

#include "ui/shell/navigator.h"
#include "ui/theme/vt_theme.h"
#include "ui/widgets/accessibility.h"
#include "ui/widgets/text_label.h"

namespace vt {

SnackBar::SnackBar(QWidget* parent) : QWidget(parent)
{
    // The placement reads the controls' roles.
    installAccessibility();
    // Translucent, so the corners outside the rounded shapes drawn in paintEvent show what lies
    // behind.
    setAttribute(Qt::WA_TranslucentBackground);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(18, 14, 18, 14);
    label_ = textLabel({}, TextStyle::body, Qt::AlignLeft | Qt::AlignVCenter, this);
    label_->setObjectName(QStringLiteral("snackText"));
    layout->addWidget(label_);
    timer_ = new QTimer(this);
    timer_->setSingleShot(true);
    connect(timer_, &QTimer::timeout, this, &QWidget::hide);
    hide();
}

void SnackBar::show(const QString& text, int milliseconds)
{
    label_->setText(text);
    place();
    placeLater();
    QWidget::show();
    raise();
    // Starting a running timer restarts it, so each new message gets its full time, not what
    // remained of the previous one.
    timer_->start(milliseconds);
    if (QAccessible::isActive()) {
        // The Alert event is raised on the label, so assistive tools are told of the text without
        // the focus moving.
        QAccessibleEvent event(label_, QAccessible::Alert);
        QAccessible::updateAccessibility(&event);
    }
}

// A hidden bar reports an empty text, so a message that has timed out reads as gone.
QString SnackBar::text() const { return isVisible() ? label_->text() : QString(); }

namespace {

// Whether `widget` is something a user operates: reachable by Tab, and a
// control by the role it tells screen readers (the 3D view takes the focus
// too, but is a picture).
bool isControl(QWidget* widget)
{
    // A widget that Tab skips is never a control, whatever role it reports.
    if (!(widget->focusPolicy() & Qt::TabFocus))
        return false;
    const QAccessibleInterface* node = QAccessible::queryAccessibleInterface(widget);
    if (!node)
        return false;
    switch (node->role()) {
    case QAccessible::Button:
    case QAccessible::ButtonMenu:
    case QAccessible::ButtonDropDown:
    case QAccessible::ButtonDropGrid:
    case QAccessible::CheckBox:
    case QAccessible::RadioButton:
    case QAccessible::Slider:
    case QAccessible::Dial:
    case QAccessible::SpinBox:
    case QAccessible::ComboBox:
    case QAccessible::EditableText:
    case QAccessible::HotkeyField:
    case QAccessible::PageTab:
    case QAccessible::Link:
        return true;
    default:
        return false;
    }
}

// The part of `widget` that shows on `host` (clipped by every widget between
// them, a scroll area's viewport included), in host coordinates; empty when
// nothing shows or the widget lives in a window of its own.
QRect shownRect(const QWidget* widget, const QWidget* host)
{
    QRect r = widget->rect();
    // Walks up one parent at a time, translating into each parent's coordinates and clipping to
    // that parent's rect. Reaching null or a window before `host` means the widget is not shown
    // under `host`.
    for (const QWidget* w = widget; w != host; w = w->parentWidget()) {
        if (!w || w->isWindow())
            return {};
        r.translate(w->pos());
        if (const QWidget* parent = w->parentWidget())
            r &= parent->rect();
    }
    return r;
}

// The enabled controls `screen` shows, in host coordinates.
std::vector<QRect> controlRects(const QWidget* screen, const QWidget* host)
{
    std::vector<QRect> rects;
    // findChildren searches recursively, so controls nested in any layout or scroll area are
    // counted.
    for (QWidget* widget : screen->findChildren<QWidget*>()) {
        if (!widget->isVisible() || !widget->isEnabled() || !isControl(widget))
            continue;
        if (const QRect r = shownRect(widget, host); !r.isEmpty())
            rects.push_back(r);
    }
    return rects;
}

} // namespace

void SnackBar::place()
{
    auto* nav = qobject_cast<Navigator*>(parentWidget());
    if (!nav)
        return;
    constexpr int kSideMargin = 16;
    constexpr int kBottomMargin = 18;
    constexpr int kTopMargin = 8;
    constexpr int kMinWidth = 240;
    constexpr int kStep = 4;
    const Screen* screen = nav->top();
    const std::vector<QRect> controls = screen ? controlRects(screen, nav) : std::vector<QRect>();
    // Uses the layout's own height-for-width when it has one. Otherwise it takes the label's
    // height at the width less both 18-pixel side margins (36), plus the 14-pixel top and bottom
    // margins (28).
    const auto heightFor = [this](int width) {
        return layout()->hasHeightForWidth() ? layout()->totalHeightForWidth(width)
                                             : label_->heightForWidth(width - 36) + 28;
    };
    const auto sized = [&](const QRect& area) {
        // The width is the area less 16 pixels on each side, capped at kMaxWidth and never
        // negative. An area 800 wide gives min(640, 768) = 640, left-aligned at area.left() + 80.
        const int width = std::max(0, std::min(kMaxWidth, area.width() - 2 * kSideMargin));
        return QRect(area.left() + (area.width() - width) / 2, 0, width, heightFor(width));
    };
    // The lowest place in `area` that covers no control, or none.
    const auto freePlace = [&](const QRect& area) -> std::optional<QRect> {
        QRect box = sized(area);
        // y starts where the box's bottom sits 18 pixels above the area's bottom. It rises by 4
        // each step and stops once the top would come within 8 pixels of the area top.
        for (int y = area.bottom() + 1 - box.height() - kBottomMargin; y >= area.top() + kTopMargin; y -= kStep) {
            box.moveTop(y);
            if (std::none_of(controls.begin(), controls.end(), [&](const QRect& c) { return c.intersects(box); }))
                return box;
        }
        return std::nullopt;
    };

    QRect area = nav->rect();
    if (screen)
        area = QRect(screen->mapTo(nav, screen->messageArea().topLeft()), screen->messageArea().size()) & nav->rect();
    // An area narrower than 272 pixels (240 plus two 16-pixel margins) is too cramped, so the
    // whole navigator is used instead.
    if (area.width() < kMinWidth + 2 * kSideMargin)
        area = nav->rect();
    std::optional<QRect> box = freePlace(area);
    // The second pass over the whole navigator runs only when it differs from the area already
    // tried.
    if (!box && area != nav->rect())
        box = freePlace(nav->rect());
    // When no place is free anywhere, the bar sits at the bottom of the area even if it covers a
    // control.
    if (!box) {
        box = sized(area);
        box->moveTop(area.bottom() + 1 - box->height() - kBottomMargin);
    }
    setGeometry(*box);
}

void SnackBar::placeLater()
{
    QPointer<SnackBar> self(this);
    // A zero-delay timer runs after the events already queued, layouts included. The QPointer
    // skips the call if the bar was destroyed, and a bar already hidden is not moved.
    QTimer::singleShot(0, this, [self] {
        if (self && self->isVisible())
            self->place();
    });
}

void SnackBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, 60));
    // The shadow is translucent black, shifted 3 pixels down. The panel drawn next leaves 2.5
    // pixels free at its bottom, so the shadow shows below it.
    painter.drawRoundedRect(QRectF(rect()).adjusted(1, 3, -1, 0), 10, 10);
    painter.setBrush(QColor::fromRgba(color::panel));
    painter.setPen(QPen(withAlpha(color::cyan, 0.25), 1));
    // The half-pixel inset puts the 1-pixel outline on whole pixels.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -2.5), 10, 10);
}

} // namespace vt
