/*
 * Converts between UTF-8 std::strings and QStrings with explicit lengths, so embedded null
 * characters survive both ways.
 */
#include "ui/string_conversion.h"

namespace vt {

QString qs(std::string_view utf8) { return QString::fromUtf8(utf8.data(), qsizetype(utf8.size())); }

std::string u8(const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    return std::string(bytes.constData(), std::size_t(bytes.size()));
}

} // namespace vt
