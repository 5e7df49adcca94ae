#include "ui/app_scope.h"

#include <QWidget>

#include "ui/vitrelle_app.h"

namespace vt {

AppScope* AppScope::of(const QWidget* widget)
{
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        if (const auto* app = qobject_cast<const VitrelleApp*>(w))
            return &app->scope();
    }
    return nullptr;
}

} // namespace vt
