/*
 * Maps each kind of design to an icon glyph: lamp, fixture and monument have their own, while
 * litho and figure fall back to a picture icon. Only the home-screen card of a figure uses a
 * standing person.
 */
#include "ui/screens/home/kind_icons.h"

#include "ui/theme/vt_theme.h"

namespace vt {

char16_t kindIcon(DesignKind kind)
{
    switch (kind) {
    case DesignKind::lamp: return icon::lightbulb;
    case DesignKind::fixture: return icon::connector;
    case DesignKind::monument: return icon::classicalBuilding;
    case DesignKind::litho:
    case DesignKind::figure: break;
    }
    return icon::image;
}

char16_t kindCardIcon(DesignKind kind)
{
    return kind == DesignKind::figure ? icon::standingPerson : kindIcon(kind);
}

} // namespace vt
