/*
 * Turns photo brightness into a level, carries lithophane settings to and from a parameter map,
 * and predicts each shape's finished outer size from the width, the photo's aspect, the thickness
 * and the foot.
 */
#include "core/litho.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "core/param_read.h"

namespace vt {

double Tone::level(double lum) const
{
    // Example: lum 0.8, contrast 2 and brightness 0 give 0.3·2 + 0.5 = 1.1, clamped to 1, or 0
    // when inverted.
    const double s = std::clamp((lum - 0.5) * contrast + 0.5 + brightness, 0.0, 1.0);
    return invert ? 1 - s : s;
}

LithoParams LithoParams::fromJson(const Json& map)
{
    using namespace params;
    const LithoParams d;
    LithoParams p;
    p.shape = readEnum(map, "shape", kLithoShapeNames, d.shape);
    p.width = readReal(map, "width", d.width, 40, 300);
    p.tMin = readReal(map, "tMin", d.tMin, 0.4, 2.0);
    p.tMax = readReal(map, "tMax", d.tMax, 1.5, 6.0);
    p.frame = readReal(map, "frame", d.frame, 0, 10);
    p.brightness = readReal(map, "brightness", d.brightness, -0.5, 0.5);
    p.contrast = readReal(map, "contrast", d.contrast, 0.5, 2.0);
    p.invert = readFlag(map, "invert", d.invert);
    p.curveDeg = readReal(map, "curveDeg", d.curveDeg, 30, 180);
    p.foot = readFlag(map, "foot", d.foot);
    p.baseHole = readReal(map, "baseHole", d.baseHole, 0, 120);
    return p;
}

Json LithoParams::toJson() const
{
    Json j = Json::object();
    j["shape"] = std::string(lithoShapeName(shape));
    j["width"] = width;
    j["tMin"] = tMin;
    j["tMax"] = tMax;
    j["frame"] = frame;
    j["brightness"] = brightness;
    j["contrast"] = contrast;
    j["invert"] = invert;
    j["curveDeg"] = curveDeg;
    j["foot"] = foot;
    j["baseHole"] = baseHole;
    return j;
}

std::array<double, 3> lithoSize(const LithoParams& p, double aspect)
{
    // !(aspect > 0) also catches NaN.
    if (!(aspect > 0) || !std::isfinite(aspect))
        aspect = 1;
    const double w = p.width;
    const double h = w / aspect;
    const double footY = p.foot ? 16 : 0;
    const double footZ = p.foot ? 3 : 0;
    switch (p.shape) {
    case LithoShape::flat:
    case LithoShape::heart:
        return {w, p.tMax + footY, h + footZ};
    case LithoShape::curved: {
        // The width is the arc length, so R = w / θ; X is the chord 2R·sin(θ/2) and Y the sagitta
        // plus thickness and foot. Example: 120 mm at 120° gives R ≈ 57.3, X ≈ 99.2 and Y ≈ 28.6 +
        // 3 + 16 = 47.6.
        const double theta = p.curveDeg * std::numbers::pi / 180;
        const double radius = w / theta;
        return {radius * 2 * std::sin(theta / 2), radius * (1 - std::cos(theta / 2)) + p.tMax + footY, h + footZ};
    }
    case LithoShape::cylinder: {
        const double d = w / std::numbers::pi;
        // The width is the circumference; a base ring (baseHole > 0) adds 6 mm across and 3 mm of
        // height.
        return p.baseHole > 0 ? std::array<double, 3>{d + 6, d + 6, h + 3} : std::array<double, 3>{d, d, h};
    }
    }
    return {w, p.tMax, h};
}

} // namespace vt
