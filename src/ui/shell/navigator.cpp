/*
 * Implements the window's screen stack, with one Entry per screen holding the callback that awaits
 * its result and the focus to restore. push, replace and pop change the stack, and each ends in
 * showTop. showTop hides every screen but the top, raises and schedules the snack bar, and
 * refreshes each screen's back button. replace and crossFade lay a fading picture of the old look
 * over the new one. mayClose and showStateOnEveryScreen walk copies of the stack, because the
 * screens they call may change it.
 */
#include "ui/shell/navigator.h"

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
    // The overlay ignores the mouse, so the new screen beneath gets the clicks. It deletes itself,
    // with its child animation, when the fade ends.
    FadeOverlay(QPixmap picture, int milliseconds, QWidget* parent) : QWidget(parent), picture_(std::move(picture))
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setGeometry(parent->rect());
        auto* fade = new QVariantAnimation(this);
        fade->setStartValue(1.0);
        fade->setEndValue(0.0);
        fade->setDuration(milliseconds);
        fade->setEasingCurve(QEasingCurve::InOutQuad);
        connect(fade, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
            opacity_ = v.toDouble();
            update();
        });
        connect(fade, &QVariantAnimation::finished, this, &QObject::deleteLater);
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

Navigator::Navigator(QWidget* parent) : QWidget(parent)
{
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
    // Remembered so pop can give the focus back to the covered screen.
    if (!screens_.empty())
        screens_.back().focus = focusWidget();
    screen->setParent(this);
    screen->setGeometry(rect());
    screens_.push_back(Entry{screen, std::move(onResult), {}});
    showTop();
}

void Navigator::replace(Screen* screen, int fadeMilliseconds)
{
    QPixmap before;
    if (Screen* old = top()) {
        if (fadeMilliseconds > 0 && isVisible())
            before = old->grab();
        // The old entry's callback is dropped without being called. deleteLater keeps the old
        // screen alive until the event loop resumes.
        screens_.pop_back();
        old->hide();
        old->deleteLater();
    }
    screen->setParent(this);
    screen->setGeometry(rect());
    screens_.push_back(Entry{screen, {}, {}});
    showTop();
    if (!before.isNull())
        new FadeOverlay(before, fadeMilliseconds, this);
    snack_->raise();
}

void Navigator::crossFade(const std::function<void()>& change, int fadeMilliseconds)
{
    const QPixmap before = fadeMilliseconds > 0 && isVisible() ? grab() : QPixmap();
    change();
    if (!before.isNull())
        new FadeOverlay(before, fadeMilliseconds, this);
    snack_->raise();
}

void Navigator::pop(Screen* screen, const QVariant& result)
{
    // Only the top screen leaves and the last one never does, so a second leave from an already
    // popped screen returns here.
    if (screens_.empty() || screens_.back().screen != screen || screens_.size() < 2)
        return;
    Entry entry = std::move(screens_.back());
    screens_.pop_back();
    entry.screen->hide();
    entry.screen->deleteLater();
    showTop();
    if (QWidget* focus = screens_.back().focus; focus && focus->isVisible())
        focus->setFocus(Qt::OtherFocusReason);
    // Runs last, once the stack and the focus are settled, so it may push or pop in turn.
    if (entry.onResult)
        entry.onResult(result);
}

void Navigator::back()
{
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

void Navigator::showStateOnEveryScreen()
{
    // A copy: a screen showing the state may push or pop.
    std::vector<Screen*> screens;
    for (const Entry& entry : screens_)
        screens.push_back(entry.screen);
    for (Screen* screen : screens) {
        // The back button's tooltip follows the language before the screen shows the state.
        screen->scaffold()->retranslate();
        screen->showState();
    }
}

void Navigator::showTop()
{
    for (std::size_t i = 0; i + 1 < screens_.size(); ++i)
        screens_[i].screen->hide();
    if (Screen* screen = top()) {
        screen->show();
        screen->raise();
        if (isVisible())
            screen->setFocus(Qt::OtherFocusReason);
    }
    snack_->raise();
    snack_->placeLater();
    updateBackButtons();
}

void Navigator::updateBackButtons()
{
    // Index 0, the bottom screen, is the only one without a back button.
    for (std::size_t i = 0; i < screens_.size(); ++i)
        screens_[i].screen->setCanGoBack(i > 0);
}

void Navigator::resizeEvent(QResizeEvent* event)
{
    // Hidden screens are resized as well, so a pop uncovers a screen that already has the right
    // size.
    for (const Entry& entry : screens_)
        entry.screen->setGeometry(QRect(QPoint(0, 0), event->size()));
    for (QObject* child : children())
        if (auto* overlay = dynamic_cast<FadeOverlay*>(child))
            overlay->setGeometry(rect());
    if (snack_->isVisible()) {
        snack_->place();
        snack_->placeLater();
    }
}

} // namespace vt
