#pragma once
// UTF-8 read one code point at a time, strictly: no overlong forms, no
// surrogates, nothing above U+10FFFF. Qt-free, for the places that judge
// bytes from outside (names in a stored state, command-line arguments).
#include <optional>
#include <string_view>

namespace vt {

// The code point of `text` that starts at `pos`, which moves past it; none
// when the bytes there are malformed, and then `pos` moves past their longest
// valid beginning (at least one byte), as decoders commonly do.
std::optional<char32_t> nextCodePoint(std::string_view text, std::size_t& pos);

// True when `text` is well-formed UTF-8.
bool isUtf8(std::string_view text);

} // namespace vt
