#pragma once
// The command line of vitrelle-cli, parsed into plain values. Parsing checks
// the form of every argument; whether files exist is checked when they are used.
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/build/build_job.h"
#include "core/photo/image_tools.h"
#include "core/params/json.h"

namespace vt::cli {

enum class Command { help, list, exportFiles, render, params };

// How a photo is cropped: the automatic crop the editor proposes, the whole
// photo, or a rectangle given as fractions.
struct CropChoice {
    enum class Mode { automatic, full, rect } mode = Mode::automatic;
    CropRect rect{0, 0, 1, 1};
};

struct Options {
    Command command = Command::help;
    std::string kind;                  // a design kind's name
    std::string design;                // --design: a saved design's id or name
    std::string out;                   // --out: the folder for the STL files
    std::string png;                   // --png: the picture to write
    std::string photo, photo2;
    CropChoice crop, crop2;
    std::vector<std::pair<std::string, Json>> sets; // --set KEY=VALUE, in order
    std::string paramsFile;
    std::string filamentsFile;         // --filaments: a colour lithophane's filaments as JSON
    std::optional<std::string> name;
    std::optional<std::string> language;
    bool preview = false;
    bool json = false;
    FileOptions files; // --format, --mesh, --tolerance
    std::optional<bool> lit;
    int width = 1280, height = 720;
    std::optional<double> yaw, pitch;
    std::optional<double> lightPerMm; // --light-per-mm, as a fraction within the setting's range
    // The numbers as given, before clamping, so that what was changed can be said.
    std::optional<double> toleranceGiven;  // mm
    std::optional<double> lightPerMmGiven; // percent
};

// The kind names `export` takes for the filament test strip and the colour
// card besides the design kinds.
inline constexpr char kWedgeKind[] = "wedge";
inline constexpr char kColourCardKind[] = "colour-card";

struct ParseResult {
    Options options;
    std::string error; // empty when the command line is well formed
};

ParseResult parseArguments(const std::vector<std::string>& args);

// "KEY=VALUE": the value is read as JSON when it parses as JSON, else as a string.
std::optional<std::pair<std::string, Json>> parseSet(const std::string& text);

// "auto", "full" or "L,T,R,B" with four fractions that make a usable rectangle.
std::optional<CropChoice> parseCrop(const std::string& text);

std::string usage();

} // namespace vt::cli
