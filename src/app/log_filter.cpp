#include "app/log_filter.h"

#include <QLoggingCategory>

namespace vt {

void quietImageReaderMessages()
{
    // Rules set here override Qt's logging configuration files; the
    // QT_LOGGING_RULES variable overrides them in turn.
    QLoggingCategory::setFilterRules(QStringLiteral("qt.gui.imageio*=false"));
}

} // namespace vt
