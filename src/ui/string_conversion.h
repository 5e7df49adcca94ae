#pragma once
// The engine's texts are UTF-8 std::strings; the toolkit's are QStrings.
#include <QString>

#include <string>
#include <string_view>

namespace vt {

// A UTF-8 std::string as a QString, and back.
QString qs(std::string_view utf8);
std::string u8(const QString& text);

} // namespace vt
