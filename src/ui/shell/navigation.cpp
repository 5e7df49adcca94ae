/*
 * Implements the window's screen stack, the screens placed on it and the snack bar floating over
 * them. A Screen finds its Navigator through its parent widget, and both leaving and the
 * scaffold's back button go through the navigator. The navigator keeps one Entry per screen,
 * holding the result callback and the focus to restore. Every change of the stack ends in showTop,
 * which hides all but the top screen, raises the snack bar and schedules its placement, and
 * refreshes each screen's back button. replace and crossFade lay a fading picture of the old look
 * over the new one.
 */
#include "ui/shell/navigation.h"

#include <QAccessible>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QResizeEvent>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <algorithm>
#include <optional>

#include "ui/shell/scaffold.h"
#include "ui/theme/vt_theme.h"
#include "ui/widgets/accessibility.h"
#include "ui/widgets/text_label.h"

namespace vt {
namespace {

// The old screen's picture over the new one, fading out, then gone.
class FadeOverlay : public QWidget {
public:
    // Covers the whole parent and ignores the mouse, so clicks reach the new screen beneath it. It
    // deletes itself when the fade finishes, and the animation, being its child, goes with it.
    FadeOverlay(QPixmap picture, int milliseconds, QWidget* parent) : QWidget(parent), picture_(std::move(picture))
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setGeometry(parent->rect());
        auto* fade = new QVariantAnimation(this);
        fade->setStartValue(1.0);
        fade->setEndValue(0.0);
        fade->setDuration(milliseconds);
        fade->setEasingCurve(QEasingCurve::InOutQuad);
        // Each animation step stores the opacity and repaints, easing from 1.0 (old picture fully
        // opaque) to 0.0 (invisible).
        connect(fade, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
            opacity_ = v.toDouble();
            update();
        });
        connect(fade, &QVariantAnimation::finished, this, &QObject::deleteLater);
        // Shown and raised above the screen that was just made visible, so the first painted frame
        // still shows the old picture.
        show();
        raise();
        fade->start();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setOpacity(opacity_);
        painter.drawPixmap(rect(), picture_);
    }

private:
    QPixmap picture_;
    double opacity_ = 1.0;
};

} // namespace

// --- Screen --------------------------------------------------------------------------

Screen::Screen(AppScope& scope, QWidget* parent) : QWidget(parent), scope_(scope)
{
    // ClickFocus lets a click on the screen's bare surface take the focus, while Tab skips the
    // screen itself.
    setFocusPolicy(Qt::ClickFocus);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    scaffold_ = new VtScaffold(this);
    layout->addWidget(scaffold_);
    // The scaffold's back button is honoured only while this screen is on top, so a click on a
    // hidden or leaving screen does nothing; requestBack may still refuse.
    connect(scaffold_, &VtScaffold::backRequested, this, [this] {
        if (Navigator* nav = navigator(); nav && nav->top() == this)
            requestBack();
    });
}

// push and replace reparent the screen to the navigator, so before that, or under any other
// parent, the cast yields nullptr.
Navigator* Screen::navigator() const { return qobject_cast<Navigator*>(parentWidget()); }

void Screen::setCanGoBack(bool canGoBack)
{
    canGoBack_ = canGoBack;
    // The scaffold shows or hides its back button and centres the title again.
    scaffold_->setCanGoBack(canGoBack);
}

void Screen::leave(const QVariant& result)
{
    // Does nothing without a navigator; pop itself ignores a screen that is not on top or is the
    // last one.
    if (Navigator* nav = navigator())
        nav->pop(this, result);
}

// --- SnackBar ------------------------------------------------------------------------

SnackBar::SnackBar(QWidget* parent) : QWidget(parent)
{
    // The placement reads the controls' roles.
    installAccessibility();
    // paintEvent draws only rounded rectangles, so the corners outside them stay see-through.
    setAttribute(Qt::WA_TranslucentBackground);
    auto* layout = new QHBoxLayout(this);
    // The margins add 36 px across and 28 px down; place's fallback height adds these same numbers
    // to the label's height.
    layout->setContentsMargins(18, 14, 18, 14);
    label_ = textLabel({}, TextStyle::body, Qt::AlignLeft | Qt::AlignVCenter, this);
    label_->setObjectName(QStringLiteral("snackText"));
    layout->addWidget(label_);
    timer_ = new QTimer(this);
    timer_->setSingleShot(true);
    // A new show restarts the single-shot timer, so the newest message gets its full time.
    connect(timer_, &QTimer::timeout, this, &QWidget::hide);
    hide();
}

void SnackBar::show(const QString& text, int milliseconds)
{
    label_->setText(text);
    // Placed at once so it appears in the right spot, then again on the next event-loop pass, once
    // the layouts set off by the new text have settled.
    place();
    placeLater();
    QWidget::show();
    raise();
    timer_->start(milliseconds);
    // The Alert event lets a screen reader announce the text while the focus stays where it is.
    if (QAccessible::isActive()) {
        QAccessibleEvent event(label_, QAccessible::Alert);
        QAccessible::updateAccessibility(&event);
    }
}

// Empty while hidden, whether the timer ran out or the bar was never shown.
QString SnackBar::text() const { return isVisible() ? label_->text() : QString(); }

namespace {

// Whether `widget` is something a user operates: reachable by Tab, and a
// control by the role it tells screen readers (the 3D view takes the focus
// too, but is a picture).
bool isControl(QWidget* widget)
{
    // A widget that Tab skips is never a control, whatever its role.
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
    // Walks up from the widget to host, moving the rectangle into each parent's coordinates and
    // clipping it there. Example: a 100×40 button at (10, 380) in a 300×400 viewport becomes (10,
    // 380, 100, 20).
    QRect r = widget->rect();
    for (const QWidget* w = widget; w != host; w = w->parentWidget()) {
        // Reaching a window before host, or running out of parents, gives an empty rectangle.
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
    // findChildren searches every descendant; isVisible is false when any ancestor is hidden, so
    // controls on hidden pages are skipped.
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
    // The geometry is computed in the navigator's coordinates, so under any other parent nothing
    // is done.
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
    // The height needed at a given width. Without a height-for-width layout, the label's height is
    // padded by the layout's margins.
    const auto heightFor = [this](int width) {
        return layout()->hasHeightForWidth() ? layout()->totalHeightForWidth(width)
                                             : label_->heightForWidth(width - 36) + 28;
    };
    // Centres a box at most kMaxWidth wide, inside the area less 16 px on each side. Example: an
    // area 800 wide at left 0 gives min(640, 768) = 640, placed at left 80.
    const auto sized = [&](const QRect& area) {
        const int width = std::max(0, std::min(kMaxWidth, area.width() - 2 * kSideMargin));
        return QRect(area.left() + (area.width() - width) / 2, 0, width, heightFor(width));
    };
    // The lowest place in `area` that covers no control, or none.
    const auto freePlace = [&](const QRect& area) -> std::optional<QRect> {
        QRect box = sized(area);
        // Starts 18 px above the area's bottom and climbs 4 px at a time while it stays at least 8
        // px below the top. The first box that touches no control wins, so the lowest free place
        // is found.
        for (int y = area.bottom() + 1 - box.height() - kBottomMargin; y >= area.top() + kTopMargin; y -= kStep) {
            box.moveTop(y);
            if (std::none_of(controls.begin(), controls.end(), [&](const QRect& c) { return c.intersects(box); }))
                return box;
        }
        return std::nullopt;
    };

    QRect area = nav->rect();
    // The message area is mapped into navigator coordinates and clipped to the navigator.
    if (screen)
        area = QRect(screen->mapTo(nav, screen->messageArea().topLeft()), screen->messageArea().size()) & nav->rect();
    // An area narrower than 240 + 2×16 = 272 px is too cramped, so the whole navigator is used
    // instead.
    if (area.width() < kMinWidth + 2 * kSideMargin)
        area = nav->rect();
    std::optional<QRect> box = freePlace(area);
    if (!box && area != nav->rect())
        box = freePlace(nav->rect());
    // Nothing is free anywhere, so the bar sits at the bottom of the area and covers what it must.
    if (!box) {
        box = sized(area);
        box->moveTop(area.bottom() + 1 - box->height() - kBottomMargin);
    }
    setGeometry(*box);
}

void SnackBar::placeLater()
{
    // If the bar is deleted before the zero-length timer fires, the call is dropped. A bar hidden
    // in the meantime is not moved.
    QPointer<SnackBar> self(this);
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
    // A faint shadow is drawn shifted 3 px down. The panel is then drawn 2.5 px shorter, so the
    // shadow's lower edge shows beneath it.
    painter.setBrush(QColor(0, 0, 0, 60));
    painter.drawRoundedRect(QRectF(rect()).adjusted(1, 3, -1, 0), 10, 10);
    painter.setBrush(QColor::fromRgba(color::panel));
    painter.setPen(QPen(withAlpha(color::cyan, 0.25), 1));
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -2.5), 10, 10);
}

// --- Navigator -----------------------------------------------------------------------

Navigator::Navigator(QWidget* parent) : QWidget(parent)
{
    // Screens added later stack above the snack bar until showTop raises it again.
    snack_ = new SnackBar(this);
}

Navigator::~Navigator()
{
    // Screens go with their parent; nobody waits for their results any more.
    for (Entry& entry : screens_)
        entry.onResult = nullptr;
}

Screen* Navigator::top() const { return screens_.empty() ? nullptr : screens_.back().screen; }

void Navigator::push(Screen* screen, ScreenResult onResult)
{
    // The focus on the screen being covered is remembered, so pop can restore it.
    if (!screens_.empty())
        screens_.back().focus = focusWidget();
    screen->setParent(this);
    screen->setGeometry(rect());
    screens_.push_back(Entry{screen, std::move(onResult), {}});
    showTop();
}

void Navigator::replace(Screen* screen, int fadeMilliseconds)
{
    // The old screen is grabbed only when a fade is wanted and the navigator is on screen;
    // otherwise before stays null and no overlay is made.
    QPixmap before;
    if (Screen* old = top()) {
        if (fadeMilliseconds > 0 && isVisible())
            before = old->grab();
        // The old entry's callback is dropped without being called. deleteLater keeps the old
        // screen alive until control returns to the event loop.
        screens_.pop_back();
        old->hide();
        old->deleteLater();
    }
    screen->setParent(this);
    screen->setGeometry(rect());
    screens_.push_back(Entry{screen, {}, {}});
    showTop();
    // Created after showTop, so the overlay lies above the new screen; the snack bar is then
    // raised above the overlay.
    if (!before.isNull())
        new FadeOverlay(before, fadeMilliseconds, this);
    snack_->raise();
}

void Navigator::crossFade(const std::function<void()>& change, int fadeMilliseconds)
{
    // Grabs the whole navigator, snack bar included, before change runs.
    const QPixmap before = fadeMilliseconds > 0 && isVisible() ? grab() : QPixmap();
    change();
    if (!before.isNull())
        new FadeOverlay(before, fadeMilliseconds, this);
    snack_->raise();
}

void Navigator::pop(Screen* screen, const QVariant& result)
{
    // Only the top screen can leave and the bottom one never does; a repeated leave from a screen
    // already popped returns here.
    if (screens_.empty() || screens_.back().screen != screen || screens_.size() < 2)
        return;
    Entry entry = std::move(screens_.back());
    screens_.pop_back();
    entry.screen->hide();
    entry.screen->deleteLater();
    showTop();
    // The saved focus comes back only if that widget still exists and is visible.
    if (QWidget* focus = screens_.back().focus; focus && focus->isVisible())
        focus->setFocus(Qt::OtherFocusReason);
    // Runs last, once the stack and the focus are settled, so it may push or pop in turn.
    if (entry.onResult)
        entry.onResult(result);
}

void Navigator::back()
{
    // With a single screen, back does nothing; otherwise the top screen decides.
    if (canPop())
        top()->requestBack();
}

bool Navigator::mayClose(const std::function<void()>& close)
{
    // A copy: a screen's answer may change the stack.
    std::vector<QPointer<Screen>> screens;
    for (const Entry& entry : screens_)
        screens.emplace_back(entry.screen);
    // Asks from the top down; the first refusal stops the walk, and screens deleted by an earlier
    // answer are skipped.
    for (auto it = screens.rbegin(); it != screens.rend(); ++it)
        if (*it && !(*it)->mayClose(close))
            return false;
    return true;
}

void Navigator::rebuildAll()
{
    // A copy: a rebuild may push or pop.
    std::vector<Screen*> screens;
    for (const Entry& entry : screens_)
        screens.push_back(entry.screen);
    // A screen popped during a rebuild is only scheduled for deletion, so its pointer still holds
    // until the loop ends.
    for (Screen* screen : screens) {
        // The back button's tooltip follows the language before the screen rebuilds its own
        // content.
        screen->scaffold()->retranslate();
        screen->rebuild();
    }
}

void Navigator::showTop()
{
    for (std::size_t i = 0; i + 1 < screens_.size(); ++i)
        screens_[i].screen->hide();
    if (Screen* screen = top()) {
        screen->show();
        screen->raise();
        // The focus moves only while the navigator is shown.
        if (isVisible())
            screen->setFocus(Qt::OtherFocusReason);
    }
    snack_->raise();
    // Placed later, because the new top screen's layout has not run yet.
    snack_->placeLater();
    updateBackButtons();
}

void Navigator::updateBackButtons()
{
    // Only the bottom screen, at index 0, has no back button.
    for (std::size_t i = 0; i < screens_.size(); ++i)
        screens_[i].screen->setCanGoBack(i > 0);
}

void Navigator::resizeEvent(QResizeEvent* event)
{
    // Hidden screens are resized too, so a pop uncovers a screen that already has the right size.
    for (const Entry& entry : screens_)
        entry.screen->setGeometry(QRect(QPoint(0, 0), event->size()));
    for (QObject* child : children())
        if (auto* overlay = dynamic_cast<FadeOverlay*>(child))
            overlay->setGeometry(rect());
    // Placed now, and again once the screens' layouts have caught up with the new size.
    if (snack_->isVisible()) {
        snack_->place();
        snack_->placeLater();
    }
}

} // namespace vt
