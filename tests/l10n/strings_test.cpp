/*
 * Checks the translation table and the Tr translator. Every row must have a unique, well-formed
 * key and a non-empty text in each language column, and its placeholders and typographic signs
 * must match the English column. Decimal separators must suit each language, every key that
 * screens build from the core's name tables must exist, and the English column must agree with a
 * reference file. Column 1 is English throughout, as the Translator tests assert. Tr's column
 * choice, its fallbacks and its placeholder replacement are tested, and so are formatNumber's
 * rounding and separators.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <map>
#include <regex>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "core/build/design.h"
#include "core/kinds/figure.h"
#include "core/kinds/fixture.h"
#include "core/kinds/fixture_parts.h"
#include "core/kinds/lamp.h"
#include "core/kinds/litho.h"
#include "core/kinds/monument.h"
#include "l10n/strings.h"

namespace vt {
namespace {

// Gives the language code of a column, used only to label failures.
std::string langName(std::size_t column)
{
    return std::string(appLanguages[column]);
}

// Collects the name inside each `{letters}` as a multiset, so repeats count: "{x} × {x} {mb}"
// gives {mb, x, x}. Braces around anything else, such as "{n1}" or "{ n}", are not collected.
std::multiset<std::string> placeholders(std::string_view text)
{
    static const std::regex pattern(R"(\{([A-Za-z]+)\})");
    std::multiset<std::string> names;
    // sregex_iterator needs std::string iterators, hence the copy.
    const std::string s(text);
    for (auto it = std::sregex_iterator(s.begin(), s.end(), pattern); it != std::sregex_iterator(); ++it)
        names.insert((*it)[1].str());
    return names;
}

// Counts occurrences, overlapping ones included, because the search resumes one byte after each
// hit: "aa" occurs twice in "aaa".
std::size_t countOf(std::string_view text, std::string_view needle)
{
    std::size_t n = 0;
    for (std::size_t at = text.find(needle); at != std::string_view::npos; at = text.find(needle, at + 1))
        ++n;
    return n;
}

// Checks byte structure only: the lead byte gives the sequence length and each following byte must
// be a continuation byte.
bool validUtf8(std::string_view s)
{
    for (std::size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        // 0xC3 >> 5 is 0x6, giving 2; 0xE2 >> 4 is 0xE, giving 3; 0xF0 >> 3 is 0x1E, giving 4; a
        // stray continuation byte such as 0x80 gives 0.
        std::size_t len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
        // A sequence that runs past the end of the text is rejected as well.
        if (len == 0 || i + len > s.size())
            return false;
        for (std::size_t k = 1; k < len; ++k)
            if ((static_cast<unsigned char>(s[i + k]) >> 6) != 0x2)
                return false;
        i += len;
    }
    return true;
}

// ---------------------------------------------------------------- the table

TEST(TranslationTable, HasEveryKeyOnceInAFixedOrder)
{
    const auto table = translationTable();
    // The row count and the first and last keys are pinned, so adding, removing or reordering rows
    // must update these expectations.
    EXPECT_EQ(table.size(), 294u);
    EXPECT_EQ(table.front().key, "tagline");
    EXPECT_EQ(table.back().key, "mon_side_change");
    std::set<std::string_view> seen;
    // Lowercase start, then underscore-separated segments that may hold capitals after their first
    // character: "mon_side_change" matches, while "Tagline", "a__b" and a trailing "_" do not.
    static const std::regex keyPattern("[a-z][a-z0-9]*(_[a-z0-9][A-Za-z0-9]*)*");
    for (const auto& row : table) {
        EXPECT_TRUE(seen.insert(row.key).second) << "duplicate key " << row.key;
        EXPECT_TRUE(std::regex_match(std::string(row.key), keyPattern)) << "malformed key " << row.key;
    }
}

TEST(TranslationTable, EveryRowIsCompleteWellFormedUtf8)
{
    for (const auto& row : translationTable()) {
        for (std::size_t col = 0; col < appLanguages.size(); ++col) {
            const std::string_view text = row.texts[col];
            SCOPED_TRACE(std::string(row.key) + " [" + langName(col) + "]: " + std::string(text));
            // ASSERT ends the test here, because front() and back() below must not be called on an
            // empty view.
            ASSERT_FALSE(text.empty());
            EXPECT_TRUE(validUtf8(text));
            EXPECT_NE(text.front(), ' ');
            EXPECT_NE(text.back(), ' ');
            EXPECT_EQ(text.find("  "), std::string_view::npos) << "double blank";
            EXPECT_EQ(text.find("..."), std::string_view::npos) << "three dots instead of an ellipsis";
        }
    }
}

TEST(TranslationTable, EveryColumnHoldsTheSamePlaceholders)
{
    // Only placeholders on this list may appear in the English column; the other columns are held
    // to the English set below.
    static const std::set<std::string> known{"n", "w", "h", "d", "x", "y", "z", "mb", "l", "p",
                                                 "left", "top", "right", "bottom", "count", "mm", "steps", "path",
                                                 "file", "files", "folder", "r", "g", "b",
                                                 // the command line's warnings
                                                 "option", "given", "lo", "hi", "used", "kind", "default",
                                                 "choices", "piece", "size", "name", "ids"};
    for (const auto& row : translationTable()) {
        const auto english = placeholders(row.texts[1]);
        for (const auto& name : english)
            EXPECT_TRUE(known.count(name)) << row.key << " uses unknown placeholder {" << name << "}";
        for (std::size_t col = 0; col < appLanguages.size(); ++col) {
            const std::string_view text = row.texts[col];
            // Multisets are compared, so a placeholder used twice in English must appear twice in
            // every language.
            EXPECT_EQ(placeholders(text), english) << row.key << " [" << langName(col) << "]: " << text;
            // A brace that is not part of a placeholder would be a typo in one.
            EXPECT_EQ(countOf(text, "{"), english.size()) << row.key << " [" << langName(col) << "]";
            EXPECT_EQ(countOf(text, "}"), english.size()) << row.key << " [" << langName(col) << "]";
        }
    }
}

TEST(TranslationTable, TypographicCharactersOfTheEnglishCarryOver)
{
    // Measurements and dimension lines keep their signs in every language.
    const std::vector<std::string_view> signs{"×", "Ø", "·", "…", "–"};
    for (const auto& row : translationTable()) {
        for (const auto sign : signs) {
            // English is compared with itself too, so the inner loop starts at column 0.
            const std::size_t english = countOf(row.texts[1], sign);
            for (std::size_t col = 0; col < appLanguages.size(); ++col)
                EXPECT_EQ(countOf(row.texts[col], sign), english)
                    << row.key << " [" << langName(col) << "] sign " << sign << ": " << row.texts[col];
        }
    }
}

TEST(TranslationTable, DecimalNumbersInTextsFollowTheDisplayRule)
{
    static const std::regex pointDecimal(R"(\d\.\d)");
    static const std::regex commaDecimal(R"(\d,\d)");
    for (const auto& row : translationTable()) {
        for (std::size_t col = 0; col < appLanguages.size(); ++col) {
            const std::string text(row.texts[col]);
            // English is found by its code, not by column index.
            const bool english = appLanguages[col] == "en";
            // English may not hold digit-comma-digit, so "1,000" fails as well as "1,2"; every
            // other language may not hold digit-point-digit.
            EXPECT_FALSE(std::regex_search(text, english ? commaDecimal : pointDecimal))
                << row.key << " [" << langName(col) << "]: " << text;
        }
    }
}

// Screens build keys from a prefix and a name of the core's tables: all of
// them must be in the table, or a screen would show a raw key. The names come
// from the core itself, so a new kind, shape, pattern, base, preset, mode or
// part without its texts fails here.
std::vector<std::string> namesOf(std::span<const std::string_view> names, std::string_view suffix = {})
{
    // The suffix is appended to each name, so a name N with "_sub" becomes "N_sub"; the empty
    // default leaves names as they are.
    std::vector<std::string> out;
    for (const std::string_view name : names)
        out.push_back(std::string(name) + std::string(suffix));
    return out;
}

template <typename Record>
void collectTableKeys(std::vector<std::string>& keys)
{
    // Record must provide a static table() of Param<Record>. A slider label is already a full key,
    // while chip names are joined to the parameter's chipPrefix.
    for (const Param<Record>& p : Record::table()) {
        if (p.slider)
            keys.emplace_back(p.slider->label);
        for (const std::string_view name : p.names)
            keys.push_back(std::string(p.chipPrefix) + std::string(name));
    }
}

TEST(TranslationTable, HoldsEveryKeyBuiltFromANameOrPrefix)
{
    // Each prefix is joined to each name, so every design kind needs "kind_", "name_" and "tips_"
    // keys.
    struct Family {
        std::vector<std::string> prefixes;
        std::vector<std::string> names;
    };
    std::vector<std::string> presets;
    // Presets are records rather than a list of names, so their names are gathered here.
    for (const ProfilePreset& preset : kProfilePresets)
        presets.emplace_back(preset.name);
    const std::vector<Family> families{
        {{"kind_", "name_", "tips_"}, namesOf(kDesignKindNames)},
        {{"kind_"}, namesOf(kDesignKindNames, "_sub")},
        {{"shape_"}, namesOf(kLithoShapeNames)},
        {{"preset_"}, presets},
        {{"holes_"}, namesOf(kHolePatternNames)},
        {{"base_", "base_hint_"}, namesOf(kLampBaseNames)},
        {{"fig_", "fig_hint_"}, namesOf(kFigureModeNames)},
        {{"mon_", "mon_hint_"}, namesOf(kMonumentModeNames)},
        {{"fx_", "fx_hint_", "fx_shop_"}, namesOf(kFixtureTypeNames)},
        {{"part_"}, namesOf(kFixturePartKeys)},
    };
    std::set<std::string_view> keys;
    for (const auto& row : translationTable())
        keys.insert(row.key);
    for (const auto& family : families)
        for (const auto& prefix : family.prefixes)
            for (const auto& name : family.names)
                EXPECT_TRUE(keys.count(prefix + name)) << "missing " << prefix + name;

    // Every slider label and chip of the parameter panels.
    std::vector<std::string> panelKeys;
    collectTableKeys<LithoParams>(panelKeys);
    collectTableKeys<LampParams>(panelKeys);
    collectTableKeys<FigureParams>(panelKeys);
    collectTableKeys<FixtureParams>(panelKeys);
    collectTableKeys<MonumentParams>(panelKeys);
    for (const std::string& key : panelKeys)
        EXPECT_TRUE(keys.count(key)) << "missing " << key;
}

// The English column holds exactly the reference English texts, every key of
// them (rows added since, such as accessible names, are not in it). The
// reference is a plain key-tab-text file, one row per line.
TEST(TranslationTable, EnglishColumnMatchesTheReferenceTexts)
{
    // The path is built by joining string literals, so VITRELLE_TEST_DATA must expand to a string
    // literal.
    std::ifstream in(VITRELLE_TEST_DATA "/reference_english.tsv");
    ASSERT_TRUE(in) << "missing " VITRELLE_TEST_DATA "/reference_english.tsv";
    std::map<std::string, std::string, std::less<>> english;
    for (const auto& row : translationTable())
        english.emplace(std::string(row.key), std::string(row.texts[1]));
    std::string line;
    std::size_t compared = 0;
    while (std::getline(in, line)) {
        // Blank lines and lines starting with '#' are skipped.
        if (line.empty() || line.front() == '#')
            continue;
        const auto tab = line.find('\t');
        ASSERT_NE(tab, std::string::npos) << line;
        // The key is the text before the first tab, and everything after it, further tabs
        // included, is the expected English: "cancel\tCancel" compares the row cancel with
        // "Cancel".
        const std::string key = line.substr(0, tab);
        const auto found = english.find(key);
        if (found == english.end()) {
            // A reference key with no row fails, and the loop goes on with the next line.
            ADD_FAILURE() << "no row for " << key;
            continue;
        }
        EXPECT_EQ(found->second, line.substr(tab + 1)) << key;
        ++compared;
    }
    // Keeps an empty or comment-only file from passing without comparing anything.
    EXPECT_GT(compared, 0u) << "the reference file holds texts";
}

// ---------------------------------------------------------------- Tr

TEST(Translator, PicksTheColumnOfItsLanguage)
{
    EXPECT_EQ(Tr("de")("delete"), "Löschen");
    EXPECT_EQ(Tr("es")("delete"), "Eliminar");
    EXPECT_EQ(Tr("en")("delete"), "Delete");
    EXPECT_EQ(Tr("en")("cancel"), "Cancel");
    EXPECT_EQ(Tr("en").column(), 1u);
    EXPECT_EQ(Tr("de").column(), 3u);
}

TEST(Translator, UnknownLanguagesUseSpanish)
{
    // Codes must match exactly, so "EN" and "en_US" fall back to Spanish in column 0, while
    // language() still returns the code as given.
    for (const char* code : {"pt", "", "EN", "en_US", "it"}) {
        const Tr tr(code);
        EXPECT_EQ(tr.column(), 0u) << code;
        EXPECT_EQ(tr.language(), code);
        EXPECT_EQ(tr("delete"), "Eliminar") << code;
    }
}

TEST(Translator, UnknownKeyComesBackUnchangedInEveryLanguage)
{
    for (const auto lang : appLanguages) {
        EXPECT_EQ(Tr(lang)("no_such_key"), "no_such_key") << lang;
        EXPECT_EQ(Tr(lang)(""), "") << lang;
        // Replacement still applies to the key itself.
        EXPECT_EQ(Tr(lang)("missing {n}", {{"n", "4"}}), "missing 4") << lang;
    }
}

TEST(Translator, ReplacesPlaceholders)
{
    const Tr en("en");
    EXPECT_EQ(en("name_lamp", {{"n", "3"}}), "Lamp 3");
    EXPECT_EQ(en("export_size", {{"x", "120"}, {"y", "4"}, {"z", "90"}, {"mb", "1.2"}}),
              "Size: 120 × 4 × 90 mm · 1.2 MB file.");
    // Tr inserts values as given; the German comma in "1,2" comes from the caller.
    EXPECT_EQ(Tr("de")("export_size", {{"x", "120"}, {"y", "4"}, {"z", "90"}, {"mb", "1,2"}}),
              "Größe: 120 × 4 × 90 mm · Datei mit 1,2 MB.");
}

TEST(Translator, ReplacementRules)
{
    const Tr tr("en");
    struct Case {
        const char* name;
        std::string key;
        std::vector<TrArg> args;
        std::string expected;
    };
    // The rows show that each argument replaces every occurrence of its exact `{name}` in one pass
    // that does not rescan what it inserts, so "{n}" inserted for n survives. Later arguments work
    // on the result, so {a} becomes "{b}" and then "B". Anything short of an exact match, such as
    // "{n " or "{mb}" for m, is left alone.
    const std::vector<Case> cases{
        {"every occurrence", "{x}-{x}-{x}", {{"x", "7"}}, "7-7-7"},
        {"missing argument stays", "name_lamp", {}, "Lamp {n}"},
        {"extra argument ignored", "name_lamp", {{"q", "1"}, {"n", "2"}}, "Lamp 2"},
        {"value holding its own placeholder", "{n}{n}", {{"n", "{n}"}}, "{n}{n}"},
        {"insertion order", "{a}", {{"a", "{b}"}, {"b", "B"}}, "B"},
        {"longer name is a different placeholder", "{m} {mb}", {{"m", "1"}}, "1 {mb}"},
        {"empty value", "a{n}b", {{"n", ""}}, "ab"},
        {"unclosed brace", "{n {n}", {{"n", "5"}}, "{n 5"},
        {"value with braces and unicode", "{n}", {{"n", "Ø {x} ×"}}, "Ø {x} ×"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(tr(c.key, std::span<const TrArg>(c.args)), c.expected) << c.name;
}

// ---------------------------------------------------------------- numbers

struct NumberCase {
    // `name` becomes the test's name, so each one must be a unique identifier.
    const char* name;
    double value;
    int decimals;
    const char* language;
    const char* unit;
    const char* expected;
};

class FormatNumber : public testing::TestWithParam<NumberCase> {};

TEST_P(FormatNumber, Formats)
{
    const auto& c = GetParam();
    EXPECT_EQ(formatNumber(c.value, c.decimals, c.language, c.unit), c.expected);
}

const NumberCase kNumberCases[] = {
    {"commaInSpanish", 0.4, 1, "es", "mm", "0,4 mm"},
    {"pointInEnglish", 0.4, 1, "en", "mm", "0.4 mm"},
    {"commaInGerman", 1.5, 1, "de", "mm", "1,5 mm"},
    {"commaInFrench", 1.5, 1, "fr", "°", "1,5 °"},
    {"commaForUnlistedLanguage", 1.5, 1, "pt", "", "1,5"},
    {"noUnitNoBlank", 0, 2, "es", "", "0,00"},
    {"percent", 18, 0, "de", "%", "18 %"},
    {"exactHalfAwayFromZero", 0.25, 1, "en", "", "0.3"},
    {"exactHalfTwoDecimals", 0.125, 2, "en", "", "0.13"},
    {"negativeHalfAwayFromZero", -2.5, 0, "en", "", "-3"},
    {"positiveHalfWholeNumber", 2.5, 0, "en", "", "3"},
    {"binaryValueBelowHalf", 2.675, 2, "en", "", "2.67"},
    {"binaryValueAboveHalf", 1.05, 1, "en", "", "1.1"},
    {"carryIntoNewDigit", 99.96, 1, "en", "mm", "100.0 mm"},
    {"carryWholeNumber", 999.5, 0, "es", "", "1000"},
    {"noThousandsSeparator", 1234567.891, 2, "fr", "", "1234567,89"},
    {"negativeZeroHasNoSign", -0.04, 1, "es", "mm", "0,0 mm"},
    {"negativeValue", -12.34, 1, "de", "°", "-12,3 °"},
    {"wholeNumberNoPoint", 159.6, 0, "es", "mm", "160 mm"},
    {"largeValue", 1e20, 0, "en", "", "100000000000000000000"},
    {"tinyValue", 1e-300, 3, "en", "", "0.000"},
    {"notANumber", std::numeric_limits<double>::quiet_NaN(), 1, "en", "mm", "– mm"},
    {"infinity", std::numeric_limits<double>::infinity(), 0, "es", "", "–"},
};

// The generator names each instance after its case, so a failure shows, for example,
// Cases/FormatNumber.Formats/percent.
INSTANTIATE_TEST_SUITE_P(Cases, FormatNumber, testing::ValuesIn(kNumberCases),
                         [](const testing::TestParamInfo<NumberCase>& info) { return info.param.name; });

} // namespace
} // namespace vt
