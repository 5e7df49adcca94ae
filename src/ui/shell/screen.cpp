/*
 * Builds each screen inside its own scaffold and routes leaving through the navigator that holds
 * it, found as the parent widget; before a push there is none, so leave() does nothing.
 */
#include "ui/shell/screen.h"

#include <QVBoxLayout>

#include "ui/shell/navigator.h"
#include "ui/shell/scaffold.h"

namespace vt {

Screen::Screen(AppScope& scope, QWidget* parent) : QWidget(parent), scope_(scope)
{
    setFocusPolicy(Qt::ClickFocus);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    scaffold_ = new VtScaffold(this);
    layout->addWidget(scaffold_);
    // Only the top screen answers its back button, so a click on a hidden screen's scaffold can
    // never pop a different screen.
    connect(scaffold_, &VtScaffold::backRequested, this, [this] {
        if (Navigator* nav = navigator(); nav && nav->top() == this)
            requestBack();
    });
}

Navigator* Screen::navigator() const { return qobject_cast<Navigator*>(parentWidget()); }

void Screen::setCanGoBack(bool canGoBack)
{
    canGoBack_ = canGoBack;
    scaffold_->setCanGoBack(canGoBack);
}

void Screen::leave(const QVariant& result)
{
    if (Navigator* nav = navigator())
        nav->pop(this, result);
}

} // namespace vt
