#include "host/host.h"

namespace vt::host {

bool isUtf8(std::string_view bytes)
{
    std::size_t i = 0;
    while (i < bytes.size()) {
        const auto lead = static_cast<unsigned char>(bytes[i]);
        int extra = 0;
        char32_t cp = 0;
        if (lead < 0x80) {
            ++i;
            continue;
        } else if (lead >= 0xC2 && lead <= 0xDF) {
            extra = 1;
            cp = lead & 0x1F;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            extra = 2;
            cp = lead & 0x0F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            extra = 3;
            cp = lead & 0x07;
        } else {
            return false;
        }
        if (i + std::size_t(extra) >= bytes.size())
            return false;
        for (int k = 1; k <= extra; ++k) {
            const auto next = static_cast<unsigned char>(bytes[i + std::size_t(k)]);
            if ((next & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (next & 0x3F);
        }
        const bool overlong = (extra == 2 && cp < 0x800) || (extra == 3 && cp < 0x10000);
        if (overlong || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF)
            return false;
        i += std::size_t(extra) + 1;
    }
    return true;
}

std::vector<std::string> utf8Arguments(int argc, const char* const* argv)
{
    std::vector<std::string> arguments;
    for (int i = 1; i < argc; ++i) {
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
    const bool xcbPossible = !display.empty() && !platform.starts_with("wayland");
    const bool waylandPossible = !wayland.empty() && !platform.starts_with("xcb");
    if (xcbPossible || waylandPossible)
        return std::nullopt;
    return std::string("vitrelle: cannot open a window: no display (neither DISPLAY nor WAYLAND_DISPLAY "
                       "is set); vitrelle-cli works without one");
}

} // namespace vt::host
