#pragma once
// One table per design kind: every key of its parameter map, in the map's
// order, with its type, its range and, for the keys a slider sets, how the
// slider shows and writes it. A record's fromJson, toJson and clamping are
// derived from its table, so a range is written once; the editor's panels are
// built from the same entries (a label chosen by the panel's state, such as
// "Circumference" for a cylinder's width, stays the panel's).
#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

#include "core/params/json.h"
#include "core/params/param_read.h"

namespace vt {

enum class ParamType {
    real,    // a JSON real, clamped into [lo, hi]
    integer, // a JSON integer, rounded half away from zero, clamped into [lo, hi]
    flag,    // a JSON boolean
    choice,  // an enumeration value written by its name
    factors, // a list of exactly six reals, each clamped into [lo, hi]
};

// How a slider shows a stored number and what a thumb position writes.
struct SliderSpec {
    std::string_view label; // translation key of the label
    std::string_view unit;  // shown after the number and a blank: "mm", "°", "%", or nothing
    int decimals = 0;       // shown
    int divisions = 0;      // whole steps the thumb moves in; 0 moves freely
    double scale = 1;       // shown value = stored value × scale (100 for percentages)
    double min = 0, max = 0; // the slider's range, in shown units
    // Rounding of a position v, in shown units: round(v / step) · step, or
    // round(v · k) / k with k = 1 / step for a step below 1 (so 0.1 writes
    // tenths exactly); halves away from zero. 0 writes v unrounded.
    double step = 1;

    // Where the thumb stands for a stored value: stored × scale, clamped into the range.
    double position(double stored) const
    {
        const double shown = stored * scale;
        return shown < min ? min : shown > max ? max : shown;
    }
    // The stored value for thumb position v: rounded as `step` says, divided by `scale`.
    double write(double v) const
    {
        double rounded = v;
        if (step >= 1)
            rounded = std::round(v / step) * step;
        else if (step > 0)
            rounded = std::round(v * std::round(1 / step)) / std::round(1 / step);
        return scale == 1 ? rounded : rounded / scale;
    }
};

// One key of a kind's parameter map and the field of the record it fills.
template <typename Record>
struct Param {
    const char* key;
    ParamType type;
    double lo = 0, hi = 0;                   // real, integer, factors (each element)
    std::span<const std::string_view> names; // choice: the names, indexed by value
    std::string_view chipPrefix;             // choice: chip labels are prefix + name
    // Exactly the field of the type is set.
    double Record::*real = nullptr;
    int Record::*integer = nullptr;
    bool Record::*flag = nullptr;
    int (*getChoice)(const Record&) = nullptr;
    void (*setChoice)(Record&, int) = nullptr;
    std::array<double, 6> Record::*factors = nullptr;
    double fill = 0;                         // factors: an element that is not a finite number
    std::optional<SliderSpec> slider;        // for the keys a slider sets
};

namespace params {

// Accessors of an enumeration field, for Param::getChoice and setChoice.
template <typename Record, auto Field>
int choiceOf(const Record& r)
{
    return static_cast<int>(r.*Field);
}
template <typename Record, auto Field>
void setChoiceOf(Record& r, int value)
{
    using Enum = std::remove_cvref_t<decltype(r.*Field)>;
    r.*Field = static_cast<Enum>(value);
}

// Table entries, one maker per type.
template <typename Record>
constexpr Param<Record> entryOf(const char* key, ParamType type, double lo = 0, double hi = 0)
{
    Param<Record> p{};
    p.key = key;
    p.type = type;
    p.lo = lo;
    p.hi = hi;
    return p;
}
template <typename Record>
constexpr Param<Record> real(const char* key, double Record::*field, double lo, double hi,
                             std::optional<SliderSpec> slider = std::nullopt)
{
    Param<Record> p = entryOf<Record>(key, ParamType::real, lo, hi);
    p.real = field;
    p.slider = slider;
    return p;
}
template <typename Record>
constexpr Param<Record> integer(const char* key, int Record::*field, int lo, int hi,
                                std::optional<SliderSpec> slider = std::nullopt)
{
    Param<Record> p = entryOf<Record>(key, ParamType::integer, lo, hi);
    p.integer = field;
    p.slider = slider;
    return p;
}
template <typename Record>
constexpr Param<Record> flag(const char* key, bool Record::*field)
{
    Param<Record> p = entryOf<Record>(key, ParamType::flag);
    p.flag = field;
    return p;
}
template <typename Record, auto Field, std::size_t N>
constexpr Param<Record> choice(const char* key, const std::array<std::string_view, N>& names,
                               std::string_view chipPrefix)
{
    Param<Record> p = entryOf<Record>(key, ParamType::choice);
    p.names = names;
    p.chipPrefix = chipPrefix;
    p.getChoice = &choiceOf<Record, Field>;
    p.setChoice = &setChoiceOf<Record, Field>;
    return p;
}
template <typename Record>
constexpr Param<Record> factors(const char* key, std::array<double, 6> Record::*field, double lo, double hi,
                                double fill)
{
    Param<Record> p = entryOf<Record>(key, ParamType::factors, lo, hi);
    p.factors = field;
    p.fill = fill;
    return p;
}

// A slider; its range is given in shown units.
constexpr SliderSpec slider(std::string_view label, std::string_view unit, int decimals, double min, double max,
                            double step, double scale = 1, int divisions = 0)
{
    SliderSpec s{};
    s.label = label;
    s.unit = unit;
    s.decimals = decimals;
    s.divisions = divisions;
    s.scale = scale;
    s.min = min;
    s.max = max;
    s.step = step;
    return s;
}

// A record from a parameter map, as the reading rules of param_read.h say.
template <typename Record>
Record read(const Json& map, std::span<const Param<Record>> table)
{
    const Record d{};
    Record r{};
    for (const Param<Record>& p : table) {
        switch (p.type) {
        case ParamType::real:
            r.*p.real = readReal(map, p.key, d.*p.real, p.lo, p.hi);
            break;
        case ParamType::integer:
            r.*p.integer = readInt(map, p.key, d.*p.integer, static_cast<int>(p.lo), static_cast<int>(p.hi));
            break;
        case ParamType::flag:
            r.*p.flag = readFlag(map, p.key, d.*p.flag);
            break;
        case ParamType::choice:
            p.setChoice(r, readEnum(map, p.key, p.names, p.getChoice(d)));
            break;
        case ParamType::factors:
            if (const Json* list = entry(map, p.key); list && list->is_array() && list->size() == (r.*p.factors).size()) {
                for (std::size_t i = 0; i < (r.*p.factors).size(); ++i) {
                    const Json& e = (*list)[i];
                    const double x = e.is_number() ? e.get<double>() : NAN;
                    (r.*p.factors)[i] = std::isfinite(x) ? std::clamp(x, p.lo, p.hi) : p.fill;
                }
            }
            break;
        }
    }
    return r;
}

// Every key in table order: reals as reals, integers as integers, flags as
// booleans, choices by name, factors as a list of reals.
template <typename Record>
Json write(const Record& r, std::span<const Param<Record>> table)
{
    Json j = Json::object();
    for (const Param<Record>& p : table) {
        switch (p.type) {
        case ParamType::real:
            j[p.key] = r.*p.real;
            break;
        case ParamType::integer:
            j[p.key] = r.*p.integer;
            break;
        case ParamType::flag:
            j[p.key] = r.*p.flag;
            break;
        case ParamType::choice:
            j[p.key] = std::string(p.names[static_cast<std::size_t>(p.getChoice(r))]);
            break;
        case ParamType::factors: {
            Json list = Json::array();
            for (const double f : r.*p.factors)
                list.push_back(f);
            j[p.key] = std::move(list);
            break;
        }
        }
    }
    return j;
}

// The record as reading would give it: a number that is not finite or a
// choice outside the enumeration takes its default, every number is clamped.
template <typename Record>
Record clamp(const Record& input, std::span<const Param<Record>> table)
{
    const Record d{};
    Record r = input;
    for (const Param<Record>& p : table) {
        switch (p.type) {
        case ParamType::real: {
            const double v = r.*p.real;
            r.*p.real = std::isfinite(v) ? std::clamp(v, p.lo, p.hi) : d.*p.real;
            break;
        }
        case ParamType::integer:
            r.*p.integer = std::clamp(r.*p.integer, static_cast<int>(p.lo), static_cast<int>(p.hi));
            break;
        case ParamType::flag:
            break;
        case ParamType::choice: {
            const int v = p.getChoice(r);
            if (v < 0 || static_cast<std::size_t>(v) >= p.names.size())
                p.setChoice(r, p.getChoice(d));
            break;
        }
        case ParamType::factors:
            for (double& f : r.*p.factors)
                f = std::isfinite(f) ? std::clamp(f, p.lo, p.hi) : p.fill;
            break;
        }
    }
    return r;
}

} // namespace params
} // namespace vt
