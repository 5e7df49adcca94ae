#pragma once
// How a design's name is shown: the stored name is the user's (and a stored
// state file may hold anything), but what the screens draw must read the same
// as what it names. Qt-free: UTF-8 in, UTF-8 out.
#include <string>
#include <string_view>

namespace vt {

// The name as every screen shows it (home cards, the delete question, the
// editor's title):
// - direction overrides, embeddings and isolates (U+202A–U+202E,
//   U+2066–U+2069) are dropped, so that no name can show its letters in an
//   order other than the one they are stored in ("…\u202Elts.exe" would
//   otherwise read "…exe.stl");
// - C0 and C1 control characters, DEL, the line and paragraph separators
//   and bytes that are not UTF-8 each become U+FFFD, visible and harmless;
// - a name that shows nothing (empty, or only white space and invisible
//   format characters) gives `fallback` instead (the kind's name, or nothing
//   where an unnamed design shows no name).
// Everything else, right-to-left letters and the plain marks U+200E/U+200F
// included, is kept as it is.
std::string shownName(std::string_view stored, std::string_view fallback);

} // namespace vt
