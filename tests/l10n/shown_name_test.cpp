// The one rule by which a stored design name is shown: what is drawn reads as
// what is stored, nothing in it steers the text around it, and a name that
// would show nothing gives way to the fallback.
#include <gtest/gtest.h>

#include <string>

#include "l10n/shown_name.h"

namespace vt {
namespace {

// One row of the table: a label printed when the row fails, the bytes as stored, and the bytes
// shownName must return.
struct Case {
    const char* what;
    std::string stored;
    std::string shown;
};

// Rows expecting kFallback expect shownName to return this second argument as it was given.
const std::string kFallback = "Lamp";
const std::string kBad = "\xEF\xBF\xBD"; // U+FFFD

TEST(ShownName, TableOfNames)
{
    // Embeddings, overrides and isolates are removed outright, while controls, separators and
    // bytes that do not decode are each replaced by the mark. A cut-off sequence at the end gives
    // a single mark, but the overlong, surrogate and beyond-range rows give one mark per byte, so
    // the three surrogate bytes give three marks. A name that is empty, blank, invisible or only
    // an override gives the fallback.
    const Case cases[] = {
        {"plain", "Garden", "Garden"},
        {"accents kept", "Salón de Ángela", "Salón de Ángela"},
        {"right-to-left letters kept", "مصباح النوم", "مصباح النوم"},
        {"plain direction marks kept", "a\u200Fb\u200Ec", "a\u200Fb\u200Ec"},
        {"outer spaces kept", " Vase ", " Vase "},
        {"empty", "", kFallback},
        {"only spaces", "   ", kFallback},
        {"only tabs and line breaks", "\t\r\n", kFallback},
        {"only invisible characters", "\u200B\u00A0\uFEFF\u3000", kFallback},
        {"only a direction override", "\u202E", kFallback},
        {"right-to-left override dropped", "holiday\u202Elts.exe", "holidaylts.exe"},
        {"every embedding and override dropped", "\u202Aa\u202Bb\u202Cc\u202Dd\u202Ee", "abcde"},
        {"isolates dropped", "x\u2066y\u2067z\u2068w\u2069", "xyzw"},
        {"C0 control", "a\x01" "b", "a" + kBad + "b"},
        {"NUL inside", std::string("a\0b", 3), "a" + kBad + "b"},
        {"line break inside", "two\nlines", "two" + kBad + "lines"},
        {"escape sequence", "\x1B[31mred", kBad + "[31mred"},
        {"DEL", "a\x7F", "a" + kBad},
        {"C1 control", "a\u0085b\u009Bc", "a" + kBad + "b" + kBad + "c"},
        {"line and paragraph separators", "a\u2028b\u2029c", "a" + kBad + "b" + kBad + "c"},
        {"stray byte", "a\xFF" "b", "a" + kBad + "b"},
        {"truncated sequence is one mark", "a\xE2\x82", "a" + kBad},
        {"overlong slash", "\xC0\xAF", kBad + kBad},
        {"surrogate half", "\xED\xA0\x80", kBad + kBad + kBad},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80", kBad + kBad + kBad + kBad},
        {"four-byte letter kept", "\U0001F3E0 home", "\U0001F3E0 home"},
    };
    // Streaming c.what labels a failing row, and EXPECT lets the loop go on to check the remaining
    // rows.
    for (const Case& c : cases)
        EXPECT_EQ(shownName(c.stored, kFallback), c.shown) << c.what;
}

TEST(ShownName, EmptyFallbackLeavesAnUnnamedDesignWithoutName)
{
    // With an empty fallback, a name that would show nothing comes back empty, with nothing put in
    // its place.
    EXPECT_EQ(shownName("", ""), "");
    // The spaces around the override do not keep the name: once the override is dropped, only
    // blanks remain, so the empty fallback is returned.
    EXPECT_EQ(shownName(" \u202E ", ""), "");
}

} // namespace
} // namespace vt
