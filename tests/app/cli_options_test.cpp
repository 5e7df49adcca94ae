// vitrelle-cli's command line and commands run inside the test program: the
// parser's cases, and the failures a command finds only when it runs.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>

#include <string>
#include <vector>

#include "cli/commands.h"
#include "cli/options.h"
#include "cli/param_check.h"
#include "core/build/design.h"
#include "core/kinds/lamp.h"
#include "core/kinds/litho.h"
#include "test_env.h"

namespace vt::cli {
namespace {

struct ParseCase {
    const char* name;
    std::vector<std::string> args;
    const char* error; // part of the message; empty when the line is well formed
};

// GoogleTest prints a failing parameter through this overload, so a failure shows only the case
// name and not the whole argument vector.
void PrintTo(const ParseCase& c, std::ostream* os) { *os << c.name; }

// The fixture is empty; it exists only so TEST_P has a parameter type to draw cases from.
class CliParse : public ::testing::TestWithParam<ParseCase> {};

TEST_P(CliParse, RefusesWhatIsMalformedWithItsMessage)
{
    // The arguments begin at the command word, with no program name in front, as in {"--help"} or
    // {"export", "lamp", ...}.
    const ParseResult parsed = parseArguments(GetParam().args);
    const std::string expected = GetParam().error;
    // An empty fragment needs an exact empty error, because find("") returns 0 and would accept
    // any message at all.
    if (expected.empty())
        EXPECT_EQ(parsed.error, "");
    else
        EXPECT_NE(parsed.error.find(expected), std::string::npos) << parsed.error;
}

// Each case name becomes the test's suffix through the lambda below, so names must stay unique and
// be made of letters, digits and underscores only. The cases pin several rules. Kind and format
// names are matched case-sensitively ("LITHO" and "3MF" are refused). A crop needs exactly four
// numbers, and 1.5 is out of bounds. A --size of 8193 is refused. list takes no positional word,
// so "lamp" is reported as an unknown option. params refuses "wedge" just as it refuses "vase".
INSTANTIATE_TEST_SUITE_P(
    Cli, CliParse,
    ::testing::ValuesIn(std::vector<ParseCase>{
        {"noCommand", {}, ""},
        {"help", {"--help"}, ""},
        {"unknownCommand", {"print"}, "unknown command"},
        {"unknownKind", {"export", "vase", "--out", "o"}, "unknown kind"},
        {"kindInCapitals", {"export", "LITHO", "--out", "o"}, "unknown kind"},
        {"noOut", {"export", "lamp"}, "--out"},
        {"unknownOption", {"export", "lamp", "--out", "o", "--colour"}, "unknown option"},
        {"optionWithoutValue", {"export", "lamp", "--out"}, "--out needs a value"},
        {"badCrop", {"export", "litho", "--out", "o", "--crop", "0.5,0,0.51,1"}, "bad --crop"},
        {"cropOfThree", {"export", "litho", "--out", "o", "--crop", "0,0,1"}, "bad --crop"},
        {"cropOfFive", {"export", "litho", "--out", "o", "--crop", "0,0,1,1,1"}, "bad --crop"},
        {"cropOutside", {"export", "litho", "--out", "o", "--crop", "0,0,1.5,1"}, "bad --crop"},
        {"badSet", {"export", "lamp", "--out", "o", "--set", "height"}, "bad --set"},
        {"setWithoutKey", {"export", "lamp", "--out", "o", "--set", "=3"}, "bad --set"},
        {"badLanguage", {"export", "lamp", "--out", "o", "--lang", "it"}, "unknown language"},
        {"badFormat", {"export", "lamp", "--out", "o", "--format", "obj"}, "unknown format: obj (stl or 3mf)"},
        {"formatInCapitals", {"export", "lamp", "--out", "o", "--format", "3MF"}, "unknown format"},
        {"formatWithoutValue", {"export", "lamp", "--out", "o", "--format"}, "--format needs a value"},
        {"kindAndDesign", {"export", "lamp", "--design", "x", "--out", "o"}, "not both"},
        {"neitherKindNorDesign", {"export", "--out", "o"}, "name a kind"},
        {"designWithPhoto", {"export", "--design", "x", "--out", "o", "--photo", "p.jpg"}, "takes no --photo"},
        {"listWithKind", {"list", "lamp"}, "unknown option: lamp"},
        {"renderWithoutPng", {"render", "lamp"}, "--png"},
        {"badSize", {"render", "lamp", "--png", "p.png", "--size", "0x10"}, "bad --size"},
        {"sizeTooLarge", {"render", "lamp", "--png", "p.png", "--size", "8193x10"}, "bad --size"},
        {"badYaw", {"render", "lamp", "--png", "p.png", "--yaw", "left"}, "bad --yaw"},
        {"fullExport", {"export", "monument", "--out", "o", "--photo", "a.jpg", "--photo2", "b.jpg", "--crop",
                        "0.1,0,0.9,1", "--crop2", "full", "--set", "mode=twoPhotos", "--lang", "de", "--preview",
                        "--json"}, ""},
        {"paramsOfAKind", {"params", "lamp", "--json"}, ""},
        {"paramsWithoutKind", {"params"}, "params needs a kind"},
        {"paramsOfAnUnknownKind", {"params", "vase"}, "unknown kind: vase"},
        {"paramsOfTheTestStrip", {"params", "wedge"}, "unknown kind: wedge"},
        {"paramsWithAnOption", {"params", "litho", "--out", "o"}, "params takes a kind and --json only"},
        {"fullRender", {"render", "figure", "--png", "p.png", "--size", "800x600", "--unlit", "--yaw", "0.5",
                        "--pitch", "-0.2"}, ""},
    }),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CliParse, ValuesLandInTheirFields)
{
    // Options appear out of their usual order (--crop2 before --crop) to show that position does
    // not decide which field a value lands in.
    const ParseResult parsed = parseArguments({"export", "monument", "--out", "prints", "--photo", "a.jpg",
                                               "--crop2", "full", "--crop", "0.1,0,0.9,1", "--set", "height=90",
                                               "--set", "mode=twoPhotos", "--set", "tags=[1,2]", "--name", "Tower",
                                               "--lang", "fr", "--preview", "--format", "3mf"});
    ASSERT_EQ(parsed.error, "");
    const Options& o = parsed.options;
    // "export" on the command line maps to Command::exportFiles.
    EXPECT_EQ(o.command, Command::exportFiles);
    EXPECT_EQ(o.kind, "monument");
    EXPECT_EQ(o.out, "prints");
    EXPECT_EQ(o.photo, "a.jpg");
    EXPECT_EQ(o.crop.mode, CropChoice::Mode::rect);
    EXPECT_EQ(o.crop.rect, (CropRect{0.1, 0, 0.9, 1}));
    EXPECT_EQ(o.crop2.mode, CropChoice::Mode::full);
    // Repeated --set options accumulate in command-line order instead of overwriting each other,
    // so all three stay and are checked by index.
    ASSERT_EQ(o.sets.size(), 3u);
    EXPECT_EQ(o.sets[0].second, Json(90));
    EXPECT_EQ(o.sets[1].second, Json("twoPhotos"));
    // A --set value that parses as JSON keeps its JSON type: 90 stays a number and [1,2] becomes
    // an array, while twoPhotos is kept as text.
    EXPECT_EQ(o.sets[2].second, Json::array({1, 2}));
    EXPECT_EQ(o.name, "Tower");
    EXPECT_EQ(o.language, "fr");
    EXPECT_TRUE(o.preview);
    // json stays false because --json was not given, even though --preview was.
    EXPECT_FALSE(o.json);
    EXPECT_EQ(o.files.format, FileFormat::threeMf);
    // A second, minimal parse checks the defaults that apply when no file option is given at all.
    const FileOptions plain = parseArguments({"export", "lamp", "--out", "o"}).options.files;
    EXPECT_EQ(plain.format, FileFormat::stl) << "STL unless asked";
    EXPECT_EQ(plain.mesh, MeshDetail::full) << "the full grid unless asked";
    EXPECT_EQ(plain.tolerance, kDefaultTolerance);
}

// An out-of-range --tolerance is clamped into [kMinTolerance, kMaxTolerance] at parse time instead
// of being refused. For example 0.001 becomes kMinTolerance and 7 becomes kMaxTolerance, whichever
// of --mesh and --tolerance comes first.
TEST(CliParse, MeshAndToleranceAreReadAndTheToleranceClamped)
{
    struct Case {
        std::vector<std::string> flags;
        MeshDetail mesh;
        double tolerance;
    };
    const Case cases[] = {
        {{"--mesh", "compact"}, MeshDetail::compact, kDefaultTolerance},
        {{"--mesh", "full", "--tolerance", "0.05"}, MeshDetail::full, 0.05},
        {{"--mesh", "compact", "--tolerance", "0.001"}, MeshDetail::compact, kMinTolerance},
        {{"--tolerance", "7", "--mesh", "compact"}, MeshDetail::compact, kMaxTolerance},
    };
    // Each case appends its flags after a fixed, well-formed litho export line, so only the flags
    // under test can cause an error.
    for (const Case& c : cases) {
        std::vector<std::string> args{"export", "litho", "--out", "o"};
        args.insert(args.end(), c.flags.begin(), c.flags.end());
        const ParseResult parsed = parseArguments(args);
        ASSERT_TRUE(parsed.error.empty()) << parsed.error;
        // The last flag is streamed with a failure so the log shows which case went wrong.
        EXPECT_EQ(parsed.options.files.mesh, c.mesh) << c.flags.back();
        EXPECT_DOUBLE_EQ(parsed.options.files.tolerance, c.tolerance) << c.flags.back();
    }
    // Unlike an out-of-range number, a value that cannot be read is an error: an unknown mesh
    // name, non-numeric text, and "nan", which has no place in a range and so is refused rather
    // than clamped.
    for (const std::vector<std::string>& bad : {std::vector<std::string>{"--mesh", "fine"},
                                                std::vector<std::string>{"--tolerance", "thin"},
                                                std::vector<std::string>{"--tolerance", "nan"}}) {
        std::vector<std::string> args{"export", "litho", "--out", "o"};
        args.insert(args.end(), bad.begin(), bad.end());
        EXPECT_FALSE(parseArguments(args).error.empty()) << bad.front() << " " << bad.back();
    }
}

// parseSet splits at the first '=' only, so "a=b=c" gives the value "b=c". The value is read as
// JSON when it parses: "\"x\"" becomes x without quotes. Otherwise it is kept as text, so "grid",
// broken JSON such as "[1," and an empty value all become strings.
TEST(CliParse, SetReadsJsonWhenItIsJsonAndTextOtherwise)
{
    struct Case {
        const char* text;
        Json value;
    };
    const Case cases[] = {
        {"a=3", Json(3)},          {"a=3.0", Json(3.0)},  {"a=true", Json(true)},
        {"a=grid", Json("grid")},  {"a=\"x\"", Json("x")}, {"a=", Json("")},
        {"a=b=c", Json("b=c")},    {"a=[1,", Json("[1,")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const auto set = parseSet(c.text);
        // Every case here has a non-empty key, so parsing must succeed; a missing '=' or an empty
        // key are refused in the table above.
        ASSERT_TRUE(set);
        EXPECT_EQ(set->first, "a");
        EXPECT_EQ(set->second, c.value);
        // 3 and 3.0 stay apart: parameter maps rely on it.
        EXPECT_EQ(set->second.is_number_integer(), c.value.is_number_integer());
    }
}

// Failures found only when a well-formed command runs: each has its exit
// status and the message on standard error, and writes nothing.
TEST(CliRun, FailuresOfAWellFormedCommandGetTheirStatus)
{
    // A real file holding text under a .jpg name serves twice: as a photo that cannot be decoded,
    // and as an --out path that already exists as a file.
    const QString dir = test::freshDir();
    const std::string text = (dir + QStringLiteral("/notes.jpg")).toStdString();
    {
        QFile file(QString::fromStdString(text));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("not a picture");
    }
    const std::string d = dir.toStdString();
    // This path is never created beforehand; after each case the test checks that it still does
    // not exist, proving that a failing command writes nothing.
    const std::string out = d + "/out";
    struct Case {
        const char* name;
        std::vector<std::string> args;
        int status;
        const char* message;
    };
    // kUsageError marks problems with what the user named: a missing params file, a params file
    // that is not JSON, or an unknown saved design. kFailed marks errors met while producing
    // output. Cases with translated messages pass --lang en so the English text can be matched,
    // and the trailing "(" requires parenthesised text after the sentence.
    const Case cases[] = {
        {"missing params file", {"export", "lamp", "--out", out, "--params", d + "/none.json"}, kUsageError, "--params"},
        {"params not JSON", {"export", "lamp", "--out", out, "--params", text}, kUsageError, "not valid JSON"},
        {"unreadable photo", {"export", "litho", "--out", out, "--photo", text, "--lang", "en"}, kFailed, "The photo could not be opened. ("},
        {"missing photo file", {"export", "figure", "--out", out, "--photo", d + "/gone.png", "--lang", "en"}, kFailed, "The photo could not be opened. ("},
        {"out is a file", {"export", "lamp", "--out", text, "--lang", "en"}, kFailed, "The file could not be created. ("},
        {"unknown design", {"export", "--design", "nothing", "--out", out}, kUsageError, "no saved design"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ParseResult parsed = parseArguments(c.args);
        // Every command line here must parse cleanly, so the failure can only come from run.
        ASSERT_EQ(parsed.error, "");
        ::testing::internal::CaptureStderr();
        const int status = run(parsed.options);
        const std::string said = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(status, c.status) << said;
        EXPECT_NE(said.find(c.message), std::string::npos) << said;
        EXPECT_FALSE(QDir(QString::fromStdString(out)).exists());
    }
}

// What the command line changed or ignored: one line per fact, in the
// report's language; values used as given say nothing.
TEST(CliWarnings, EachChangedOrIgnoredValueGetsOneLine)
{
    // The loop adds "export" in front and "--out o" at the end of each case; language defaults to
    // English.
    struct Case {
        const char* name;
        std::vector<std::string> args; // after "export"
        std::vector<std::string> lines;
        const char* language = "en";
    };
    // An empty line list means valid values produce no output at all. A tolerance that is both
    // clamped and unused gives two lines, in that order. Rounding an integer into range, such as
    // ribs 48.4 to 48, is silent, while 49 is clamped with a line. Repeated identical --set
    // options each get their own line. A profile of the wrong length falls back to the whole
    // default list, while one out-of-range factor is clamped alone and named by its own value.
    // German writes decimal commas, and French puts a no-break space before the semicolon.
    const Case cases[] = {
        {"nothing to say", {"litho", "--set", "width=150", "--set", "shape=heart", "--set", "invert=true",
                            "--mesh", "compact", "--tolerance", "0.05", "--light-per-mm", "35"}, {}},
        {"tolerance clamped", {"litho", "--mesh", "compact", "--tolerance", "0.5"},
         {"--tolerance: 0.5 mm is outside 0.005 mm to 0.2 mm, so 0.2 mm is used"}},
        {"tolerance without compact", {"litho", "--tolerance", "0.05"},
         {"--tolerance applies only with --mesh compact, so it is ignored"}},
        {"tolerance clamped and unused", {"figure", "--tolerance", "0.001", "--mesh", "full"},
         {"--tolerance: 0.001 mm is outside 0.005 mm to 0.2 mm, so 0.005 mm is used",
          "--tolerance applies only with --mesh compact, so it is ignored"}},
        {"light clamped", {"litho", "--light-per-mm", "95"},
         {"--light-per-mm: 95 % is outside 20 % to 90 %, so 90 % is used"}},
        {"number clamped", {"litho", "--set", "width=500", "--set", "tMin=0.1"},
         {"--set width: 500 is outside 40 to 300, so 300 is used",
          "--set tMin: 0.1 is outside 0.4 to 2, so 0.4 is used"}},
        {"misspelt key", {"litho", "--set", "widht=150"},
         {"--set widht: the kind litho has no such parameter, so it is ignored (see vitrelle-cli params litho)"}},
        {"unknown shape", {"litho", "--set", "shape=hearts"},
         {"--set shape: hearts is not one of flat, curved, cylinder, heart, so the default flat is used"}},
        {"text for a number", {"litho", "--set", "width=wide"},
         {"--set width: wide is not a number, so the default 120 is used"}},
        {"number for a flag", {"litho", "--set", "invert=1"},
         {"--set invert: 1 is neither true nor false, so the default false is used"}},
        {"integer rounded into range", {"lamp", "--set", "ribs=48.4", "--set", "waves=-0.4"}, {}},
        {"integer clamped", {"lamp", "--set", "ribs=49"}, {"--set ribs: 49 is outside 0 to 48, so 48 is used"}},
        {"profile of five", {"lamp", "--set", "profile=[1,1,1,1,1]"},
         {"--set profile: [1,1,1,1,1] is not a list of 6 numbers, so the default " +
          Design::defaultParams(DesignKind::lamp)["profile"].dump() + " is used"}},
        {"profile factor clamped", {"lamp", "--set", "profile=[1,1,1,1,1,5]"},
         {"--set profile: 5 is outside 0.15 to 1, so 1 is used"}},
        {"every fact its line", {"litho", "--set", "widht=1", "--set", "width=20", "--set", "width=20"},
         {"--set widht: the kind litho has no such parameter, so it is ignored (see vitrelle-cli params litho)",
          "--set width: 20 is outside 40 to 300, so 40 is used", "--set width: 20 is outside 40 to 300, so 40 is used"}},
        {"German numbers", {"litho", "--mesh", "compact", "--tolerance", "0.5"},
         {"--tolerance: 0,5 mm liegt nicht zwischen 0,005 mm und 0,2 mm, daher wird 0,2 mm verwendet"}, "de"},
        {"Spanish", {"monument", "--set", "mode=three"},
         {"--set mode: three no es ninguno de estos valores: symmetric, twoPhotos; se usa el valor "
          "predeterminado symmetric"}, "es"},
        {"Spanish numbers", {"litho", "--set", "tMax=true"},
         {"--set tMax: true no es un número; se usa el valor predeterminado 3"}, "es"},
        {"German default", {"litho", "--set", "contrast=high"},
         {"--set contrast: high ist keine Zahl, daher wird der Standardwert 1 verwendet"}, "de"},
        {"French", {"litho", "--tolerance", "0.05"},
         {"--tolerance ne s’applique qu’avec --mesh compact\u00A0; l’option est ignorée"}, "fr"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> args{"export"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        args.insert(args.end(), {"--out", "o"});
        // Each line must parse without error, because a warning concerns a value that parsing
        // accepted.
        const ParseResult parsed = parseArguments(args);
        ASSERT_EQ(parsed.error, "");
        // The whole vector is compared, so the order and number of lines matter, not just their
        // text.
        EXPECT_EQ(optionWarnings(parsed.options, Tr(c.language)), c.lines);
    }
}

// `params KIND` is read from the kind's own table: every key in the map's
// order, with its type, range or choices and the default a new design gets.
TEST(CliParams, ListsEveryKeyOfEveryKindFromItsTable)
{
    // Every kind in kDesignKinds is checked against Design::defaultParams, so a key added to a
    // kind's defaults must also appear in its listing.
    for (const DesignKind kind : kDesignKinds) {
        const std::string name(designKindName(kind));
        SCOPED_TRACE(name);
        const Json defaults = Design::defaultParams(kind);
        // The lambda runs the params command with or without --json, expects success, and returns
        // whatever it printed to standard output.
        const auto listed = [&](bool json) {
            const ParseResult parsed =
                parseArguments(json ? std::vector<std::string>{"params", name, "--json"} : std::vector<std::string>{"params", name});
            EXPECT_EQ(parsed.error, "");
            ::testing::internal::CaptureStdout();
            EXPECT_EQ(run(parsed.options), kSuccess);
            return ::testing::internal::GetCapturedStdout();
        };

        const Json report = Json::parse(listed(true));
        EXPECT_EQ(report["kind"], name);
        const Json& params = report["params"];
        // Rows are paired with defaults by position through i, so the JSON listing must keep the
        // key order of the defaults map.
        ASSERT_EQ(params.size(), defaults.size());
        std::size_t i = 0;
        for (const auto& [key, value] : defaults.items()) {
            const Json& row = params[i++];
            EXPECT_EQ(row["key"], key);
            EXPECT_EQ(row["default"], value) << key;
            const std::string type = row["type"];
            // Numeric types (real, integer, factors) need min below max, and a choice's default
            // must be one of its choices. Any other type must be flag with a boolean default.
            if (type == "real" || type == "integer" || type == "factors") {
                EXPECT_LT(row["min"].get<double>(), row["max"].get<double>()) << key;
            } else if (type == "choice") {
                const auto& choices = row["choices"];
                EXPECT_NE(std::find(choices.begin(), choices.end(), value), choices.end()) << key;
            } else {
                EXPECT_EQ(type, "flag") << key;
                EXPECT_TRUE(value.is_boolean()) << key;
            }
        }

        // In the plain listing, each key starts a line and is followed by a space, and the default
        // is the last field after the final double space. Because the search needs a preceding
        // newline, no key may sit on the listing's first line.
        const std::string text = listed(false);
        for (const auto& [key, value] : defaults.items()) {
            const auto at = text.find("\n" + key + " ");
            ASSERT_NE(at, std::string::npos) << key << " is not listed:\n" << text;
            const std::string line = text.substr(at + 1, text.find('\n', at + 1) - at - 1);
            // This relies on the default text itself never containing two spaces in a row.
            const std::string last = line.substr(line.rfind("  ") + 2);
            // Numbers are compared through stod, so a listing of "120" matches a default of 120.0.
            // Strings are compared without quotes, and lists and booleans are compared as their
            // JSON dump.
            if (value.is_number())
                EXPECT_EQ(std::stod(last), value.get<double>()) << line;
            else
                EXPECT_EQ(last, value.is_string() ? value.get<std::string>() : value.dump()) << line;
        }
    }
}

TEST(CliParams, RangesAndChoicesAreTheTablesOwn)
{
    // paramListing is called directly, with false as its second argument, instead of through the
    // params command.
    const std::string litho = paramListing(DesignKind::litho, false);
    EXPECT_NE(litho.find("width"), std::string::npos);
    // A missing key yields an empty string, so the find checks below fail with a message instead
    // of reading past the text.
    const auto line = [&](const std::string& text, const std::string& key) {
        const auto at = text.find("\n" + key + " ");
        return at == std::string::npos ? std::string() : text.substr(at + 1, text.find('\n', at + 1) - at - 1);
    };
    EXPECT_EQ(line(litho, "width").substr(0, 5), "width");
    EXPECT_NE(line(litho, "width").find("real"), std::string::npos);
    // These ranges and choices match the ones the warnings test clamps against, such as width 40
    // to 300 and ribs 0 to 48.
    EXPECT_NE(line(litho, "width").find("40 to 300"), std::string::npos) << line(litho, "width");
    EXPECT_NE(line(litho, "shape").find("flat, curved, cylinder, heart"), std::string::npos) << line(litho, "shape");
    EXPECT_NE(line(litho, "invert").find("true, false"), std::string::npos) << line(litho, "invert");
    const std::string lamp = paramListing(DesignKind::lamp, false);
    EXPECT_NE(line(lamp, "ribs").find("integer"), std::string::npos) << line(lamp, "ribs");
    EXPECT_NE(line(lamp, "ribs").find("0 to 48"), std::string::npos) << line(lamp, "ribs");
    // A factors parameter lists its length and the range of each element rather than a single min
    // and max.
    EXPECT_NE(line(lamp, "profile").find("6 numbers, each 0.15 to 1"), std::string::npos) << line(lamp, "profile");
}

} // namespace
} // namespace vt::cli
