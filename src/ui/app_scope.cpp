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

QString qs(std::string_view utf8) { return QString::fromUtf8(utf8.data(), qsizetype(utf8.size())); }

std::string u8(const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    return std::string(bytes.constData(), std::size_t(bytes.size()));
}

} // namespace vt
