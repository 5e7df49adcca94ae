/*
 * Tests the filament list: the built-in white, cyan, magenta and yellow set and its JSON round
 * trip, reading a list from text, and the message each malformed list fails with. A read returns a
 * result that tests true and holds the filaments, or tests false and carries an error whose reason
 * names the entry, counted from 1, and the problem.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/photo/filament.h"

namespace vt {
namespace {

TEST(Filaments, DefaultsAreWhiteCyanMagentaYellowWithDyesBlockingTheirChannel)
{
    const auto& f = defaultFilaments();
    ASSERT_EQ(f.size(), 4u);
    EXPECT_EQ(f[0].name, "White");
    EXPECT_EQ(f[1].name, "Cyan");
    EXPECT_EQ(f[2].name, "Magenta");
    EXPECT_EQ(f[3].name, "Yellow");
    // In the defaults, the white at index 0 is the relief filament.
    EXPECT_EQ(reliefFilament(f), 0);
    for (std::size_t i = 1; i < 4; ++i) {
        EXPECT_FALSE(isWhite(f[i])) << f[i].name;
        // Cyan, magenta and yellow at indices 1 to 3 each pass at most 0.03 per mm of red, green
        // and blue respectively, so index i blocks channel i − 1.
        EXPECT_LE(f[i].lightPerMm[i - 1], 0.03) << f[i].name << " blocks the channel it absorbs";
    }
    // What the defaults write reads back as they are.
    EXPECT_EQ(filamentsFromJson(filamentsToJson(f)).value(), f);
}

TEST(Filaments, ReadFromTextWithEveryField)
{
    const auto read = filamentsFromText(R"([{"name":"Snow","colour":"#fafaf0","lightPerMm":[0.6,0.6,0.55]},
        {"name":"Red","colour":"#C00000","lightPerMm":[0.7,0.01,0.02]}])");
    ASSERT_TRUE(read) << read.error().reason;
    ASSERT_EQ(read->size(), 2u);
    // Lower-case hex is accepted on reading, and colourName writes the value back upper-case with
    // its leading #.
    EXPECT_EQ((*read)[0].colour, (std::array<std::uint8_t, 3>{0xFA, 0xFA, 0xF0}));
    EXPECT_EQ((*read)[1].lightPerMm[1], 0.01);
    EXPECT_EQ(colourName((*read)[0].colour), "#FAFAF0");
}

TEST(Filaments, BadFilesFailWithTheReason)
{
    const std::string white = R"({"name":"W","colour":"#FFFFFF","lightPerMm":[0.5,0.5,0.5]})";
    // Nine valid white entries with distinct names, so only their count can make the list fail.
    std::string nine = "[" + white;
    for (int i = 0; i < 8; ++i)
        nine += R"(,{"name":"W)" + std::to_string(i) + R"(","colour":"#FFFFFF","lightPerMm":[0.5,0.5,0.5]})";
    nine += "]";
    struct Case {
        const char* name;
        std::string text;
        std::string reason; // a part of the reason
    };
    // Channels must be numbers within 0.01 to 0.99: 50, an exact 0 and an exact 1 all fail on
    // range, while strings and booleans fail as not being three numbers. Entry numbers in reasons
    // count from 1, so the second entry is filament 2.
    const Case cases[] = {
        {"not JSON", "[{", "not JSON"},
        {"an object", white, "not a JSON array"},
        {"empty", "[]", "no filament"},
        {"nine", nine, "9 filaments, more than 8"},
        {"entry not an object", "[" + white + ",3]", "filament 2: it is not an object"},
        {"no name", R"([{"colour":"#FFFFFF","lightPerMm":[0.5,0.5,0.5]}])", "filament 1: it has no name"},
        {"empty name", R"([{"name":"","colour":"#FFFFFF","lightPerMm":[0.5,0.5,0.5]}])", "has no name"},
        {"colour without #", R"([{"name":"W","colour":"FFFFFF","lightPerMm":[0.5,0.5,0.5]}])", "#RRGGBB"},
        {"colour not hex", R"([{"name":"W","colour":"#FFFFFG","lightPerMm":[0.5,0.5,0.5]}])", "#RRGGBB"},
        {"colour short", R"([{"name":"W","colour":"#FFF","lightPerMm":[0.5,0.5,0.5]}])", "#RRGGBB"},
        {"two channels", R"([{"name":"W","colour":"#FFFFFF","lightPerMm":[0.5,0.5]}])", "three numbers"},
        {"a string channel", R"([{"name":"W","colour":"#FFFFFF","lightPerMm":[0.5,"0.5",0.5]}])", "three numbers"},
        {"a boolean channel", R"([{"name":"W","colour":"#FFFFFF","lightPerMm":[0.5,true,0.5]}])", "three numbers"},
        {"a percentage", R"([{"name":"W","colour":"#FFFFFF","lightPerMm":[50,50,50]}])", "outside 0.01 to 0.99"},
        {"zero", R"([{"name":"W","colour":"#FFFFFF","lightPerMm":[0.5,0,0.5]}])", "outside 0.01 to 0.99"},
        {"one", R"([{"name":"W","colour":"#FFFFFF","lightPerMm":[0.5,1,0.5]}])", "outside 0.01 to 0.99"},
        {"the same name twice", "[" + white + "," + white + "]", "filament 2: the name \"W\" is used twice"},
        {"no white", R"([{"name":"C","colour":"#00FFFF","lightPerMm":[0.02,0.6,0.7]}])", "no filament is white"},
    };
    for (const Case& c : cases) {
        const auto read = filamentsFromText(c.text);
        ASSERT_FALSE(read) << c.name;
        // Only part of the reason is matched, so the wording around it can change without breaking
        // these cases.
        EXPECT_NE(read.error().reason.find(c.reason), std::string::npos) << c.name << ": " << read.error().reason;
    }
}

} // namespace
} // namespace vt
