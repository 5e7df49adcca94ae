#include "cli/commands.h"

#include <QFile>
#include <QImage>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include "app/app_state.h"
#include "app/design_build.h"
#include "app/editor/export_path.h"
#include "app/export_report.h"
#include "app/files.h"
#include "app/job_runner.h"
#include "cli/param_check.h"
#include "cli/progress_bar.h"
#include "core/build/build_job.h"
#include "core/build/design.h"
#include "core/build/design_photos.h"
#include "core/formats/file_names.h"
#include "core/kinds/wedge.h"
#include "l10n/strings.h"

namespace vt::cli {
namespace {

namespace fs = std::filesystem;

// Ends a command early with its exit status; the message is already printed.
// `reason` is what a JSON report gives as its error, empty when none is due
// (usage errors, or a report already printed).
struct Stop {
    int status;
    std::string reason;
};

[[noreturn]] void stop(int status, const std::string& message)
{
    std::cerr << "vitrelle-cli: " << message << '\n';
    throw Stop{status, status == kFailed ? message : std::string()};
}

// A failure the user sees as a translated message with the reason in parentheses.
[[noreturn]] void fail(const Tr& tr, const char* key, const std::string& reason)
{
    std::cerr << "vitrelle-cli: " << failureMessage(tr, key, reason) << '\n';
    throw Stop{kFailed, reason};
}

// Every JSON text leaves as valid UTF-8: bytes of a path or name that are not
// UTF-8 are shown as U+FFFD instead of failing the whole report.
std::string jsonText(const Json& value)
{
    return value.dump(2, ' ', false, Json::error_handler_t::replace);
}

// A stored id or name as one field of a listing row: control characters
// (C0, DEL and C1) and the backslash are escaped, so no name can forge a row
// or a column or reach the terminal as an escape sequence.
std::string shown(const std::string& text)
{
    static constexpr char hex[] = "0123456789abcdef";
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        const auto next = i + 1 < text.size() ? static_cast<unsigned char>(text[i + 1]) : 0;
        if (c == '\\') {
            out += "\\\\";
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\t') {
            out += "\\t";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c < 0x20 || c == 0x7F) {
            out.append("\\x").append(1, hex[c >> 4]).append(1, hex[c & 15]);
        } else if (c == 0xC2 && next >= 0x80 && next <= 0x9F) { // U+0080 to U+009F
            out.append("\\u00").append(1, hex[next >> 4]).append(1, hex[next & 15]);
            ++i;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

constexpr const char* kLibraryUnreadable = "the saved library cannot be read";

void warn(const std::string& message)
{
    std::cerr << "vitrelle-cli: " << message << '\n';
}

// Everything a build needs, whether it came from the command line or the
// library: the design (kind, parameters, name, crops) and its photos, uncropped.
struct Inputs {
    Design design{"", DesignKind::litho};
    std::optional<Pixels> photo, photo2;
    double lightPerMm = kDefaultLightPerMm; // the saved setting for a saved design
    std::vector<Filament> filaments{};      // --filaments, else a saved design's saved ones; empty for the defaults
};

std::string language(const Options& o)
{
    return o.language ? *o.language : interfaceLanguageFor(AppState::systemLanguage());
}

// Parameter files hold a few hundred bytes; anything near this is not one.
constexpr qint64 kMaxParamsBytes = qint64(4) * 1024 * 1024;


Pixels decodePhoto(const std::string& path, int maxSide, const Tr& tr)
{
    // The path as given, byte for byte: a name that is not UTF-8 still opens.
    QFile file;
    if (const auto error = openRegularFile(file, fs::path(path)))
        fail(tr, "photo_failed", path + ": " + error->toStdString());
    std::optional<Pixels> pixels = decodePixels(file, maxSide);
    if (!pixels)
        fail(tr, "photo_failed", path + ": " + kNotAPicture); // the path's own bytes
    return *pixels;
}

CropRect cropFor(const CropChoice& choice, const Pixels& photo, DesignKind kind, const Json& params, bool second)
{
    switch (choice.mode) {
    case CropChoice::Mode::automatic:
        return proposeCrop(kind, params, photo, second);
    case CropChoice::Mode::full:
        return kFullFrame;
    case CropChoice::Mode::rect:
        return choice.rect;
    }
    return kFullFrame;
}

Json readParamsFile(const std::string& path)
{
    const ReadFile file = readRegularFile(fs::path(path), kMaxParamsBytes);
    if (file.error)
        stop(kUsageError, "cannot read --params " + path + " (" + file.error->toStdString() + ")");
    const std::optional<Json> value = parseJson(file.bytes.toStdString());
    if (!value)
        stop(kUsageError, "--params " + path + " is not valid JSON");
    if (!value->is_object())
        stop(kUsageError, "--params " + path + " must hold a JSON object");
    return *value;
}

// A filament file holds a few objects; anything near this is not one.
constexpr qint64 kMaxFilamentsBytes = qint64(64) * 1024;

// The filaments of --filaments, none when it is not given; a file that cannot
// be read or used is a usage error with the reason.
std::vector<Filament> readFilamentsFile(const Options& o)
{
    if (o.filamentsFile.empty())
        return {};
    const std::string& path = o.filamentsFile;
    const ReadFile file = readRegularFile(fs::path(path), kMaxFilamentsBytes);
    if (file.error)
        stop(kUsageError, "cannot read --filaments " + path + " (" + file.error->toStdString() + ")");
    Expected<std::vector<Filament>> filaments = filamentsFromText(file.bytes.toStdString());
    if (!filaments)
        stop(kUsageError, "--filaments " + path + " cannot be used (" + filaments.error().reason + ")");
    return std::move(*filaments);
}

Inputs inputsFromCommandLine(const Options& o, const Tr& tr)
{
    const DesignKind kind = *designKindFromName(o.kind);
    Json params = Design::defaultParams(kind);
    if (!o.paramsFile.empty()) {
        const Json file = readParamsFile(o.paramsFile);
        for (const auto& [key, value] : file.items())
            params[key] = value;
    }
    for (const auto& [key, value] : o.sets)
        params[key] = value;
    Inputs in{Design("", kind, {.name = o.name.value_or(""), .params = std::move(params)}), std::nullopt,
              std::nullopt};
    Design& d = in.design;

    const int side = photoSide(!o.preview);
    if (usesPhoto(kind)) {
        if (o.photo.empty()) {
            warn("no --photo given: the " + o.kind + " is built from a plain light grey image");
        } else {
            in.photo = decodePhoto(o.photo, side, tr);
            d.crop = cropFor(o.crop, *in.photo, kind, d.params, false);
        }
        if (!o.photo2.empty()) {
            in.photo2 = decodePhoto(o.photo2, side, tr);
            d.crop2 = cropFor(o.crop2, *in.photo2, kind, d.params, true);
        }
    } else if (!o.photo.empty() || !o.photo2.empty()) {
        warn("a " + o.kind + " is made without photos: --photo is ignored");
    }
    return in;
}

void warnIfWithoutPhoto(const Design& design)
{
    if (design.image.empty())
        warn("the design has no photo: it is built from a plain light grey image");
}

const Design& findDesign(const AppState& state, const std::string& idOrName, const Tr& tr)
{
    if (const Design* byId = state.designById(idOrName))
        return *byId;
    std::vector<const Design*> named;
    for (const Design& design : state.designs())
        if (design.name == idOrName)
            named.push_back(&design);
    if (named.size() > 1) {
        // Exporting whichever comes first could silently be the wrong one.
        std::string ids;
        for (const Design* design : named)
            ids.append(ids.empty() ? "" : ", ").append(shown(design->id));
        stop(kUsageError, tr("cli_design_ambiguous", {{"name", shown(idOrName)}, {"ids", ids}}));
    }
    if (named.empty())
        stop(kUsageError, "no saved design has the id or name " + idOrName + " (see vitrelle-cli list)");
    return *named.front();
}

// A saved design; its photos are decoded only when `loadPhotos` says so (an
// export loads them itself).
Inputs inputsFromLibrary(const Options& o, const Tr& tr, bool loadPhotos)
{
    const std::unique_ptr<AppState> state = AppState::loadReadOnly();
    if (state->libraryUnreadable())
        stop(kFailed, kLibraryUnreadable);
    Inputs in{findDesign(*state, o.design, tr), std::nullopt, std::nullopt, state->lightPerMm(), state->filaments()};
    if (in.design.madeByNewerVersion())
        fail(tr, "design_newer_open", "kind " + shown(in.design.kindName()));
    if (!usesPhoto(in.design.kind))
        return in;
    for (const std::string& image : {in.design.image, in.design.image2})
        if (!image.empty() && !isBareFileName(QString::fromStdString(image)))
            fail(tr, "photo_failed", image + ": not a plain file name");
    if (!loadPhotos)
        return in;
    Files files;
    DesignPhotos photos = loadDesignPhotos(files, in.design, photoSide(!o.preview));
    if (photos.unreadable)
        fail(tr, "photo_failed", photos.unreadable->toStdString());
    in.photo = std::move(photos.photo);
    in.photo2 = std::move(photos.photo2);
    warnIfWithoutPhoto(in.design);
    return in;
}

// A photo far taller than wide (or the reverse) stretches a lithophane or a
// figure past any printer's bed; the user should hear it before printing.
constexpr double kLargePieceMm = 1000;

void warnIfLarge(const Design& design, const std::string& piece, const Bounds& b, const Tr& tr)
{
    const double longest = std::max({b[3] - b[0], b[4] - b[1], b[5] - b[2]});
    if (usesPhoto(design.kind) && longest > kLargePieceMm)
        warn(tr("cli_piece_too_large", {{"piece", piece}, {"size", formatNumber(longest, 0, tr.language(), "mm")}}));
}

double lightPerMmFor(const Options& o, const Inputs& in)
{
    return o.lightPerMm.value_or(in.lightPerMm);
}

BuildRequest requestFor(const Options& o, const Inputs& in)
{
    BuildRequest request = buildRequest(in.design, in.photo, in.photo2);
    request.lightPerMm = lightPerMmFor(o, in);
    request.filaments = in.filaments;
    return request;
}

Inputs gatherInputs(const Options& o, const Tr& tr, bool loadSavedPhotos = true)
{
    std::vector<Filament> filaments = readFilamentsFile(o);
    Inputs in;
    if (o.kind == kWedgeKind || o.kind == kColourCardKind) {
        const char* file = o.kind == kWedgeKind ? "wedge_file" : "colour_card_file";
        in = Inputs{Design("", DesignKind::litho, {.name = o.name.value_or(asciiName(tr(file)))}), std::nullopt,
                    std::nullopt};
    } else {
        in = o.design.empty() ? inputsFromCommandLine(o, tr) : inputsFromLibrary(o, tr, loadSavedPhotos);
    }
    if (!o.filamentsFile.empty())
        in.filaments = std::move(filaments);
    return in;
}

Json resultJson(const ExportResult& result)
{
    Json parts = Json::array();
    for (const ExportedPart& part : result.parts) {
        Json entry{{"path", part.path},
                   {"file", part.file},
                   {"part", part.part},
                   {"copies", part.copies},
                   {"bounds", part.bounds}};
        // A colour part is its filament's solid, printed from its slot.
        if (part.slot > 0) {
            entry["filament"] = part.part;
            entry["slot"] = part.slot;
        }
        parts.push_back(std::move(entry));
    }
    return {{"format", fileFormatName(result.format)},
            {"files", result.files()},
            {"parts", std::move(parts)},
            {"bytes", result.bytes},
            {"error", result.error ? Json(*result.error) : Json(nullptr)}};
}

int exportFiles(const Options& o)
{
    const Tr tr(language(o));
    // A saved design's photos are loaded by the export itself, at its detail.
    const Inputs in = gatherInputs(o, tr, false);
    const bool savedPhotos = !o.design.empty() && usesPhoto(in.design.kind);

    Files files;
    JobRunner jobs(1);
    ExportOptions options;
    options.folder = fs::path(o.out);
    options.preview = o.preview;
    options.files = o.files;
    ProgressBar bar(tr);
    if (bar.drawing())
        options.progress = [&bar](double fraction) { bar.show(fraction); };
    const ExportOutcome outcome =
        ExportPath(files, jobs).runToEnd(
            ExportRequest{in.design, tr, in.photo, in.photo2, lightPerMmFor(o, in), o.kind == kWedgeKind,
                          in.filaments, o.kind == kColourCardKind},
            std::move(options));
    bar.clear();
    if (outcome.end == ExportEnd::photoUnreadable)
        fail(tr, outcome.messageKey(), outcome.error);
    if (savedPhotos)
        warnIfWithoutPhoto(in.design);
    if (outcome.end == ExportEnd::folderUnusable)
        fail(tr, outcome.messageKey(), outcome.error);

    const ExportResult& result = outcome.result;
    if (o.json) {
        Json report = resultJson(result);
        if (o.kind == kWedgeKind && !result.error)
            report["steps"] = wedgeThicknesses();
        std::cout << jsonText(report) << '\n';
    }
    if (result.error) {
        std::cerr << "vitrelle-cli: " << failureMessage(tr, "export_failed", *result.error) << '\n';
        throw Stop{kFailed, {}}; // the report above holds the error
    }
    for (const ExportedPart& part : result.parts)
        warnIfLarge(in.design, part.file, part.bounds, tr);
    if (o.json)
        return kSuccess;

    const ExportReport& report = *outcome.report;
    std::cout << report.title << '\n' << outcome.folder << "\n\n";
    for (const std::string& file : result.files())
        std::cout << file << '\n';
    std::cout << '\n';
    for (const std::string& line : report.lines)
        std::cout << line << '\n';
    std::cout << '\n' << report.slicer << "\n\n" << report.tipsTitle << '\n' << report.tips << '\n';
    return kSuccess;
}

int renderPicture(const Options& o)
{
    const Tr tr(language(o));
    const Inputs in = gatherInputs(o, tr);

    PreviewData data;
    try {
        data = previewJob(requestFor(o, in));
    } catch (const std::exception& failure) {
        stop(kFailed, std::string("the preview could not be built (") + failure.what() + ")");
    }

    warnIfLarge(in.design, tr("kind_" + std::string(designKindName(in.design.kind))), data.bounds, tr);

    // As the editor first shows the kind, unless the options say otherwise.
    ViewDescription view = startingView(in.design.kind, in.design.params);
    view.lit = o.lit.value_or(view.lit);
    view.yaw = o.yaw.value_or(view.yaw);
    view.pitch = o.pitch.value_or(view.pitch);

    PreviewPainter painter;
    const QImage picture = toQImage(painter.paint(data, renderSettings(view, o.width, o.height)));
    if (const auto error = writePngFile(picture, fs::path(o.png)))
        stop(kFailed, "cannot write " + *error);
    std::cout << fs::absolute(o.png).string() << '\n';
    return kSuccess;
}

int listDesigns(const Options& o)
{
    const Tr tr(language(o));
    const std::unique_ptr<AppState> state = AppState::loadReadOnly();
    if (state->libraryUnreadable())
        stop(kFailed, kLibraryUnreadable);
    if (o.json) {
        Json designs = Json::array();
        for (const Design& design : state->designs())
            designs.push_back(design.toJson());
        std::cout << jsonText(designs) << '\n';
        return kSuccess;
    }
    // A design of a newer version shows its kind as stored and says why it
    // cannot be exported, in a fourth column.
    for (const Design& design : state->designs()) {
        std::cout << shown(design.id) << '\t' << shown(design.kindName()) << '\t' << shown(design.name);
        if (design.madeByNewerVersion())
            std::cout << '\t' << tr("design_newer");
        std::cout << '\n';
    }
    return kSuccess;
}

} // namespace

int run(const Options& options)
{
    try {
        if (options.command == Command::exportFiles || options.command == Command::render)
            for (const std::string& line : optionWarnings(options, Tr(language(options))))
                warn(line);
        switch (options.command) {
        case Command::help:
            std::cout << usage();
            return kSuccess;
        case Command::params:
            std::cout << paramListing(*designKindFromName(options.kind), options.json);
            return kSuccess;
        case Command::list:
            return listDesigns(options);
        case Command::exportFiles:
            return exportFiles(options);
        case Command::render:
            return renderPicture(options);
        }
    } catch (const Stop& stopped) {
        // A script reading --json gets an answer on every failure, not only the model's.
        if (options.json && !stopped.reason.empty()) {
            if (options.command == Command::exportFiles)
                std::cout << jsonText({{"format", fileFormatName(options.files.format)},
                                       {"files", Json::array()},
                                       {"parts", Json::array()},
                                       {"bytes", 0},
                                       {"error", stopped.reason}})
                          << '\n';
            else if (options.command == Command::list)
                std::cout << jsonText({{"error", stopped.reason}}) << '\n';
        }
        return stopped.status;
    }
    return kSuccess;
}

} // namespace vt::cli
