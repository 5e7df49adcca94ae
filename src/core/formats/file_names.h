#pragma once
// Names that end up in exported file names. Texts are UTF-8; a byte that is not
// part of a well-formed UTF-8 sequence counts as one character of its own.
#include <cstddef>
#include <string>
#include <string_view>

namespace vt {

// Longest name safeFileName returns, in characters (code points).
inline constexpr std::size_t kSafeFileNameLength = 40;

// Replaces the accented Latin letters of Spanish, French, German and Portuguese
// by their bare letters ("ó" -> "o", "Ç" -> "C"), "ß" by "ss" and "œ" by "oe";
// every other character, other non-ASCII letters included, stays as it is.
std::string asciiName(std::string_view text);

// A name usable as (part of) a file name on every common file system:
// white space trimmed at both ends first, then every character removed that is
// not an ASCII letter or digit, "_", "-", a space or one of "áéíóúÁÉÍÓÚñÑüÜ",
// then spaces turned into "_". When nothing is left the fallback is used
// unchanged. Either is cut to its first kSafeFileNameLength characters.
// What is kept of the text never holds a path separator or a dot.
std::string safeFileName(std::string_view text, std::string_view fallback);

} // namespace vt
