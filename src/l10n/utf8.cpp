/*
 * Decodes strict UTF-8 by the lead byte and a narrowed range for the first continuation byte.
 * isUtf8 walks the whole text with it and stops at the first malformed sequence.
 */
#include "l10n/utf8.h"

#include <cstdint>

namespace vt {

std::optional<char32_t> nextCodePoint(std::string_view text, std::size_t& pos)
{
    const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(text[i]); };
    const std::uint8_t lead = byte(pos++);
    if (lead < 0x80)
        return lead;
    int more = 0;
    char32_t cp = 0;
    // The range the second byte must lie in rules out overlong forms,
    // surrogates and values past U+10FFFF.
    std::uint8_t low = 0x80, high = 0xBF;
    // Leads C0, C1 and F5 to FF fall to the else branch. Example: C3 A9 gives cp 3, then (3 << 6)
    // | 0x29 = U+00E9.
    if (lead >= 0xC2 && lead <= 0xDF) {
        more = 1;
        cp = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        more = 2;
        cp = lead & 0x0F;
        if (lead == 0xE0)
            low = 0xA0;
        if (lead == 0xED)
            high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        more = 3;
        cp = lead & 0x07;
        if (lead == 0xF0)
            low = 0x90;
        if (lead == 0xF4)
            high = 0x8F;
    } else {
        return std::nullopt;
    }
    for (int i = 0; i < more; ++i) {
        if (pos >= text.size() || byte(pos) < low || byte(pos) > high)
            return std::nullopt;
        cp = (cp << 6) | (byte(pos++) & 0x3F);
        // Only the first continuation byte has the narrowed range; later ones take the full 80 to
        // BF.
        low = 0x80;
        high = 0xBF;
    }
    return cp;
}

bool isUtf8(std::string_view text)
{
    for (std::size_t pos = 0; pos < text.size();)
        if (!nextCodePoint(text, pos))
            return false;
    return true;
}

} // namespace vt
