#pragma once
// Measures shared by the home screen and its cards.

namespace vt {

// The width of the home screen's column, and the width its cards ask for.
inline constexpr int kHomeWidth = 900;

} // namespace vt
