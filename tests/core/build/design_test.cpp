/*
 * Tests Design and its helpers. It checks kind names and their order, and each kind's default
 * parameters down to key order and integer-versus-real types. It checks how the constructor and
 * fromJson fill in or replace fields, the JSON form's key order and round trips, and the
 * local-time text written for the updated field. ZoneGuard swaps the TZ variable for one test and
 * calls tzset so the C library rereads it. That lets the time tests pin known offsets and
 * summer-time transitions.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

#include "core/build/design.h"

namespace vt {
namespace {

using namespace std::chrono;

// Sets the process's time zone for one test and puts the old one back.
class ZoneGuard {
public:
    explicit ZoneGuard(const char* tz)
    {
        // An unset TZ leaves old_ empty, so the destructor unsets TZ rather than setting it to an
        // empty string.
        if (const char* old = std::getenv("TZ"))
            old_ = old;
        setenv("TZ", tz, 1);
        tzset();
    }
    ~ZoneGuard()
    {
        if (old_)
            setenv("TZ", old_->c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

private:
    std::optional<std::string> old_;
};

// Central European rules: summer time from the last Sunday of March 02:00 to
// the last Sunday of October 03:00, when 02:00-03:00 is shown twice.
constexpr const char* kEuropeanZone = "CET-1CEST,M3.5.0,M10.5.0/3";

DesignTime utc(int y, int mo, int d, int h, int mi, int s, int us = 0)
{
    // Builds the instant from UTC calendar fields, independent of the process's zone; microseconds
    // default to 0.
    return DesignTime(sys_days(year(y) / mo / d) + hours(h) + minutes(mi) + seconds(s)) + microseconds(us);
}

// ---------------------------------------------------------------- kinds

TEST(DesignKind, NamesInOrder)
{
    const char* names[] = {"litho", "lamp", "figure", "fixture", "monument"};
    for (std::size_t i = 0; i < 5; ++i) {
        // Each kind's enum value equals its index in kDesignKinds.
        EXPECT_EQ(static_cast<std::size_t>(kDesignKinds[i]), i);
        EXPECT_EQ(designKindName(kDesignKinds[i]), names[i]);
        EXPECT_EQ(designKindFromName(names[i]), kDesignKinds[i]);
    }
    // Names match only exactly: no case folding, trimming, plural or near names.
    for (const char* wrong : {"LAMP", "Lamp", "vase", "", "litho ", "monuments"})
        EXPECT_FALSE(designKindFromName(wrong)) << wrong;
}

// ---------------------------------------------------------------- default maps

TEST(DesignDefaults, EveryKindsMapKeysOrderAndTypes)
{
    // Written as text so that integers and reals stay apart (3 vs 3.0).
    struct Case {
        DesignKind kind;
        const char* json;
    };
    const Case cases[] = {
        {DesignKind::litho,
         R"({"shape":"flat","width":120.0,"tMin":0.8,"tMax":3.0,"frame":3.0,"brightness":0.0,"contrast":1.0,)"
         R"("invert":false,"curveDeg":120.0,"foot":true,"baseHole":40.0,"toneModel":"linear","colorMode":"grey",)"
         R"("colorCell":0.8,"layerHeight":0.1,"colorLayers":5,"dither":false})"},
        {DesignKind::lamp,
         R"({"height":160.0,"diameter":120.0,"profile":[0.55,0.85,1.0,0.9,0.62,0.5],"twist":0.0,"ribs":0,)"
         R"("ribDepth":0.06,"waves":0,"waveDepth":0.05,"wall":1.6,"pattern":"none","holeSize":6.0,"base":"e27",)"
         R"("customHole":40.0})"},
        {DesignKind::figure,
         R"({"mode":"stand","size":100.0,"relief":2.0,"base":2.5,"tolerance":0.18,"removeBg":true,)"
         R"("brightness":0.0,"contrast":1.0,"invert":false})"},
        {DesignKind::fixture,
         R"({"type":"floor","height":1200.0,"poleD":32.0,"baseD":200.0,"baseH":24.0,"flutes":0,"channel":12.0,)"
         R"("printerZ":250.0,"bed":220.0,"clearance":0.4,"canopyD":110.0,"canopyH":60.0})"},
        {DesignKind::monument,
         R"({"mode":"symmetric","height":150.0,"depth":1.0,"base":true,"baseT":2.5,"tolerance":0.18,)"
         R"("tolerance2":0.18})"},
    };
    for (const auto& c : cases) {
        // Comparing dumps makes key order and 120 versus 120.0 count, which Json equality alone
        // would not.
        EXPECT_EQ(Design::defaultParams(c.kind).dump(), Json::parse(c.json).dump()) << designKindName(c.kind);
        EXPECT_EQ(Design("x", c.kind).params, Design::defaultParams(c.kind)) << designKindName(c.kind);
    }
}

// ---------------------------------------------------------------- construction

TEST(Design, ConstructorFillsWhatIsMissing)
{
    auto before = designTimeNow();
    // The params list is not a map and is replaced by the defaults. The crop, only 0.01 wide,
    // becomes the full frame. crop2 is kept as given.
    Design d("d1", DesignKind::figure, {.name = "Cat", .params = Json::array({1, 2}), .crop = {0.5, 0.5, 0.51, 0.9},
                                        .crop2 = {0.1, 0.2, 0.9, 0.8}});
    auto after = designTimeNow();
    EXPECT_EQ(d.id, "d1");
    EXPECT_EQ(d.name, "Cat");
    EXPECT_EQ(d.params, Design::defaultParams(DesignKind::figure)); // a list is not a map
    EXPECT_EQ(d.image, "");
    EXPECT_EQ(d.crop, kFullFrame);
    EXPECT_EQ(d.crop2, (CropRect{0.1, 0.2, 0.9, 0.8}));
    // updated is stamped with the current time during construction.
    EXPECT_LE(before, d.updated);
    EXPECT_LE(d.updated, after);
}

TEST(DesignFromJson, AnythingButAMapIsAnEmptyLitho)
{
    // Null, number, string, list and boolean all give the same result.
    for (const Json& value : {Json(), Json(42), Json("design"), Json::array({1, 2}), Json(true)}) {
        auto before = designTimeNow();
        Design d = Design::fromJson(value);
        auto after = designTimeNow();
        EXPECT_EQ(d.kind, DesignKind::litho) << value.dump();
        EXPECT_EQ(d.id, "");
        EXPECT_EQ(d.name, "");
        EXPECT_EQ(d.params, Design::defaultParams(DesignKind::litho));
        EXPECT_EQ(d.image, "");
        EXPECT_EQ(d.image2, "");
        EXPECT_EQ(d.crop, kFullFrame);
        EXPECT_EQ(d.crop2, kFullFrame);
        EXPECT_LE(before, d.updated);
        EXPECT_LE(d.updated, after);
    }
}

TEST(DesignFromJson, FieldByField)
{
    struct Case {
        const char* name;
        Json entries;
        std::function<void(const Design&)> check;
    };
    // Only the exact lower-case name selects a kind, and a numeric index is not read. Texts of
    // another type read as empty. A list for params gives the kind's defaults. A crop only 0.01
    // wide, or a crop2 that is not a list, becomes the full frame. updated is read as local time
    // and formats back to the same text.
    const Case cases[] = {
        {"kindByName", {{"kind", "monument"}}, [](const Design& d) { EXPECT_EQ(d.kind, DesignKind::monument); }},
        {"kindInCapitals", {{"kind", "LAMP"}}, [](const Design& d) { EXPECT_EQ(d.kind, DesignKind::litho); }},
        {"kindIsPresetName", {{"kind", "vase"}}, [](const Design& d) { EXPECT_EQ(d.kind, DesignKind::litho); }},
        {"kindIsIndex", {{"kind", 1}}, [](const Design& d) { EXPECT_EQ(d.kind, DesignKind::litho); }},
        {"textsOfWrongType",
         {{"id", 7}, {"name", nullptr}, {"image", Json::array()}, {"image2", false}},
         [](const Design& d) {
             EXPECT_EQ(d.id, "");
             EXPECT_EQ(d.name, "");
             EXPECT_EQ(d.image, "");
             EXPECT_EQ(d.image2, "");
         }},
        {"texts",
         {{"id", "a1"}, {"name", "Señal ✓"}, {"image", "p.jpg"}, {"image2", "q.png"}},
         [](const Design& d) {
             EXPECT_EQ(d.id, "a1");
             EXPECT_EQ(d.name, "Señal ✓");
             EXPECT_EQ(d.image, "p.jpg");
             EXPECT_EQ(d.image2, "q.png");
         }},
        {"paramsAsList",
         {{"kind", "lamp"}, {"params", Json::array({1, 2})}},
         [](const Design& d) { EXPECT_EQ(d.params, Design::defaultParams(DesignKind::lamp)); }},
        {"cropKept",
         {{"crop", {0.2, 0.1, 0.8, 0.9}}},
         [](const Design& d) { EXPECT_EQ(d.crop, (CropRect{0.2, 0.1, 0.8, 0.9})); }},
        {"cropTooNarrow",
         {{"crop", {0.5, 0.5, 0.51, 0.9}}, {"crop2", "full"}},
         [](const Design& d) {
             EXPECT_EQ(d.crop, kFullFrame);
             EXPECT_EQ(d.crop2, kFullFrame);
         }},
        {"updatedRead",
         {{"updated", "2024-03-05T06:07:08.250"}},
         [](const Design& d) { EXPECT_EQ(formatLocalTime(d.updated), "2024-03-05T06:07:08.250"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.check(Design::fromJson(c.entries));
    }
}

TEST(DesignFromJson, ParamsKeptAsReadIncludingUnknownAndIllTyped)
{
    // Unknown keys, a text height, a real ribs value, mixed list items and nested maps are all
    // kept verbatim, in their original order.
    Json params = Json::parse(R"({"zeta":1,"height":"tall","ribs":2.5,"profile":[1,"x",null],"alpha":{"b":[true]}})");
    Design d = Design::fromJson({{"kind", "lamp"}, {"params", params}});
    EXPECT_EQ(d.params.dump(), params.dump());
    EXPECT_EQ(d.toJson()["params"].dump(), params.dump());
    // An empty map stays empty: defaults are the record's business when it reads.
    EXPECT_EQ(Design::fromJson({{"params", Json::object()}}).params, Json::object());
}

TEST(DesignFromJson, UnreadableTimesAreNow)
{
    // Covers words, February 30, hour 24, month 13, trailing letters after the fraction, an empty
    // string and a bare number.
    for (const Json& value : {Json("yesterday"), Json("2024-02-30T10:00:00"), Json("2024-01-01T24:00:00"),
                              Json("2024-13-01"), Json("2024-01-01T10:00:00.5xyz"), Json(""), Json(1700000000)}) {
        auto before = designTimeNow();
        Design d = Design::fromJson({{"updated", value}});
        EXPECT_LE(before, d.updated) << value.dump();
        EXPECT_LE(d.updated, designTimeNow()) << value.dump();
    }
}

// ---------------------------------------------------------------- JSON form

Design sample(DesignKind kind)
{
    // An unknown list of mixed types checks that extra params survive. Every field differs from
    // its default, and updated carries microseconds.
    Json params = Design::defaultParams(kind);
    params["extra"] = Json::array({1, 2.5, "x"});
    return Design("id-" + std::string(designKindName(kind)), kind,
                  {.name = "My " + std::string(designKindName(kind)), .params = params, .image = "a.jpg",
                   .image2 = "b.webp", .crop = {0.1, 0.2, 0.7, 0.9}, .crop2 = {0, 0, 0.5, 0.5},
                   .updated = utc(2023, 11, 4, 15, 16, 17, 123456)});
}

TEST(DesignJson, KeysInOrder)
{
    Json j = sample(DesignKind::lamp).toJson();
    std::vector<std::string> keys;
    for (const auto& [key, value] : j.items())
        keys.push_back(key);
    // toJson writes the keys in this fixed order. Crops are written as reals, so 0 appears as 0.0.
    EXPECT_EQ(keys, (std::vector<std::string>{"id", "kind", "name", "params", "image", "image2", "crop", "crop2",
                                              "updated"}));
    EXPECT_EQ(j["kind"], "lamp");
    EXPECT_EQ(j["crop"].dump(), "[0.1,0.2,0.7,0.9]");
    EXPECT_EQ(j["crop2"].dump(), "[0.0,0.0,0.5,0.5]");
}

TEST(DesignJson, RoundTripsEveryKindAlsoThroughText)
{
    for (DesignKind kind : kDesignKinds) {
        Design d = sample(kind);
        EXPECT_EQ(Design::fromJson(d.toJson()), d) << designKindName(kind);
        // Also goes through text, where only the dump's own type marks keep 2.5 real and 1 an
        // integer.
        Design back = Design::fromJson(Json::parse(d.toJson().dump()));
        EXPECT_EQ(back, d) << designKindName(kind);
        EXPECT_EQ(back.params.dump(), d.params.dump()) << designKindName(kind);
    }
}

TEST(DesignJson, CloneIsIndependent)
{
    Design d = sample(DesignKind::lamp);
    Design c = d.clone();
    EXPECT_EQ(c, d);
    // Changing the clone's nested profile list leaves the original's list untouched, so the params
    // are not shared.
    c.params["height"] = 999.0;
    c.params["profile"][0] = 0.1;
    c.name = "other";
    EXPECT_EQ(d.params["height"], 160.0);
    EXPECT_EQ(d.params["profile"][0], 0.55);
    EXPECT_EQ(d.name, "My lamp");
}

// ---------------------------------------------------------------- local time

TEST(DesignTime, FractionDigits)
{
    ZoneGuard zone("UTC0");
    struct Case {
        DesignTime t;
        const char* text;
    };
    // In UTC, whole milliseconds are written with three digits (120000 µs is .120, 5000 µs is
    // .005), and anything finer with six. Years are padded to four digits, and times before 1970
    // work too.
    const Case cases[] = {
        {utc(2024, 1, 2, 3, 4, 5), "2024-01-02T03:04:05.000"},
        {utc(2024, 1, 2, 3, 4, 5, 120000), "2024-01-02T03:04:05.120"},
        {utc(2024, 1, 2, 3, 4, 5, 123456), "2024-01-02T03:04:05.123456"},
        {utc(2024, 1, 2, 3, 4, 5, 1), "2024-01-02T03:04:05.000001"},
        {utc(1969, 12, 31, 23, 59, 59, 999999), "1969-12-31T23:59:59.999999"},
        {utc(999, 6, 1, 0, 0, 0, 5000), "0999-06-01T00:00:00.005"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(formatLocalTime(c.t), c.text);
        EXPECT_EQ(parseLocalTime(c.text), c.t) << c.text;
    }
}

TEST(DesignTime, WrittenInLocalTimeAndReadBackToTheSameInstant)
{
    ZoneGuard zone(kEuropeanZone);
    // July is summer time, UTC+2; January is standard time, UTC+1.
    EXPECT_EQ(formatLocalTime(utc(2024, 7, 1, 12, 0, 0)), "2024-07-01T14:00:00.000");
    EXPECT_EQ(formatLocalTime(utc(2024, 1, 15, 12, 0, 0, 123456)), "2024-01-15T13:00:00.123456");
    const DesignTime instants[] = {
        utc(2024, 3, 31, 0, 59, 59, 999999), // just before summer time starts
        utc(2024, 3, 31, 1, 0, 0),           // just after
        utc(2024, 10, 27, 0, 30, 0, 250000), // first pass through the repeated hour
        utc(2024, 10, 27, 2, 0, 0),          // after it
        utc(2000, 2, 29, 23, 30, 0, 1),
        designTimeNow(),
    };
    // Each instant must survive both parseLocalTime and a Design round trip, including the
    // microsecond just before summer time starts and the first pass through the repeated hour.
    for (DesignTime t : instants) {
        std::string text = formatLocalTime(t);
        EXPECT_EQ(parseLocalTime(text), t) << text;
        Design d("x", DesignKind::lamp, {.updated = t});
        EXPECT_EQ(Design::fromJson(d.toJson()).updated, t) << text;
    }
    // The second pass shows the same text; it reads as the first.
    EXPECT_EQ(formatLocalTime(utc(2024, 10, 27, 1, 30, 0)), "2024-10-27T02:30:00.000");
    EXPECT_EQ(parseLocalTime("2024-10-27T02:30:00.000"), utc(2024, 10, 27, 0, 30, 0));
}

TEST(DesignTime, ReadsOtherIso8601Forms)
{
    ZoneGuard zone(kEuropeanZone);
    struct Case {
        const char* text;
        DesignTime t;
    };
    // A bare date is local midnight, so 2024-07-01 in summer time is 22:00 UTC the day before.
    // Basic format, a space separator and an hour alone are read too. A seventh fraction digit is
    // cut, not rounded. A comma works as the decimal mark. Z and explicit offsets override the
    // local zone: 14:00 at +05:30 is 08:30 UTC, and 14:00 at −01:00 is 15:00 UTC.
    const Case cases[] = {
        {"2024-07-01", utc(2024, 6, 30, 22, 0, 0)},
        {"20240701T1400", utc(2024, 7, 1, 12, 0, 0)},
        {"2024-07-01 14:00:00", utc(2024, 7, 1, 12, 0, 0)},
        {"2024-07-01T14", utc(2024, 7, 1, 12, 0, 0)},
        {"2024-07-01T14:00:00.1234567", utc(2024, 7, 1, 12, 0, 0, 123456)},
        {"2024-07-01T14:00:00,5", utc(2024, 7, 1, 12, 0, 0, 500000)},
        {"2024-07-01T14:00:00Z", utc(2024, 7, 1, 14, 0, 0)},
        {"2024-07-01T14:00:00.5+05:30", utc(2024, 7, 1, 8, 30, 0, 500000)},
        {"2024-07-01T14:00:00-0100", utc(2024, 7, 1, 15, 0, 0)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(parseLocalTime(c.text), c.t) << c.text;
    // Rejected: missing parts, unpadded fields, a separator with nothing after it, second 61, a
    // 25-hour offset, a trailing space and a leading letter.
    for (const char* bad : {"", "2024", "2024-07", "2024-7-1", "2024-07-01T", "2024-07-01T14:", "2024-07-01T14:00:00.",
                            "2024-07-01T14:00:61", "2024-07-01T14:00:00+25:00", "2024-07-01T14:00:00 ", "x2024-07-01"})
        EXPECT_FALSE(parseLocalTime(bad)) << bad;
}

} // namespace
} // namespace vt
