/*
 * Holds a design in memory and converts it to and from its stored JSON, including local date-times
 * written and read as ISO 8601 text. fromJson fills a DesignInit from the map and builds the
 * design. It then records in `stored` any unknown "kind" or unknown top-level keys, together with
 * a snapshot of the known fields as read. toJson and toText use that record to put the unknown
 * members back after the known key they followed. toText returns the stored text as it was when
 * the known fields still equal the snapshot. A date-time with a zone is shifted by its offset, and
 * one without a zone is resolved through the C library's local time.
 */
#include "core/build/design.h"

#include <algorithm>
#include <cstdio>
#include <ctime>

#include "core/kinds/figure.h"
#include "core/kinds/fixture.h"
#include "core/kinds/lamp.h"
#include "core/kinds/litho.h"
#include "core/kinds/monument.h"

namespace vt {

namespace {

using namespace std::chrono;

// Reads fixed-width decimal fields off the front of a text.
class Cursor {
public:
    // The position starts at 0 and only moves forward. A failed read can leave it partway through
    // a field, so callers give up on the whole text when a read fails.
    explicit Cursor(std::string_view text) : text_(text) {}

    bool done() const { return pos_ == text_.size(); }
    bool peek(char c) const { return pos_ < text_.size() && text_[pos_] == c; }
    bool peekDigit() const { return pos_ < text_.size() && text_[pos_] >= '0' && text_[pos_] <= '9'; }
    bool take(char c)
    {
        if (!peek(c))
            return false;
        ++pos_;
        return true;
    }
    // Exactly `digits` decimal digits.
    std::optional<int> number(int digits)
    {
        int value = 0;
        for (int i = 0; i < digits; ++i) {
            if (!peekDigit())
                return std::nullopt;
            value = value * 10 + (text_[pos_++] - '0');
        }
        return value;
    }
    // One or more digits after a decimal point, as microseconds (cut, not rounded).
    std::optional<int> fraction()
    {
        if (!peekDigit())
            return std::nullopt;
        int micros = 0;
        // The first digit is worth 100000 µs and each later one a tenth as much; ".25" gives
        // 2·100000 + 5·10000 = 250000. From the seventh digit on the scale is 0, so extra digits
        // are consumed but add nothing.
        int scale = 100000;
        while (peekDigit()) {
            micros += (text_[pos_++] - '0') * scale;
            scale /= 10;
        }
        return micros;
    }

private:
    std::string_view text_;
    std::size_t pos_ = 0;
};

struct CivilTime {
    int year = 0, month = 1, day = 1, hour = 0, minute = 0, second = 0, micros = 0;
    std::optional<minutes> offset; // from UTC, when a zone was given
};

std::optional<CivilTime> parseCivil(std::string_view text)
{
    Cursor in(text);
    CivilTime c;
    auto year = in.number(4);
    if (!year)
        return std::nullopt;
    // A dash after the year selects the extended form, which then needs a second dash. "2024-0101"
    // fails at that dash, and "202401-01" fails when the day is read.
    bool extended = in.take('-');
    auto month = in.number(2);
    if (!month || (extended && !in.take('-')))
        return std::nullopt;
    auto day = in.number(2);
    if (!day)
        return std::nullopt;
    c.year = *year;
    c.month = *month;
    c.day = *day;
    if (in.take('T') || in.take(' ')) {
        auto hour = in.number(2);
        if (!hour)
            return std::nullopt;
        c.hour = *hour;
        bool colon = in.take(':');
        // Minutes may be left out ("T10"), but a colon after the hour requires them.
        if (colon || in.peekDigit()) {
            auto minute = in.number(2);
            if (!minute)
                return std::nullopt;
            c.minute = *minute;
            // Seconds must use the same style as the minutes. In "10:3045" the seconds are not
            // read, so "45" remains and the done() check rejects the text.
            if ((colon && in.take(':')) || (!colon && in.peekDigit())) {
                auto second = in.number(2);
                if (!second)
                    return std::nullopt;
                c.second = *second;
                if (in.take('.') || in.take(',')) {
                    auto micros = in.fraction();
                    if (!micros)
                        return std::nullopt;
                    c.micros = *micros;
                }
            }
        }
        // A zone is only read after a time; "2024-01-01Z" is rejected by the done() check.
        if (in.take('Z')) {
            c.offset = minutes(0);
        } else if (in.peek('+') || in.peek('-')) {
            int sign = in.take('-') ? -1 : 1;
            in.take('+');
            auto oh = in.number(2);
            if (!oh)
                return std::nullopt;
            int om = 0;
            if (in.take(':') || in.peekDigit()) {
                auto m = in.number(2);
                if (!m)
                    return std::nullopt;
                om = *m;
            }
            // Offsets run from -23:59 to +23:59; "+05:30" gives 330 minutes.
            if (*oh > 23 || om > 59)
                return std::nullopt;
            c.offset = minutes(sign * (*oh * 60 + om));
        }
    }
    if (!in.done())
        return std::nullopt;
    year_month_day date{std::chrono::year(c.year), std::chrono::month(c.month), std::chrono::day(c.day)};
    // date.ok() rejects days past the month's end, such as 2023-02-29. A leap second (:60) is also
    // rejected.
    if (!date.ok() || c.hour > 23 || c.minute > 59 || c.second > 59)
        return std::nullopt;
    return c;
}

// Local wall-clock seconds to an instant; of two instants showing the same
// time (the hour repeated when summer time ends) the earlier one.
std::optional<std::time_t> fromLocal(const CivilTime& c)
{
    std::tm wanted{};
    wanted.tm_year = c.year - 1900;
    wanted.tm_mon = c.month - 1;
    wanted.tm_mday = c.day;
    wanted.tm_hour = c.hour;
    wanted.tm_min = c.minute;
    wanted.tm_sec = c.second;
    std::optional<std::time_t> best;
    // mktime normalizes the fields for the DST flag it is given. The time exists under that flag
    // only if the fields come back unchanged. In a repeated hour both flags match, and the smaller
    // instant is kept.
    for (int dst : {1, 0}) {
        std::tm t = wanted;
        t.tm_isdst = dst;
        std::time_t at = std::mktime(&t);
        bool shown = t.tm_year == wanted.tm_year && t.tm_mon == wanted.tm_mon && t.tm_mday == wanted.tm_mday
                     && t.tm_hour == wanted.tm_hour && t.tm_min == wanted.tm_min && t.tm_sec == wanted.tm_sec;
        if (shown && (!best || at < *best))
            best = at;
    }
    if (best)
        return best;
    // A time skipped when summer time starts: let the library move it.
    std::tm t = wanted;
    t.tm_isdst = -1;
    std::time_t at = std::mktime(&t);
    if (at == static_cast<std::time_t>(-1) && t.tm_year != wanted.tm_year)
        return std::nullopt;
    return at;
}

} // namespace

std::optional<DesignKind> designKindFromName(std::string_view name)
{
    // A linear search over the five names, compared exactly.
    for (DesignKind k : kDesignKinds)
        if (designKindName(k) == name)
            return k;
    return std::nullopt;
}

DesignTime designTimeNow()
{
    // Flooring keeps the clock's value within DesignTime's precision.
    return floor<microseconds>(system_clock::now());
}

std::string formatLocalTime(DesignTime t)
{
    auto secs = floor<seconds>(t);
    // floor<seconds> rounds down even before the epoch, so micros is always in [0, 999999].
    auto micros = static_cast<int>((t - secs).count());
    std::time_t tt = static_cast<std::time_t>(secs.time_since_epoch().count());
    std::tm local{};
    localtime_r(&tt, &local);
    char buf[64];
    // 123456 µs writes ".123456", while 123000 µs writes ".123".
    if (micros % 1000 != 0)
        std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d.%06d", local.tm_year + 1900, local.tm_mon + 1,
                      local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec, micros);
    else
        std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d.%03d", local.tm_year + 1900, local.tm_mon + 1,
                      local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec, micros / 1000);
    return buf;
}

std::optional<DesignTime> parseLocalTime(std::string_view text)
{
    auto c = parseCivil(text);
    if (!c)
        return std::nullopt;
    sys_seconds whole;
    // With a zone, UTC is the written fields minus the offset; "10:00+02:00" becomes 08:00 UTC.
    // The date was already checked by parseCivil.
    if (c->offset) {
        sys_days date{std::chrono::year(c->year) / c->month / c->day};
        whole = date + hours(c->hour) + minutes(c->minute) + seconds(c->second) - *c->offset;
    } else {
        auto at = fromLocal(*c);
        if (!at)
            return std::nullopt;
        whole = sys_seconds(seconds(*at));
    }
    // The fraction is added after the whole seconds are fixed, in either branch.
    return DesignTime(whole) + microseconds(c->micros);
}

// params is taken only when it is an object; otherwise the kind's default map is used. Both crops
// are normalized, and a missing "updated" becomes now.
Design::Design(std::string id, DesignKind kind, DesignInit init)
    : id(std::move(id)),
      kind(kind),
      name(std::move(init.name)),
      params(init.params && init.params->is_object() ? std::move(*init.params) : defaultParams(kind)),
      image(std::move(init.image)),
      image2(std::move(init.image2)),
      crop(normCrop(init.crop)),
      crop2(normCrop(init.crop2)),
      updated(init.updated ? *init.updated : designTimeNow())
{
}

Json Design::defaultParams(DesignKind kind)
{
    switch (kind) {
    case DesignKind::litho:
        return LithoParams{}.toJson();
    case DesignKind::lamp:
        return LampParams{}.toJson();
    case DesignKind::figure:
        return FigureParams{}.toJson();
    case DesignKind::fixture:
        return FixtureParams{}.toJson();
    case DesignKind::monument:
        return MonumentParams{}.toJson();
    }
    // Reached only for a value outside the enumeration.
    return Json::object();
}

namespace {

// The keys of the design's JSON form, in order.
constexpr std::array<const char*, 9> kDesignKeys{"id", "kind", "name", "params", "image",
                                                 "image2", "crop", "crop2", "updated"};

bool isDesignKey(std::string_view key)
{
    return std::find(kDesignKeys.begin(), kDesignKeys.end(), key) != kDesignKeys.end();
}

std::string dumpStored(const Json& value)
{
    // Compact output (indent -1) with non-ASCII kept as UTF-8; invalid UTF-8 is replaced instead
    // of raising an error.
    return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

// What `map` (read as a design of `kind`) holds that this version does not
// read, or nothing when it holds nothing of the sort.
std::optional<StoredEntry> unknownContent(const Json& map, std::string_view text)
{
    StoredEntry entry;
    if (const auto k = map.find("kind"); k != map.end() && k->is_string()) {
        entry.kind = k->get<std::string>();
        // Only a string "kind" can mark a newer kind; a missing or non-string kind does not.
        entry.newerKind = !designKindFromName(entry.kind);
    }
    bool unknownKeys = false;
    for (const auto& [key, value] : map.items())
        unknownKeys = unknownKeys || !isDesignKey(key);
    // (Unknown keys of the parameter map need nothing here: the map is kept
    // as it was read.)
    if (!entry.newerKind && !unknownKeys)
        return std::nullopt;

    // The caller's text is kept when given; otherwise the compact dump stands in for it.
    entry.text = text.empty() ? dumpStored(map) : std::string(text);
    // The members as written, so that each value keeps its exact form.
    const auto members = objectMembersText(entry.text);
    // The last known key seen in the map's iteration order; unknown keys before any known key get
    // an empty `after`.
    std::string after;
    for (const auto& [key, value] : map.items()) {
        if (isDesignKey(key)) {
            after = key;
            continue;
        }
        std::string valueText = dumpStored(value);
        if (members) {
            // A key written twice reads as its last value.
            for (const JsonMemberText& m : *members)
                if (m.key == key)
                    valueText = std::string(m.value);
        }
        entry.unknown.push_back({key, std::move(valueText), after});
    }
    return entry;
}

} // namespace

Design Design::fromJson(const Json& value, std::string_view storedText)
{
    // A non-object is read as this empty object, so every lookup finds nothing.
    static const Json empty = Json::object();
    const Json& map = value.is_object() ? value : empty;
    auto text = [&](const char* key) {
        auto it = map.find(key);
        return it != map.end() && it->is_string() ? it->get<std::string>() : std::string();
    };
    auto any = [&](const char* key) {
        auto it = map.find(key);
        return it != map.end() ? *it : Json();
    };

    DesignKind kind = DesignKind::litho;
    if (Json k = any("kind"); k.is_string())
        kind = designKindFromName(k.get_ref<const std::string&>()).value_or(DesignKind::litho);

    DesignInit init;
    init.name = text("name");
    if (Json p = any("params"); p.is_object())
        init.params = std::move(p);
    init.image = text("image");
    init.image2 = text("image2");
    init.crop = normCrop(any("crop"));
    init.crop2 = normCrop(any("crop2"));
    // An unreadable date-time leaves `updated` empty, so the constructor uses now.
    if (Json u = any("updated"); u.is_string())
        init.updated = parseLocalTime(u.get_ref<const std::string&>());
    Design design(text("id"), kind, std::move(init));
    // The snapshot is taken from the constructed design. toText later compares knownJson with it
    // to tell whether anything was edited.
    design.stored = unknownContent(map, storedText);
    if (design.stored)
        design.stored->readAs = design.knownJson();
    return design;
}

Json Design::knownJson() const
{
    Json out = Json::object();
    out["id"] = id;
    out["kind"] = designKindName(kind);
    out["name"] = name;
    out["params"] = params;
    out["image"] = image;
    out["image2"] = image2;
    out["crop"] = cropToJson(crop);
    out["crop2"] = cropToJson(crop2);
    out["updated"] = formatLocalTime(updated);
    return out;
}

Json Design::toJson() const
{
    if (!stored)
        return knownJson();
    if (stored->newerKind)
        return parseJson(stored->text).value_or(Json::object());
    Json known = knownJson();
    Json out = Json::object();
    const auto keep = [&](const std::string& after) {
        for (const KeptMember& m : stored->unknown)
            if (m.after == after)
                out[m.key] = parseJson(m.value).value_or(Json());
    };
    // Members that came before every known key go first.
    keep({});
    for (auto& [key, value] : known.items()) {
        out[key] = std::move(value);
        keep(key);
    }
    return out;
}

std::string Design::toText() const
{
    if (!stored)
        return dumpStored(knownJson());
    const Json known = knownJson();
    // A newer kind always returns its stored text, even after edits to the known fields.
    if (stored->newerKind || known == stored->readAs)
        return stored->text;
    std::string out = "{";
    const auto member = [&out](const std::string& key, const std::string& valueText) {
        // A comma goes before every member except the first, while `out` is still just "{".
        if (out.size() > 1)
            out += ',';
        out += dumpStored(Json(key));
        out += ':';
        out += valueText;
    };
    const auto keep = [&](const std::string& after) {
        for (const KeptMember& m : stored->unknown)
            if (m.after == after)
                member(m.key, m.value);
    };
    keep({});
    for (const auto& [key, value] : known.items()) {
        // Known values are written compactly; unknown ones keep their stored text byte for byte.
        member(key, dumpStored(value));
        keep(key);
    }
    return out + "}";
}

std::string Design::kindName() const
{
    return madeByNewerVersion() ? stored->kind : std::string(designKindName(kind));
}

Design Design::clone() const
{
    // The default copy duplicates every member, `stored` included.
    return *this;
}

} // namespace vt
