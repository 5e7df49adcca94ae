/*
 * Splits UTF-8 text into characters and builds the two name filters on them. nextChar decodes one
 * code point or marks one stray byte as invalid, and characters and codePoints run it over a whole
 * text. The filters' tables are built once, on first use, from UTF-8 literals through codePoints.
 * Both filters test the decoded characters but copy each kept character's own bytes, so a byte
 * that is not valid UTF-8 can pass through unchanged.
 */
#include "core/formats/file_names.h"

#include <algorithm>
#include <vector>

namespace vt {
namespace {

// One character of a UTF-8 text: its code point, or kInvalid for a byte that
// does not start a well-formed sequence, and the bytes it was read from.
struct Utf8Char {
    static constexpr char32_t kInvalid = 0xFFFFFFFF;
    char32_t code;
    std::string_view bytes;
};

// Decodes from the lead byte's high bits. For example "é" is C3 A9: C3 gives length 2 and code 3,
// and then (3 << 6) | 0x29 = 0xE9. A few cases give kInvalid over that one byte, so the caller
// resumes at the next byte: a stray continuation byte or a lead of F8 and above, a sequence cut
// short by the end of the text, a bad continuation byte, or an over-long form such as C0 80.
Utf8Char nextChar(std::string_view text, std::size_t at)
{
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    std::size_t length = 0;
    char32_t code = 0;
    char32_t least = 0;
    if (lead < 0x80)
        return {lead, text.substr(at, 1)};
    if ((lead & 0xE0) == 0xC0) {
        length = 2, code = lead & 0x1F, least = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, code = lead & 0x0F, least = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, code = lead & 0x07, least = 0x10000;
    } else {
        return {Utf8Char::kInvalid, text.substr(at, 1)};
    }
    if (at + length > text.size())
        return {Utf8Char::kInvalid, text.substr(at, 1)};
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80)
            return {Utf8Char::kInvalid, text.substr(at, 1)};
        code = (code << 6) | (byte(at + i) & 0x3F);
    }
    // Over-long forms, surrogates and values past Unicode are not characters.
    if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return {Utf8Char::kInvalid, text.substr(at, 1)};
    return {code, text.substr(at, length)};
}

std::vector<Utf8Char> characters(std::string_view text)
{
    std::vector<Utf8Char> out;
    // There is at most one entry per byte. Every entry covers at least one byte, so the loop
    // always advances. The views point into text, which must outlive the result.
    out.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        out.push_back(nextChar(text, at));
        at += out.back().bytes.size();
    }
    return out;
}

// The code points of a UTF-8 literal, so the tables below read as text.
std::u32string codePoints(std::string_view text)
{
    std::u32string out;
    for (const Utf8Char& c : characters(text))
        out.push_back(c.code);
    return out;
}

// The Unicode White_Space characters plus U+FEFF, the byte order mark.
bool isWhiteSpace(char32_t c)
{
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680
        || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F
        || c == 0x3000 || c == 0xFEFF;
}

bool isAsciiAlnum(char32_t c)
{
    return (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z') || (c >= U'0' && c <= U'9');
}

// Advances by whole characters, so a multi-byte character is never cut: the first 3 of "ñandú" are
// "ñan", 4 bytes.
std::string firstChars(std::string_view text, std::size_t count)
{
    std::size_t at = 0;
    for (std::size_t n = 0; n < count && at < text.size(); ++n)
        at += nextChar(text, at).bytes.size();
    return std::string(text.substr(0, at));
}

} // namespace

std::string asciiName(std::string_view text)
{
    static const std::u32string accented = codePoints("áàâäãÁÀÂÄÃéèêëÉÈÊËíìîïÍÌÎÏóòôöõÓÒÔÖÕúùûüÚÙÛÜñÑçÇ");
    static constexpr std::string_view bare = "aaaaaAAAAAeeeeEEEEiiiiIIIIoooooOOOOOuuuuUUUUnNcC";
    static_assert(bare.size() == 48);

    std::string out;
    out.reserve(text.size());
    for (const Utf8Char& c : characters(text)) {
        // Position i of accented pairs with position i of bare. Any character not in the table, an
        // invalid byte included, is copied as its own bytes.
        const std::size_t at = accented.find(c.code);
        if (at != std::u32string::npos)
            out += bare[at];
        else if (c.code == U'ß')
            out += "ss";
        else if (c.code == U'œ')
            out += "oe";
        else
            out += c.bytes;
    }
    return out;
}

std::string safeFileName(std::string_view text, std::string_view fallback)
{
    static const std::u32string accentsKept = codePoints("áéíóúÁÉÍÓÚñÑüÜ");

    std::vector<Utf8Char> chars = characters(text);
    const auto blank = [](const Utf8Char& c) { return isWhiteSpace(c.code); };
    const auto first = std::find_if_not(chars.begin(), chars.end(), blank);
    // Searching backward only down to first makes an all-blank text an empty range.
    const auto last = std::find_if_not(chars.rbegin(), std::make_reverse_iterator(first), blank).base();

    std::string kept;
    for (auto c = first; c != last; ++c) {
        // Only U+0020 becomes "_". Tabs, no-break spaces, dots and slashes inside the text are
        // dropped: "  Lámpara de pie.stl " gives "Lámpara_de_piestl".
        if (c->code == U' ')
            kept += '_';
        else if (isAsciiAlnum(c->code) || c->code == U'_' || c->code == U'-'
                 || accentsKept.find(c->code) != std::u32string::npos)
            kept += c->bytes;
    }
    return firstChars(kept.empty() ? fallback : std::string_view(kept), kSafeFileNameLength);
}

} // namespace vt
