#pragma once
// Tolerant reading of a design's parameter map: a map never makes a reader
// fail. A value that is not a map reads as an empty map; a missing entry, or
// one of the wrong type, takes the field's default.
#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <string>
#include <string_view>

#include "core/json.h"

namespace vt::params {

// The entry under `key`, or null when `map` is not a map or has no such key.
inline const Json* entry(const Json& map, const char* key)
{
    if (!map.is_object())
        return nullptr;
    const auto it = map.find(key);
    return it == map.end() ? nullptr : &*it;
}

// A number clamped to [lo, hi]; anything else, or a non-finite number, is the fallback (unclamped).
inline double real(const Json& map, const char* key, double fallback, double lo, double hi)
{
    const Json* v = entry(map, key);
    const double x = v && v->is_number() ? v->get<double>() : fallback;
    return std::isfinite(x) ? std::clamp(x, lo, hi) : fallback;
}

// A number rounded half away from zero and clamped to [lo, hi]; otherwise the fallback.
inline int integer(const Json& map, const char* key, int fallback, int lo, int hi)
{
    const double x = real(map, key, fallback, lo, hi);
    return static_cast<int>(std::clamp(std::round(x), static_cast<double>(lo), static_cast<double>(hi)));
}

// A flag differs from its default only for exactly that boolean: a flag that
// defaults to true is false only for `false`, and the other way round.
inline bool flag(const Json& map, const char* key, bool fallback)
{
    const Json* v = entry(map, key);
    return v && v->is_boolean() ? v->get<bool>() : fallback;
}

// The text under `key`, when it is a string.
inline std::optional<std::string> text(const Json& map, const char* key)
{
    const Json* v = entry(map, key);
    if (!v || !v->is_string())
        return std::nullopt;
    return v->get<std::string>();
}

// The enumeration value whose name (listed in the enumeration's order) equals `name`.
template <typename Enum, std::size_t N>
std::optional<Enum> byName(const std::array<std::string_view, N>& names, std::string_view name)
{
    for (std::size_t i = 0; i < N; ++i)
        if (names[i] == name)
            return static_cast<Enum>(i);
    return std::nullopt;
}

} // namespace vt::params
