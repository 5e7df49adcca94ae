/*
 * Turns the argument list after the program name into an Options value or one error message, and
 * supplies the usage text. parseArguments reads the command word first. For most commands it then
 * reads an optional kind, then flags in any order, handing their values to the helpers for
 * numbers, sizes, crops and --set pairs. The rules that tie options together run only after every
 * flag is read, so the order of flags on the line never matters. The first malformed argument ends
 * parsing, and the result then carries that message along with the options filled in so far.
 */
#include "cli/options.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <set>
#include <sstream>

#include "core/build/design.h"
#include "core/photo/tone_model.h"
#include "l10n/strings.h"

namespace vt::cli {
namespace {

// Accepts only text that from_chars reads completely as one finite double: "2.5" and "-1e3" pass,
// while "", " 2", "2mm", "+2", "inf" and values out of double's range all give nullopt.
std::optional<double> parseNumber(const std::string& text)
{
    double value = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (ec != std::errc() || ptr != end || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// Splits at the first 'x' and needs two whole numbers from 1 to 8192: "1280x720" gives 1280 and
// 720, while "12.5x10", "0x10" and "1280" fail. width and height are written only on success, so a
// rejected size leaves the previous values in place.
bool parseSize(const std::string& text, int& width, int& height)
{
    const auto x = text.find('x');
    if (x == std::string::npos)
        return false;
    const auto w = parseNumber(text.substr(0, x));
    const auto h = parseNumber(text.substr(x + 1));
    // A parsed double that equals its floor is whole, so the casts below lose nothing, and the
    // 8192 cap keeps both numbers far inside int.
    if (!w || !h || *w != std::floor(*w) || *h != std::floor(*h) || *w < 1 || *h < 1 || *w > 8192 || *h > 8192)
        return false;
    width = static_cast<int>(*w);
    height = static_cast<int>(*h);
    return true;
}

} // namespace

// Splits at the first '=', so the value may itself contain '=' characters, while an empty key is
// refused.
std::optional<std::pair<std::string, Json>> parseSet(const std::string& text)
{
    const auto eq = text.find('=');
    if (eq == std::string::npos || eq == 0)
        return std::nullopt;
    const std::string key = text.substr(0, eq);
    const std::string raw = text.substr(eq + 1);
    // With exceptions off, text that is not JSON comes back discarded and is kept as a plain
    // string: "width=40" gives the number 40, "mode=color" the string "color", "on=true" a boolean
    // and "f=[1,2]" an array.
    Json value = Json::parse(raw, nullptr, false);
    if (value.is_discarded())
        value = raw;
    return std::pair{key, std::move(value)};
}

std::optional<CropChoice> parseCrop(const std::string& text)
{
    // A default CropChoice already has the automatic mode, while full spells out the whole unit
    // rectangle.
    if (text == "auto")
        return CropChoice{};
    if (text == "full")
        return CropChoice{CropChoice::Mode::full, {0, 0, 1, 1}};
    CropRect rect{};
    std::stringstream stream(text);
    std::string part;
    int count = 0;
    // Each comma-separated part must be a fraction from 0 to 1, filling rect in the order left,
    // top, right, bottom. A fifth part, an empty part or a value like 1.2 is refused at once
    // rather than after the loop.
    while (std::getline(stream, part, ',')) {
        const auto value = parseNumber(part);
        if (!value || count == 4 || *value < 0 || *value > 1)
            return std::nullopt;
        rect[static_cast<std::size_t>(count++)] = *value;
    }
    // Refuse what the editor would silently widen to the whole photo: a typo should not export.
    if (count != 4 || normCrop(rect) != rect)
        return std::nullopt;
    return CropChoice{CropChoice::Mode::rect, rect};
}

ParseResult parseArguments(const std::vector<std::string>& args)
{
    ParseResult result;
    Options& o = result.options;
    // fail records the message and returns a copy of result, so each error path is a single return
    // carrying the options parsed so far.
    auto fail = [&](std::string message) {
        result.error = std::move(message);
        return result;
    };
    // No arguments at all, or a help word in first place, return the default Options, whose
    // command is help.
    if (args.empty() || args[0] == "--help" || args[0] == "-h" || args[0] == "help")
        return result;

    const std::string& command = args[0];
    if (command == "list")
        o.command = Command::list;
    else if (command == "export")
        o.command = Command::exportFiles;
    else if (command == "render")
        o.command = Command::render;
    else if (command == "params")
        o.command = Command::params;
    else
        return fail("unknown command: " + command);

    // params accepts only a design kind and after it just --json or --help; the two test-piece
    // names are refused here.
    if (o.command == Command::params) {
        if (args.size() < 2 || !designKindFromName(args[1]))
            return fail(args.size() < 2 ? "params needs a kind (one of litho, lamp, figure, fixture, monument)"
                                        : "unknown kind: " + args[1] + " (one of litho, lamp, figure, fixture, monument)");
        o.kind = args[1];
        for (std::size_t k = 2; k < args.size(); ++k) {
            if (args[k] == "--help" || args[k] == "-h") {
                o.command = Command::help;
                return result;
            }
            if (args[k] != "--json")
                return fail("params takes a kind and --json only, not " + args[k]);
            o.json = true;
        }
        return result;
    }

    std::size_t i = 1;
    // The second argument counts as the kind when it does not start with "--". list never takes
    // one, so a word there reaches the flag loop and fails as an unknown option.
    if (o.command != Command::list && i < args.size() && args[i].rfind("--", 0) != 0) {
        o.kind = args[i++];
        // The wedge and colour-card names pass only for export; render accepts design kinds alone.
        const bool testPiece = o.kind == kWedgeKind || o.kind == kColourCardKind;
        if (!designKindFromName(o.kind) && !(testPiece && o.command == Command::exportFiles))
            return fail("unknown kind: " + o.kind + " (one of litho, lamp, figure, fixture, monument)");
    }

    for (; i < args.size(); ++i) {
        const std::string& flag = args[i];
        // value consumes the next argument by advancing i, whatever that argument looks like, so
        // "--name --json" names the design "--json". At the end of the list it returns null
        // without moving i.
        auto value = [&]() -> const std::string* { return i + 1 < args.size() ? &args[++i] : nullptr; };
        // Help anywhere after the command ends parsing at once, skipping any later arguments, even
        // malformed ones, and every check after the loop.
        if (flag == "--help" || flag == "-h") {
            o.command = Command::help;
            return result;
        }
        if (flag == "--preview") {
            o.preview = true;
        } else if (flag == "--json") {
            o.json = true;
        } else if (flag == "--lit" || flag == "--unlit") {
            // A repeated flag keeps its last value, so "--lit --unlit" leaves lit false; only
            // --set accumulates.
            o.lit = flag == "--lit";
        } else {
            static const std::set<std::string> withValue{"--out", "--png", "--design", "--photo", "--photo2",
                                                        "--crop", "--crop2", "--set", "--params", "--name",
                                                        "--lang", "--size", "--yaw", "--pitch", "--format",
                                                        "--mesh", "--tolerance", "--light-per-mm",
                                                        "--filaments"};
            // The set names every flag that takes a value, so a mistyped flag fails before the
            // argument after it is consumed.
            if (!withValue.contains(flag))
                return fail("unknown option: " + flag);
            const std::string* v = value();
            if (!v)
                return fail(flag + " needs a value");
            if (flag == "--out")
                o.out = *v;
            else if (flag == "--png")
                o.png = *v;
            else if (flag == "--design")
                o.design = *v;
            else if (flag == "--photo")
                o.photo = *v;
            else if (flag == "--photo2")
                o.photo2 = *v;
            else if (flag == "--crop" || flag == "--crop2") {
                const auto crop = parseCrop(*v);
                if (!crop)
                    return fail("bad " + flag + ": " + *v + " (auto, full, or four fractions L,T,R,B at least 0.04 apart)");
                (flag == "--crop" ? o.crop : o.crop2) = *crop;
            } else if (flag == "--set") {
                auto set = parseSet(*v);
                if (!set)
                    return fail("bad --set: " + *v + " (KEY=VALUE)");
                // Pairs are kept in command-line order with duplicates, so later checks and
                // warnings see each one.
                o.sets.push_back(std::move(*set));
            } else if (flag == "--params")
                o.paramsFile = *v;
            else if (flag == "--filaments")
                o.filamentsFile = *v;
            else if (flag == "--name")
                o.name = *v;
            else if (flag == "--lang") {
                if (languageIndex(*v) < 0)
                    return fail("unknown language: " + *v + " (one of es, en, fr, de)");
                o.language = *v;
            } else if (flag == "--format") {
                const auto format = fileFormatFromName(*v);
                if (!format)
                    return fail("unknown format: " + *v + " (stl or 3mf)");
                o.files.format = *format;
            } else if (flag == "--mesh") {
                if (*v != "full" && *v != "compact")
                    return fail("unknown mesh: " + *v + " (full or compact)");
                o.files.mesh = *v == "compact" ? MeshDetail::compact : MeshDetail::full;
            } else if (flag == "--tolerance") {
                const auto tolerance = parseNumber(*v);
                if (!tolerance)
                    return fail("bad --tolerance: " + *v + " (millimetres, 0.005 to 0.2)");
                // Both the number as given and the clamped one are kept, because optionWarnings
                // compares the two to report any clamping.
                o.toleranceGiven = *tolerance;
                o.files.tolerance = std::clamp(*tolerance, kMinTolerance, kMaxTolerance);
            } else if (flag == "--size") {
                if (!parseSize(*v, o.width, o.height))
                    return fail("bad --size: " + *v + " (WxH, 1 to 8192 each)");
            } else if (flag == "--yaw" || flag == "--pitch") {
                // Angles take any finite number of radians; no range is applied here.
                const auto angle = parseNumber(*v);
                if (!angle)
                    return fail("bad " + flag + ": " + *v + " (radians)");
                (flag == "--yaw" ? o.yaw : o.pitch) = *angle;
            } else if (flag == "--light-per-mm") {
                const auto percent = parseNumber(*v);
                if (!percent)
                    return fail("bad --light-per-mm: " + *v + " (a percentage, 20 to 90)");
                o.lightPerMmGiven = *percent;
                // The percent becomes a fraction before clamping, so 50 is stored as 0.5, while
                // lightPerMmGiven stays in percent.
                o.lightPerMm = clampLightPerMm(*percent / 100);
            }
        }
    }

    if (o.command == Command::list)
        return o.kind.empty() ? result : fail("list takes no kind");
    // Equal emptiness means both or neither were given, and exactly one of a kind or --design must
    // say what to build.
    if (o.kind.empty() == o.design.empty())
        return fail(o.design.empty() ? "name a kind or a saved design (--design)" : "name a kind or --design, not both");
    // The wedge refuses --filaments as well, while the colour card reads that file and refuses
    // only the photo and parameter inputs.
    if (o.kind == kWedgeKind && (!o.photo.empty() || !o.photo2.empty() || !o.paramsFile.empty() || !o.sets.empty()))
        return fail("the test strip (wedge) takes no --photo, --params or --set");
    if (o.kind == kWedgeKind && !o.filamentsFile.empty())
        return fail("the test strip (wedge) takes no --filaments");
    if (o.kind == kColourCardKind &&
        (!o.photo.empty() || !o.photo2.empty() || !o.paramsFile.empty() || !o.sets.empty()))
        return fail("the colour card takes no --photo, --params or --set");
    if (!o.design.empty() && (!o.photo.empty() || !o.photo2.empty() || !o.paramsFile.empty() || !o.sets.empty()))
        return fail("--design exports the saved photos and parameters; it takes no --photo, --params or --set");
    // Output folders and files are checked last, so a line that lacks both its kind and --out
    // reports the kind first.
    if (o.command == Command::exportFiles && o.out.empty())
        return fail("export needs --out DIR");
    if (o.command == Command::render && o.png.empty())
        return fail("render needs --png FILE");
    return result;
}

std::string usage()
{
    // The raw string keeps this layout exactly as written. The ranges it states repeat those in
    // parseArguments' error messages, so a change to one should be mirrored in the other.
    return R"(Usage:
  vitrelle-cli export KIND --out DIR [inputs] [--name NAME] [--lang CODE] [--format F] [--mesh M]
                     [--tolerance MM] [--preview] [--json]
  vitrelle-cli export --design ID|NAME --out DIR [--lang CODE] [--format F] [--mesh M] [--tolerance MM]
                     [--preview] [--json]
  vitrelle-cli export wedge --out DIR [--name NAME] [--lang CODE] [--format F] [--json]
  vitrelle-cli export colour-card --out DIR [--filaments FILE.json] [--name NAME] [--lang CODE]
                     [--format F] [--json]
  vitrelle-cli render KIND --png FILE [inputs] [--lit|--unlit] [--size WxH] [--yaw R] [--pitch R]
  vitrelle-cli render --design ID|NAME --png FILE [--lit|--unlit] [--size WxH] [--yaw R] [--pitch R]
  vitrelle-cli list [--json]
  vitrelle-cli params KIND [--json]

KIND is one of litho, lamp, figure, fixture, monument. "export wedge" writes the
filament test strip: eight steps from 0.4 to 3.2 mm, numbered by their notches.
"params KIND" lists every parameter of the kind (the keys of --set and --params)
with its type, its range or choices and its default; --json gives them as JSON.

"export colour-card" writes the colour card: every colour filament at 1 to 5
layers over a white base and a row of white steps, rows and columns numbered by
holes, to photograph against the lamp and calibrate the filaments from.

Colour lithophanes: --set colorMode=color on a flat or heart lithophane prints
it in several filaments, one solid per filament: an STL file each, named after
it, or one 3MF object whose parts sit on the filaments' slots (slot 1 is the
first filament of the list), with full infill asked of the slicer.

Inputs:
  --photo FILE         the photo (lithophanes, figures and monuments; without one the
                       model is built from a plain light grey image)
  --photo2 FILE        the side photo of a monument in twoPhotos mode
  --crop auto|full|L,T,R,B
                       how the photo is cropped: the automatic crop (default), the
                       whole photo, or left, top, right, bottom as fractions 0..1
  --crop2 ...          the same for the side photo
  --params FILE.json   a parameter map, read as the application reads a design's
  --set KEY=VALUE      one parameter; VALUE is read as JSON when it is JSON
                       (numbers, true, false, lists), else as text; repeatable
  --light-per-mm PERCENT
                       the light 1 mm of the filament lets through, 20 to 90 (clamped;
                       default: the saved setting for --design, else 50); it shapes
                       lithophanes with toneModel=filament and the lit view
  --filaments FILE.json
                       a colour lithophane's filaments, in slot order: a JSON array
                       of 1 to 8 objects {"name": "White", "colour": "#RRGGBB",
                       "lightPerMm": [r, g, b]}, the light 1 mm lets through per
                       channel as fractions 0.01 to 0.99, names distinct, at least
                       one white (default: white, cyan, magenta, yellow)

Export:
  --out DIR            the folder for the files (made if missing); other files in
                       it are left alone
  --format stl|3mf     one STL file per printed piece (default), or one 3MF package
                       holding every piece, named, with a thumbnail
  --mesh full|compact  the full grid (default), or compact: lithophanes and figures
                       within --tolerance of the full grid in far fewer triangles,
                       lamps on only the grid lines that keep them within it,
                       monuments as the very same solid in far fewer triangles
  --tolerance MM       how far a compact relief may depart from the full grid, 0.005
                       to 0.2 mm (clamped; default 0.02)
  --name NAME          the design name, which names the files (default Vitrelle)
  --lang CODE          es, en, fr or de for part names and the report (default: the
                       system's language when it is one of these, else en)
  --preview            decode photos at 640 pixels and build at the preview detail
  --json               print the result as one JSON object: the format, the files
                       written and every part (a colour part with its filament and
                       slot)

Render (what the editor's viewer shows, as a PNG):
  --png FILE           the picture to write
  --lit, --unlit       against a light, or plain (default: lit for lithophanes)
  --size WxH           picture size (default 1280x720)
  --yaw R, --pitch R   the view's turn and tilt in radians (default: the editor's)

Saved designs are read from the application's library and never changed; a
--design name that several saved designs share is refused with their ids.
A value that is clamped into its range, a --set key or name the kind does not
know, and --tolerance without --mesh compact each get one warning line on
standard error; the exit status stays the same.
Exit status: 0 on success, 1 when the export or rendering fails, 2 for a usage error.
)";
}

} // namespace vt::cli
