/*
 * Names the monument modes and converts monument parameters to and from a parameter map. fromJson
 * reads each key tolerantly through the param_map helpers, and toJson writes every field back.
 */
#include "core/monument.h"

#include <array>

#include "core/param_map.h"

namespace vt {
namespace {

constexpr std::array<std::string_view, 2> kMonumentModeNames{"symmetric", "twoPhotos"};

} // namespace

// Indexes the name table by the enumeration's value, so the table must list names in the
// enumeration's order.
std::string_view monumentModeName(MonumentMode mode) { return kMonumentModeNames[static_cast<std::size_t>(mode)]; }

std::optional<MonumentMode> monumentModeFromName(std::string_view name)
{
    return params::byName<MonumentMode>(kMonumentModeNames, name);
}

MonumentParams MonumentParams::fromJson(const Json& map)
{
    MonumentParams p;
    if (const auto name = params::text(map, "mode"))
        p.mode = monumentModeFromName(*name).value_or(MonumentMode::symmetric);
    p.height = params::real(map, "height", p.height, 40, 250);
    p.depth = params::real(map, "depth", p.depth, 0.3, 3.0);
    // The fallback is the literal true, which equals the member default.
    p.base = params::flag(map, "base", true);
    p.baseT = params::real(map, "baseT", p.baseT, 1.2, 6.0);
    p.tolerance = params::real(map, "tolerance", p.tolerance, 0.04, 0.5);
    p.tolerance2 = params::real(map, "tolerance2", p.tolerance2, 0.04, 0.5);
    return p;
}

Json MonumentParams::toJson() const
{
    Json j = Json::object();
    j["mode"] = std::string(monumentModeName(mode));
    j["height"] = height;
    j["depth"] = depth;
    j["base"] = base;
    j["baseT"] = baseT;
    j["tolerance"] = tolerance;
    j["tolerance2"] = tolerance2;
    return j;
}

} // namespace vt
