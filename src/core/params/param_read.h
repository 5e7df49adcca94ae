#pragma once
// Tolerant reading of a design's parameter map. A parameter map comes from a
// saved file or an older version of the program, so a reader never fails:
// every missing, ill-typed or non-finite entry takes its default and every
// number is clamped into its range. Booleans are never read as numbers.
#include <algorithm>
#include <cmath>
#include <span>
#include <string_view>

#include "core/params/json.h"

namespace vt::params {

// The entry under `key`, or nullptr when `map` is not an object or lacks the key.
inline const Json* entry(const Json& map, const char* key)
{
    if (!map.is_object())
        return nullptr;
    const auto it = map.find(key);
    return it == map.end() ? nullptr : &*it;
}

// A finite number clamped into [lo, hi]; anything else gives `fallback` (which is not clamped).
inline double readReal(const Json& map, const char* key, double fallback, double lo, double hi)
{
    const Json* e = entry(map, key);
    if (!e || !e->is_number())
        return fallback;
    const double x = e->get<double>();
    return std::isfinite(x) ? std::clamp(x, lo, hi) : fallback;
}

// A finite number rounded half away from zero, then clamped into [lo, hi];
// anything else gives `fallback`.
inline int readInt(const Json& map, const char* key, int fallback, int lo, int hi)
{
    const Json* e = entry(map, key);
    if (!e || !e->is_number())
        return fallback;
    const double x = e->get<double>();
    if (!std::isfinite(x))
        return fallback;
    return static_cast<int>(std::clamp(std::round(x), static_cast<double>(lo), static_cast<double>(hi)));
}

// Only a boolean overrides the default: a flag that is false by default is true
// only for `true`, one that is true by default is false only for `false`.
inline bool readFlag(const Json& map, const char* key, bool fallback)
{
    const Json* e = entry(map, key);
    return e && e->is_boolean() ? e->get<bool>() : fallback;
}

// The enumeration value whose name (names[i] names value i) equals the string
// entry exactly; `fallback` otherwise.
template <typename Enum>
Enum readEnum(const Json& map, const char* key, std::span<const std::string_view> names, Enum fallback)
{
    const Json* e = entry(map, key);
    if (!e || !e->is_string())
        return fallback;
    const auto& text = e->get_ref<const std::string&>();
    for (std::size_t i = 0; i < names.size(); ++i)
        if (names[i] == text)
            return static_cast<Enum>(i);
    return fallback;
}

} // namespace vt::params
