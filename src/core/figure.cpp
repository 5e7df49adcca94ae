#include "core/figure.h"

#include <array>

#include "core/param_map.h"

namespace vt {
namespace {

constexpr std::array<std::string_view, 3> kFigureModeNames{"stand", "keychain", "medal"};

} // namespace

std::string_view figureModeName(FigureMode mode) { return kFigureModeNames[static_cast<std::size_t>(mode)]; }

std::optional<FigureMode> figureModeFromName(std::string_view name)
{
    return params::byName<FigureMode>(kFigureModeNames, name);
}

FigureParams FigureParams::fromJson(const Json& map)
{
    FigureParams p;
    if (const auto name = params::text(map, "mode"))
        p.mode = figureModeFromName(*name).value_or(FigureMode::stand);
    p.size = params::real(map, "size", p.size, 25, 250);
    p.relief = params::real(map, "relief", p.relief, 0, 6);
    p.base = params::real(map, "base", p.base, 1.2, 6);
    p.tolerance = params::real(map, "tolerance", p.tolerance, 0.04, 0.5);
    p.removeBg = params::flag(map, "removeBg", true);
    p.brightness = params::real(map, "brightness", p.brightness, -0.5, 0.5);
    p.contrast = params::real(map, "contrast", p.contrast, 0.5, 2.0);
    p.invert = params::flag(map, "invert", false);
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
