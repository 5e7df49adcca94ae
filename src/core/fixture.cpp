#include "core/fixture.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace vt {

namespace {

double readReal(const Json& map, const char* key, double fallback, double lo, double hi)
{
    auto it = map.find(key);
    if (it == map.end() || !it->is_number())
        return fallback;
    const double v = it->get<double>();
    if (!std::isfinite(v))
        return fallback;
    return std::clamp(v, lo, hi);
}

int readInt(const Json& map, const char* key, int fallback, int lo, int hi)
{
    auto it = map.find(key);
    if (it == map.end() || !it->is_number())
        return fallback;
    const double v = it->get<double>();
    if (std::isnan(v))
        return fallback;
    // Clamped before the cast so a huge value never overflows the integer.
    return static_cast<int>(std::clamp(std::round(v), static_cast<double>(lo), static_cast<double>(hi)));
}

} // namespace

std::string_view fixtureTypeName(FixtureType type)
{
    return type == FixtureType::ceiling ? "ceiling" : "floor";
}

FixtureParams FixtureParams::fromJson(const Json& input)
{
    static const Json empty = Json::object();
    const Json& map = input.is_object() ? input : empty;
    const FixtureParams d;
    FixtureParams p;
    if (auto it = map.find("type"); it != map.end() && it->is_string() && it->get<std::string>() == "ceiling")
        p.type = FixtureType::ceiling;
    p.height = readReal(map, "height", d.height, 200, 1800);
    p.poleD = readReal(map, "poleD", d.poleD, 26, 60);
    p.baseD = readReal(map, "baseD", d.baseD, 100, 300);
    p.baseH = readReal(map, "baseH", d.baseH, 16, 40);
    p.flutes = readInt(map, "flutes", d.flutes, 0, 16);
    p.channel = readReal(map, "channel", d.channel, 8, 16);
    p.printerZ = readReal(map, "printerZ", d.printerZ, 120, 500);
    p.bed = readReal(map, "bed", d.bed, 120, 500);
    p.clearance = readReal(map, "clearance", d.clearance, 0.2, 0.8);
    p.canopyD = readReal(map, "canopyD", d.canopyD, 70, 180);
    p.canopyH = readReal(map, "canopyH", d.canopyH, 30, 120);
    return p;
}

Json FixtureParams::toJson() const
{
    Json j = Json::object();
    j["type"] = std::string(fixtureTypeName(type));
    j["height"] = height;
    j["poleD"] = poleD;
    j["baseD"] = baseD;
    j["baseH"] = baseH;
    j["flutes"] = flutes;
    j["channel"] = channel;
    j["printerZ"] = printerZ;
    j["bed"] = bed;
    j["clearance"] = clearance;
    j["canopyD"] = canopyD;
    j["canopyH"] = canopyH;
    return j;
}

} // namespace vt
