#pragma once
#include "core/build/design.h"

namespace vt {

// The icon of a kind in cards and thumbnails.
char16_t kindIcon(DesignKind kind);
// The icon of a kind's card on the home screen.
char16_t kindCardIcon(DesignKind kind);

} // namespace vt
