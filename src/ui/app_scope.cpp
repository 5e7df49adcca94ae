#include "ui/app_scope.h"

#include <QWidget>

#include "app/files.h"
#include "ui/thumbnails.h"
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

void AppScope::deletePhoto(const QString& name) const
{
    files_.deletePhoto(name);
    thumbnails_.forget(name);
}

} // namespace vt
