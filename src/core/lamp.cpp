#include "core/lamp.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "core/param_read.h"

namespace vt {

std::optional<LampProfile> profilePreset(std::string_view name)
{
    for (const ProfilePreset& preset : kProfilePresets)
        if (preset.name == name)
            return preset.factors;
    return std::nullopt;
}

LampParams LampParams::fromJson(const Json& map)
{
    using namespace params;
    const LampParams d;
    LampParams p;
    p.height = readReal(map, "height", d.height, 40, 300);
    p.diameter = readReal(map, "diameter", d.diameter, 40, 250);
    if (const Json* list = entry(map, "profile"); list && list->is_array() && list->size() == p.profile.size()) {
        for (std::size_t i = 0; i < p.profile.size(); ++i) {
            const Json& e = (*list)[i];
            const double x = e.is_number() ? e.get<double>() : NAN;
            p.profile[i] = std::isfinite(x) ? std::clamp(x, 0.15, 1.0) : 1.0;
        }
    }
    p.twist = readReal(map, "twist", d.twist, -360, 360);
    p.ribs = readInt(map, "ribs", d.ribs, 0, 48);
    p.ribDepth = readReal(map, "ribDepth", d.ribDepth, 0, 0.25);
    p.waves = readInt(map, "waves", d.waves, 0, 16);
    p.waveDepth = readReal(map, "waveDepth", d.waveDepth, 0, 0.2);
    p.wall = readReal(map, "wall", d.wall, 0.8, 4.0);
    p.pattern = readEnum(map, "pattern", kHolePatternNames, d.pattern);
    p.holeSize = readReal(map, "holeSize", d.holeSize, 2, 20);
    p.base = readEnum(map, "base", kLampBaseNames, d.base);
    p.customHole = readReal(map, "customHole", d.customHole, 10, 120);
    return p;
}

Json LampParams::toJson() const
{
    Json j = Json::object();
    j["height"] = height;
    j["diameter"] = diameter;
    j["profile"] = Json::array();
    for (const double f : profile)
        j["profile"].push_back(f);
    j["twist"] = twist;
    j["ribs"] = ribs;
    j["ribDepth"] = ribDepth;
    j["waves"] = waves;
    j["waveDepth"] = waveDepth;
    j["wall"] = wall;
    j["pattern"] = std::string(holePatternName(pattern));
    j["holeSize"] = holeSize;
    j["base"] = std::string(lampBaseName(base));
    j["customHole"] = customHole;
    return j;
}

double lampBaseHole(const LampParams& p)
{
    switch (p.base) {
    case LampBase::none: return 0;
    case LampBase::e14: return 29;
    case LampBase::e27: return 40.5;
    case LampBase::led: return 39;
    case LampBase::custom: return p.customHole;
    }
    return 0;
}

double profileAt(std::span<const double> p, double t)
{
    const int n = static_cast<int>(p.size());
    if (n == 0)
        return 1.0;
    if (n == 1)
        return p[0];
    // A NaN height would index outside the list; treat it as the bottom.
    t = std::isnan(t) ? 0.0 : std::clamp(t, 0.0, 1.0);
    const int b = n - 1;
    int s = static_cast<int>(std::floor(t * b));
    if (s >= b)
        s = n - 2;
    auto at = [&](int i) { return p[static_cast<std::size_t>(std::clamp(i, 0, b))]; };
    const double p0 = at(s - 1), p1 = at(s), p2 = at(s + 1), p3 = at(s + 2);
    const double u = t * b - s;
    const double r = 0.5 * (2 * p1 + (p2 - p0) * u + (2 * p0 - 5 * p1 + 4 * p2 - p3) * u * u +
                            (3 * p1 - p0 - 3 * p2 + p3) * u * u * u);
    return std::clamp(r, 0.1, 1.2);
}

double lampRadius(const LampParams& p, double theta, double t)
{
    double r = p.diameter / 2 * profileAt(p.profile, t);
    if (p.ribs > 0) {
        const double tau = p.twist * std::numbers::pi / 180;
        r *= 1 + p.ribDepth * std::cos(p.ribs * (theta - tau * t));
    }
    if (p.waves > 0)
        r *= 1 + p.waveDepth * std::sin(p.waves * 2 * std::numbers::pi * t);
    return std::max(r, p.wall + 3);
}

bool lampBaseFits(const LampParams& p)
{
    if (p.base == LampBase::none)
        return true;
    const double valley = p.ribs >= 1 ? 1 - p.ribDepth : 1.0;
    const double bottom = p.diameter / 2 * profileAt(p.profile, 0) * valley;
    return lampBaseHole(p) / 2 + 4 < bottom - p.wall;
}

} // namespace vt
