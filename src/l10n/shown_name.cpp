/*
 * Cleans a stored design name for display: it walks the UTF-8 text code point by code point, drops
 * direction controls, turns control characters and bytes that do not decode into U+FFFD, and
 * re-encodes the rest. A name made only of blank characters gives the fallback instead.
 */
#include "l10n/shown_name.h"

#include <cstdint>

#include "l10n/utf8.h"

namespace vt {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

void appendUtf8(std::string& out, char32_t cp)
{
    if (cp < 0x80) {
        out += char(cp);
    } else if (cp < 0x800) {
        out += char(0xC0 | (cp >> 6));
        out += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += char(0xE0 | (cp >> 12));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    } else {
        out += char(0xF0 | (cp >> 18));
        out += char(0x80 | ((cp >> 12) & 0x3F));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    }
}

bool isDirectionControl(char32_t cp) { return (cp >= 0x202A && cp <= 0x202E) || (cp >= 0x2066 && cp <= 0x2069); }

bool isControl(char32_t cp) { return cp < 0x20 || (cp >= 0x7F && cp <= 0x9F) || cp == 0x2028 || cp == 0x2029; }

// Characters that leave no mark: white space, the invisible format
// characters and the direction controls.
bool isBlank(char32_t cp)
{
    return cp == 0x20 || (cp >= 0x09 && cp <= 0x0D) || cp == 0x85 || cp == 0xA0 || cp == 0xAD || cp == 0x061C
           || cp == 0x1680 || cp == 0x180E || (cp >= 0x2000 && cp <= 0x200F) || (cp >= 0x2028 && cp <= 0x202F)
           || (cp >= 0x205F && cp <= 0x2064) || (cp >= 0x2066 && cp <= 0x2069) || cp == 0x3000 || cp == 0xFEFF;
}

} // namespace

std::string shownName(std::string_view stored, std::string_view fallback)
{
    std::string out;
    out.reserve(stored.size());
    bool blank = true;
    for (std::size_t pos = 0; pos < stored.size();) {
        // The loop relies on nextCodePoint to move pos past what it read; a sequence it cannot
        // decode yields U+FFFD.
        const char32_t cp = nextCodePoint(stored, pos).value_or(kReplacement);
        // Blankness is judged before direction controls are dropped, so a name made only of such
        // controls gives the fallback.
        blank = blank && isBlank(cp);
        if (isDirectionControl(cp))
            continue;
        appendUtf8(out, isControl(cp) ? kReplacement : cp);
    }
    return blank ? std::string(fallback) : out;
}

} // namespace vt
