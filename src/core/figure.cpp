/*
 * Converts a figure's parameters between the typed record and its JSON map. fromJson reads each
 * key with a fallback and, for numbers, lower and upper bounds. toJson writes every field back
 * under the same keys.
 */
#include "core/figure.h"

#include "core/param_read.h"

namespace vt {

FigureParams FigureParams::fromJson(const Json& map)
{
    FigureParams p;
    // A missing or unrecognized mode falls back to stand.
    p.mode = params::readEnum<FigureMode>(map, "mode", kFigureModeNames, FigureMode::stand);
    // Each number falls back to the record's own initial value and is read with the bounds given
    // here, 25 to 250 for the size.
    p.size = params::readReal(map, "size", p.size, 25, 250);
    p.relief = params::readReal(map, "relief", p.relief, 0, 6);
    p.base = params::readReal(map, "base", p.base, 1.2, 6);
    p.tolerance = params::readReal(map, "tolerance", p.tolerance, 0.04, 0.5);
    // Background removal is on unless the map says otherwise.
    p.removeBg = params::readFlag(map, "removeBg", true);
    p.brightness = params::readReal(map, "brightness", p.brightness, -0.5, 0.5);
    p.contrast = params::readReal(map, "contrast", p.contrast, 0.5, 2.0);
    p.invert = params::readFlag(map, "invert", false);
    return p;
}

Json FigureParams::toJson() const
{
    Json j = Json::object();
    j["mode"] = std::string(figureModeName(mode));
    j["size"] = size;
    j["relief"] = relief;
    j["base"] = base;
    j["tolerance"] = tolerance;
    j["removeBg"] = removeBg;
    j["brightness"] = brightness;
    j["contrast"] = contrast;
    j["invert"] = invert;
    return j;
}

} // namespace vt
