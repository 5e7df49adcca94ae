/*
 * Table-driven checks of two name helpers. safeFileName trims surrounding whitespace, including a
 * no-break space, and turns each remaining space into an underscore. It drops tabs, punctuation,
 * path separators, invalid UTF-8, emoji and unlisted accented letters, keeping ASCII letters,
 * digits, dash, underscore and a listed set of accents. It then cuts the result to 40 characters,
 * counting a two-byte letter once. When nothing remains it returns the fallback, which is cut to
 * 40 but not cleaned. asciiName swaps listed accented letters for plain ASCII and keeps every
 * other byte, and the last test runs it before safeFileName.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/formats/file_names.h"

namespace vt {
namespace {

struct NameCase {
    const char* name;
    std::string text;
    std::string fallback;
    std::string expected;
};

class SafeFileName : public ::testing::TestWithParam<NameCase> {};

TEST_P(SafeFileName, KeepsOnlyFileSafeCharacters)
{
    const NameCase& c = GetParam();
    EXPECT_EQ(safeFileName(c.text, c.fallback), c.expected) << "input: \"" << c.text << '"';
}

// Each case is named by its first field, so names must stay unique identifiers. In "# Faro" there
// is nothing to trim, so the hash is dropped and the following space becomes an underscore, giving
// "_Faro": trimming is not repeated after removal. Forty-two ñ (84 bytes) come back as forty ñ (80
// bytes).
INSTANTIATE_TEST_SUITE_P(Cases, SafeFileName,
    ::testing::ValuesIn(std::vector<NameCase>{
        {"TrimsSpacesKeepsAccentDropsHash", "  Lámpara #2 de  mesa ", "Vitrelle", "Lámpara_2_de__mesa"},
        {"OnlyRemovedCharactersGiveFallback", "#?*/.", "Vitrelle", "Vitrelle"},
        {"BlankGivesFallback", " \t\n ", "Vitrelle", "Vitrelle"},
        {"EmptyGivesFallback", "", "pole", "pole"},
        {"TrimmingComesBeforeRemoval", "# Faro", "Vitrelle", "_Faro"},
        {"RemovalLeavesTrailingUnderscore", "Faro #", "Vitrelle", "Faro_"},
        {"NoBreakSpaceIsTrimmed", "\u00A0Faro\u00A0", "x", "Faro"},
        {"KeepsDashUnderscoreDigits", "a-b_c 09", "x", "a-b_c_09"},
        {"KeepsListedAccents", "áéíóúÁÉÍÓÚñÑüÜ", "x", "áéíóúÁÉÍÓÚñÑüÜ"},
        {"DropsUnlistedAccents", "çàœß", "x", "x"},
        {"DropsPathSeparatorsAndDots", "../etc\\passwd.stl", "x", "etcpasswdstl"},
        {"DropsTabsInside", "a\tb", "x", "ab"},
        {"DropsInvalidUtf8Bytes", "a\xFF\xC3" "b", "x", "ab"},
        {"DropsEmoji", "Luz \xF0\x9F\x92\xA1", "x", "Luz_"},
        {"CutsSixtyCharactersToForty", std::string(60, 'a'), "x", std::string(40, 'a')},
        {"CutsByCharactersNotBytes", std::string(45, 'a') + "ñ", "x", std::string(40, 'a')},
        {"CountsAccentsAsOneCharacter", "ñññññññññññññññññññññññññññññññññññññññññññ", "x",
            "ññññññññññññññññññññññññññññññññññññññññ"},
        {"FallbackIsCutToo", "#", std::string(50, 'f'), std::string(40, 'f')},
        {"FallbackIsNotCleaned", "", "a b", "a b"},
    }),
    [](const ::testing::TestParamInfo<NameCase>& info) { return std::string(info.param.name); });

TEST(AsciiName, ReplacesListedLettersAndLeavesTheRest)
{
    const struct {
        std::string text;
        std::string expected;
    } cases[] = {
        {"ó", "o"},
        {"ß", "ss"},
        {"œ", "oe"},
        {"Pièce de tête", "Piece de tete"},
        {"Tubo de extensión", "Tubo de extension"},
        {"Fuß", "Fuss"},
        {"áàâäãÁÀÂÄÃéèêëÉÈÊËíìîïÍÌÎÏóòôöõÓÒÔÖÕúùûüÚÙÛÜñÑçÇ", "aaaaaAAAAAeeeeEEEEiiiiIIIIoooooOOOOOuuuuUUUUnNcC"},
        {"Œ", "Œ"},     // only the lower-case ligature is listed
        {"ø Ł ş", "ø Ł ş"}, // other letters stay
        {"a/b.c #1", "a/b.c #1"},
        {"\xFF" "é", "\xFF" "e"}, // a stray byte is kept as it is
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(asciiName(c.text), c.expected) << "input: \"" << c.text << '"';
}

// "Œuvre" keeps its Œ through asciiName, so safeFileName drops it and leaves "uvre". "管"
// disappears entirely, so the fallback "head" is returned.
TEST(AsciiName, ThenSafeFileNameGivesAPlainPartName)
{
    EXPECT_EQ(safeFileName(asciiName("Pièce du tube"), "pole"), "Piece_du_tube");
    EXPECT_EQ(safeFileName(asciiName("Œuvre"), "head"), "uvre");
    EXPECT_EQ(safeFileName(asciiName("管"), "head"), "head");
}

} // namespace
} // namespace vt
