/*
 * Decides which design kinds take photos and proposes an automatic crop for a new photo. Each
 * kind's crop tolerance is read from its parameter map.
 */
#include "core/build/design_photos.h"

#include "core/photo/auto_crop.h"
#include "core/kinds/figure.h"
#include "core/kinds/monument.h"

namespace vt {

bool usesPhoto(DesignKind kind)
{
    return kind == DesignKind::litho || kind == DesignKind::figure || kind == DesignKind::monument;
}

double cropTolerance(DesignKind kind, const Json& params, bool second)
{
    switch (kind) {
    case DesignKind::figure:
        // Read through the parameter record, so the record's bounds for "tolerance" apply.
        return FigureParams::fromJson(params).tolerance;
    case DesignKind::monument: {
        const MonumentParams p = MonumentParams::fromJson(params);
        return second ? p.tolerance2 : p.tolerance;
    }
    default:
        return kDefaultCropTolerance;
    }
}

CropRect proposeCrop(DesignKind kind, const Json& params, const Pixels& photo, bool second)
{
    // Every kind but litho gets a crop around the subject.
    return autoCrop(photo, kind != DesignKind::litho, cropTolerance(kind, params, second));
}

} // namespace vt
