#pragma once
// The platform glue of the `vitrelle` program, apart from main() so that it
// can be tested.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vt::host {

// The arguments after the program name as UTF-8. Linux hands them over as
// bytes; an argument that is not valid UTF-8 becomes an empty string, as a
// strict conversion would leave it.
std::vector<std::string> utf8Arguments(int argc, const char* const* argv);

// Why no window can be made, judged before the toolkit starts: a line for the
// user, or none when a display (or a platform that needs none) is there.
// `platform` is QT_QPA_PLATFORM, `display` DISPLAY, `wayland` WAYLAND_DISPLAY.
std::optional<std::string> missingDisplay(std::string_view platform, std::string_view display,
                                          std::string_view wayland);

} // namespace vt::host
