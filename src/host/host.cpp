/*
 * Turns command-line arguments into checked UTF-8 strings, and decides from the platform and
 * display variables whether a window can be opened before the toolkit starts.
 */
#include "host/host.h"

#include "l10n/utf8.h"

namespace vt::host {

std::vector<std::string> utf8Arguments(int argc, const char* const* argv)
{
    std::vector<std::string> arguments;
    for (int i = 1; i < argc; ++i) {
        // A null entry in argv counts as an empty argument.
        const std::string_view argument = argv[i] ? std::string_view(argv[i]) : std::string_view();
        arguments.emplace_back(isUtf8(argument) ? std::string(argument) : std::string());
    }
    return arguments;
}

std::optional<std::string> missingDisplay(std::string_view platform, std::string_view display,
                                          std::string_view wayland)
{
    // A platform named explicitly that needs no display server (offscreen,
    // vnc, eglfs…) is left to the toolkit.
    const bool needsServer = platform.empty() || platform.starts_with("xcb") || platform.starts_with("wayland");
    if (!needsServer)
        return std::nullopt;
    // A platform forced to one server rules out the other. For example, "wayland" with only
    // DISPLAY set leaves neither server possible and returns the message, while an empty platform
    // accepts either variable.
    const bool xcbPossible = !display.empty() && !platform.starts_with("wayland");
    const bool waylandPossible = !wayland.empty() && !platform.starts_with("xcb");
    if (xcbPossible || waylandPossible)
        return std::nullopt;
    return std::string("vitrelle: cannot open a window: no display (neither DISPLAY nor WAYLAND_DISPLAY "
                       "is set); vitrelle-cli works without one");
}

} // namespace vt::host
