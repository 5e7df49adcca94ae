// Every entry of every kind's parameter table, read, written and clamped by
// the one set of rules; the exact values of each kind stay in its own tests.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/kinds/figure.h"
#include "core/kinds/fixture.h"
#include "core/kinds/lamp.h"
#include "core/kinds/litho.h"
#include "core/kinds/monument.h"

namespace vt {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

double asDouble(const Json& j) { return j.get<double>(); }
int asInt(const Json& j) { return j.get<int>(); }
bool asBool(const Json& j) { return j.get<bool>(); }
std::string asString(const Json& j) { return j.get<std::string>(); }

// An empty typed fixture: each TYPED_TEST below runs once for every record in Records.
template <typename Record>
class ParamTable : public ::testing::Test {};

using Records = ::testing::Types<LithoParams, LampParams, FigureParams, FixtureParams, MonumentParams>;
TYPED_TEST_SUITE(ParamTable, Records);

// The record read from a map holding only `key: value`, as written back.
template <typename Record>
Json readOne(const char* key, const Json& value)
{
    // Only this key is present, so any other entry that comes back changed was changed by reading
    // this one.
    Json map = Json::object();
    map[key] = value;
    return Record::fromJson(map).toJson();
}

// A value of the entry's own type, inside its range and not its default.
template <typename Record>
Json otherValue(const Param<Record>& p, const Json& fallback)
{
    // Picks a value that must survive a round trip. A real is 37.5% of the way from lo to hi (lo 0
    // and hi 8 give 3), or lo if that is the default. An integer is lo + 1, or lo + 2 if that is
    // the default. A flag is negated, and a choice takes the last name, or the first if the last
    // is the default. Factors are six values spread evenly from lo to hi in fifths.
    switch (p.type) {
    case ParamType::real: {
        const double v = p.lo + (p.hi - p.lo) * 0.375;
        return v == asDouble(fallback) ? Json(p.lo) : Json(v);
    }
    case ParamType::integer: {
        const int v = static_cast<int>(p.lo) + 1;
        return v == asInt(fallback) ? Json(v + 1) : Json(v);
    }
    case ParamType::flag:
        return Json(!asBool(fallback));
    case ParamType::choice:
        return Json(std::string(p.names.back() == asString(fallback) ? p.names.front() : p.names.back()));
    case ParamType::factors: {
        Json list = Json::array();
        for (int i = 0; i < 6; ++i)
            list.push_back(p.lo + (p.hi - p.lo) * i / 5.0);
        return list;
    }
    }
    // Reached only with a type outside the switch, and gives a null.
    return Json();
}

TYPED_TEST(ParamTable, DefaultsWriteEveryEntryInTableOrderWithItsType)
{
    const Json defaults = TypeParam{}.toJson();
    const auto table = TypeParam::table();
    // Both hold one entry per table row, and items() is walked in step with the table index, so
    // key order matters.
    ASSERT_EQ(defaults.size(), table.size());
    std::size_t i = 0;
    for (const auto& [key, value] : defaults.items()) {
        const auto& p = table[i++];
        SCOPED_TRACE(p.key);
        EXPECT_EQ(key, p.key);
        switch (p.type) {
        case ParamType::real:
            // A real must be written as a floating-point number even when it is whole.
            EXPECT_TRUE(value.is_number_float());
            EXPECT_GE(asDouble(value), p.lo);
            EXPECT_LE(asDouble(value), p.hi);
            break;
        case ParamType::integer:
            EXPECT_TRUE(value.is_number_integer());
            // Integer bounds are compared as doubles, as lo and hi are read as reals here.
            EXPECT_GE(asDouble(value), p.lo);
            EXPECT_LE(asDouble(value), p.hi);
            break;
        case ParamType::flag:
            EXPECT_TRUE(value.is_boolean());
            break;
        case ParamType::choice:
            ASSERT_TRUE(value.is_string());
            EXPECT_NE(std::find(p.names.begin(), p.names.end(), asString(value)), p.names.end());
            break;
        case ParamType::factors:
            ASSERT_TRUE(value.is_array());
            EXPECT_EQ(value.size(), 6u);
            for (const Json& f : value)
                EXPECT_TRUE(f.is_number_float());
            break;
        }
    }
}

TYPED_TEST(ParamTable, AnythingButAMapReadsAsTheDefaults)
{
    const Json defaults = TypeParam{}.toJson();
    for (const Json& map : {Json(), Json::array({1, 2}), Json("flat"), Json(3), Json::object()})
        EXPECT_EQ(TypeParam::fromJson(map).toJson(), defaults) << map.dump();
}

// Each entry read alone from every kind of bad value: the entry takes its
// default or its clamped value, and every other entry keeps its default.
TYPED_TEST(ParamTable, EachEntryIsReadTolerantlyAndAlone)
{
    const Json defaults = TypeParam{}.toJson();
    for (const auto& p : TypeParam::table()) {
        SCOPED_TRACE(p.key);
        const Json d = defaults[p.key];
        // Every entry type rejects a string that is not its value, a null and a nested map, and
        // keeps its default for each.
        std::vector<std::pair<Json, Json>> cases{{"text", d}, {nullptr, d}, {Json::object(), d}};
        switch (p.type) {
        case ParamType::real:
            // Non-numbers and non-finite numbers fall back to the default. Finite numbers out of
            // range clamp to the nearer end, 1e308 to hi. A number wrapped in an array is not
            // read.
            cases.insert(cases.end(), {{true, d}, {kNaN, d}, {kInf, d}, {-kInf, d}, {p.lo - 1000, p.lo},
                                       {p.hi + 1000, p.hi}, {Json(1e308), p.hi}, {Json::array({p.hi}), d}});
            if (p.lo <= 1 && 1 <= p.hi)
                cases.push_back({1, 1.0}); // an integer is read as the real it names
            break;
        case ParamType::integer:
            // A string holding a number is not read. Reals clamp and round to the nearest integer,
            // so lo + 1.5 gives lo + 2, lo + 1.49 gives lo + 1, and hi + 100.5 gives hi.
            cases.insert(cases.end(), {{true, d}, {kNaN, d}, {"3", d}, {p.lo - 100, static_cast<int>(p.lo)},
                                       {p.hi + 100.5, static_cast<int>(p.hi)}, {p.lo + 1.5, static_cast<int>(p.lo) + 2},
                                       {p.lo + 1.49, static_cast<int>(p.lo) + 1}});
            break;
        case ParamType::flag:
            // Only a JSON boolean sets a flag; 0, 1 and their text forms keep the default.
            cases.insert(cases.end(), {{0, d}, {1, d}, {"true", d}, {"false", d}, {!asBool(d), !asBool(d)}});
            break;
        case ParamType::choice:
            cases.insert(cases.end(), {{0, d}, {true, d}, {"", d}});
            // Names match exactly: each name reads as itself, while its upper-cased form, added
            // only when it differs, keeps the default.
            for (const std::string_view name : p.names) {
                std::string upper(name);
                for (char& c : upper)
                    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
                cases.push_back({std::string(name), std::string(name)});
                if (upper != name)
                    cases.push_back({upper, d});
            }
            break;
        case ParamType::factors:
            // A factor list must hold exactly six entries, else the whole default is kept. Within
            // six, out-of-range entries clamp to lo or hi, and entries that are not finite numbers
            // take p.fill.
            cases.insert(cases.end(), {{Json::array({0.5, 0.5, 0.5, 0.5, 0.5}), d},
                                       {Json::array({0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5}), d},
                                       {Json::array({p.lo - 1, p.hi + 1, "x", nullptr, kNaN, 0.5}),
                                        Json::array({p.lo, p.hi, p.fill, p.fill, p.fill, 0.5})}});
            break;
        }
        for (const auto& [value, expected] : cases) {
            const Json got = readOne<TypeParam>(p.key, value);
            EXPECT_EQ(got[p.key], expected) << "read from " << value.dump();
            // The type is compared too, so an integer written where a real belongs fails even if
            // it equals the expected value.
            EXPECT_EQ(got[p.key].type(), expected.type()) << "read from " << value.dump();
            // Reading one key must leave every other entry at its default.
            for (const auto& [key, other] : got.items()) {
                if (key != p.key) {
                    EXPECT_EQ(other, defaults[key]) << key << " changed by " << value.dump();
                }
            }
        }
    }
}

TYPED_TEST(ParamTable, EveryEntryRoundTrips)
{
    const Json defaults = TypeParam{}.toJson();
    Json changed = Json::object();
    // Every entry is changed at once, so an entry read into another's field would show.
    for (const auto& p : TypeParam::table())
        changed[p.key] = otherValue(p, defaults[p.key]);
    const Json written = TypeParam::fromJson(changed).toJson();
    // Comparing dumps also checks key order and number formatting; the second read must be stable.
    EXPECT_EQ(written.dump(), changed.dump());
    EXPECT_EQ(TypeParam::fromJson(written).toJson().dump(), written.dump());
}

// Writes straight into the record through the table's member pointers, bypassing fromJson, and
// expects clamp to give what reading the same value would.
TYPED_TEST(ParamTable, ClampingGivesWhatReadingWould)
{
    const TypeParam defaults{};
    for (const auto& p : TypeParam::table()) {
        SCOPED_TRACE(p.key);
        TypeParam r{};
        switch (p.type) {
        case ParamType::real:
            // NaN gives the default, and values beyond either end give that end.
            r.*p.real = kNaN;
            EXPECT_EQ(params::clamp(r, TypeParam::table()).*p.real, defaults.*p.real);
            r.*p.real = p.hi * 10 + 10;
            EXPECT_EQ(params::clamp(r, TypeParam::table()).*p.real, p.hi);
            r.*p.real = p.lo - 10;
            EXPECT_EQ(params::clamp(r, TypeParam::table()).*p.real, p.lo);
            break;
        case ParamType::integer:
            r.*p.integer = 1000;
            EXPECT_EQ(params::clamp(r, TypeParam::table()).*p.integer, p.hi);
            r.*p.integer = -1000;
            EXPECT_EQ(params::clamp(r, TypeParam::table()).*p.integer, p.lo);
            break;
        case ParamType::choice:
            // A choice index one past the last name, or −1, falls back to the default choice.
            p.setChoice(r, static_cast<int>(p.names.size()));
            EXPECT_EQ(p.getChoice(params::clamp(r, TypeParam::table())), p.getChoice(defaults));
            p.setChoice(r, -1);
            EXPECT_EQ(p.getChoice(params::clamp(r, TypeParam::table())), p.getChoice(defaults));
            break;
        // A NaN factor takes p.fill, and one above hi clamps to hi.
        case ParamType::factors:
            (r.*p.factors)[0] = kNaN;
            (r.*p.factors)[1] = p.hi + 1;
            EXPECT_EQ((params::clamp(r, TypeParam::table()).*p.factors)[0], p.fill);
            EXPECT_EQ((params::clamp(r, TypeParam::table()).*p.factors)[1], p.hi);
            break;
        case ParamType::flag:
            // A flag holds no value that could be out of range.
            break;
        }
    }
}

// A slider stays inside what its key may hold, shows the default where it
// is, and writes its ends as values that read back unchanged.
TYPED_TEST(ParamTable, SlidersFitTheirKeys)
{
    const Json defaults = TypeParam{}.toJson();
    for (const auto& p : TypeParam::table()) {
        if (!p.slider)
            continue;
        SCOPED_TRACE(p.key);
        const SliderSpec& s = *p.slider;
        ASSERT_TRUE(p.type == ParamType::real || p.type == ParamType::integer);
        EXPECT_FALSE(s.label.empty());
        EXPECT_LT(s.min, s.max);
        // Slider positions are in scaled units, so dividing by scale must land inside the key's
        // range, with 1e-12 of slack for rounding.
        EXPECT_GE(s.min / s.scale, p.lo - 1e-12);
        EXPECT_LE(s.max / s.scale, p.hi + 1e-12);
        if (s.divisions > 0) {
            // When divisions is set, it must count the steps from min to max, rounded to the
            // nearest integer.
            EXPECT_EQ(s.divisions, static_cast<int>(std::lround((s.max - s.min) / s.step)));
        }
        const double stored = asDouble(defaults[p.key]);
        // position and write must invert each other at the default.
        EXPECT_DOUBLE_EQ(s.write(s.position(stored)), stored) << "the default lies on the slider's steps";
        for (const double end : {s.min, s.max}) {
            // Each end must write a value the key holds unchanged, so it lies between lo and hi
            // after rounding.
            const double written = s.write(end);
            Json map = Json::object();
            map[p.key] = written;
            const Json back = TypeParam::fromJson(map).toJson()[p.key];
            EXPECT_DOUBLE_EQ(asDouble(back), written) << "position " << end;
        }
    }
}

template <typename Record>
const SliderSpec& sliderOf(const char* key)
{
    // Throws when the key has no slider. The cases below call this while building their array, so
    // a missing slider fails the whole test.
    for (const auto& p : Record::table())
        if (std::string_view(p.key) == key && p.slider)
            return *p.slider;
    throw std::logic_error(std::string("no slider for ") + key);
}

TEST(SliderSpec, PositionsAreWrittenAsTheControlSays)
{
    struct Case {
        const char* name;
        const SliderSpec& slider;
        double position;
        double written;
    };
    // The cases show write rounding the position to the slider's step, halves away from zero, then
    // dividing by scale. ribDepth 7.2 rounds to 7 and is written 0.07, depth 147 rounds to 145 in
    // fives and is written 1.45, and frame 3.26 rounds to 3.5 in halves.
    const Case cases[] = {
        {"frame in half millimetres", sliderOf<LithoParams>("frame"), 3.26, 3.5},
        {"thickness in tenths", sliderOf<LithoParams>("tMin"), 0.84, 0.8},
        {"width in millimetres", sliderOf<LithoParams>("width"), 120.5, 121},
        {"brightness unrounded", sliderOf<FigureParams>("brightness"), 0.123, 0.123},
        {"twist in fives, half away from zero", sliderOf<LampParams>("twist"), 12.5, 15},
        {"negative twist, half away from zero", sliderOf<LampParams>("twist"), -12.5, -15},
        {"rib depth percent", sliderOf<LampParams>("ribDepth"), 7.2, 0.07},
        {"ribs whole", sliderOf<LampParams>("ribs"), 11.6, 12},
        {"tolerance percent", sliderOf<FigureParams>("tolerance"), 18.4, 0.18},
        {"depth in fives of percent", sliderOf<MonumentParams>("depth"), 147, 1.45},
        {"fixture height in tens", sliderOf<FixtureParams>("height"), 1234, 1230},
        {"printer height in fives", sliderOf<FixtureParams>("printerZ"), 252.5, 255},
        {"clearance in twentieths", sliderOf<FixtureParams>("clearance"), 0.43, 0.45},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(c.slider.write(c.position), c.written) << c.name;
    // position undoes write's scale: 0.06 shows as 6.
    EXPECT_DOUBLE_EQ(sliderOf<LampParams>("ribDepth").position(0.06), 6);
    EXPECT_DOUBLE_EQ(sliderOf<LithoParams>("baseHole").position(0), 10) << "shown clamped into the slider";
    // 150 lies above the canopyH slider, so it shows at 120.
    EXPECT_DOUBLE_EQ(sliderOf<FixtureParams>("canopyH").position(150), 120);
}

} // namespace
} // namespace vt
