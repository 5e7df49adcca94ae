// Lithophane packages sliced by PrusaSlicer as a user would: with a printer
// of four filament slots whose own infill is sparse. Every part must be
// printed from its own slot, and the filament laid down must match the part's
// volume, which only full infill taken from the file gives.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <numbers>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include "core/build/build_job.h"
#include "support/image_fixtures.h"
#include "support/solid_check.h"
#include "support/temp_dir.h"

extern char** environ;

namespace vt {
namespace {

namespace fs = std::filesystem;

constexpr double kFilamentDiameter = 1.75; // mm, as the printer file says
// Full solid infill lays down within a few percent of the model's volume
// (perimeters and infill overlap a little, thin walls get gap fill); the
// printer's own 15 % infill leaves a quarter or more of a part empty.
constexpr double kVolumeTolerance = 0.05;

// Runs a program with its arguments (no shell) and its output into `log`;
// returns its exit status, -1 when it could not be run or did not exit.
int runProgram(const std::vector<std::string>& args, const fs::path& log)
{
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

struct Sliced {
    std::set<int> toolChanges;       // every tool selected (T0 is slot 1)
    std::map<int, double> extruded;  // mm³ of filament fed in per tool
};

// The G-code's tool changes and the filament each tool feeds in (relative
// extrusion, as the printer file asks).
Sliced readGcode(const fs::path& path)
{
    Sliced out;
    std::ifstream in(path);
    const std::regex tool(R"(^T(\d+)\s*$)"), move(R"(^G[01]\s.*\bE(-?[0-9.]+))");
    const double area = std::numbers::pi * kFilamentDiameter * kFilamentDiameter / 4;
    int current = 0;
    std::string line;
    std::smatch m;
    while (std::getline(in, line)) {
        line = line.substr(0, line.find(';'));
        if (std::regex_match(line, m, tool)) {
            current = std::stoi(m[1]);
            out.toolChanges.insert(current);
        } else if (std::regex_search(line, m, move)) {
            out.extruded[current] += std::stod(m[1]) * area;
        }
    }
    return out;
}

// Four flat colours, so every colour cell is one of a few stacks.
Pixels fourColours()
{
    return test::drawPixels(20, 20, [](int x, int y) {
        return y < 10 ? (x < 10 ? test::Rgba{210, 40, 40, 255} : test::Rgba{40, 190, 70, 255})
                      : (x < 10 ? test::Rgba{40, 70, 200, 255} : test::Rgba{240, 220, 50, 255});
    });
}

struct Part {
    std::string name;
    int slot;
    double volume; // mm³
};

TEST(Slicer, PrintsEveryPartFromItsSlotWithFullInfillTakenFromTheFile)
{
    struct Case {
        const char* name;
        const char* colorMode;
    };
    const Case cases[] = {{"colour plate", "color"}, {"grey plate", "grey"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir dir;
        BuildRequest r;
        r.kind = DesignKind::litho;
        r.params = Design::defaultParams(DesignKind::litho);
        r.params["width"] = 20.0;
        r.params["frame"] = 2.0;
        r.params["colorCell"] = 2.0;
        r.params["colorMode"] = c.colorMode;
        r.pixels = fourColours();
        r.previewBudget = true;
        r.dir = dir.path().string();
        r.base = "Plate";
        r.files.format = FileFormat::threeMf;
        const ExportResult result = exportJob(r);
        ASSERT_FALSE(result.error) << *result.error;

        std::vector<Part> parts;
        if (auto pieces = buildFilamentMeshes(r.kind, r.params, r.pixels, true, {})) {
            for (const FilamentMesh& piece : *pieces)
                for (const ExportedPart& part : result.parts)
                    if (part.part == piece.name)
                        parts.push_back({piece.name, part.slot, test::signedVolume(piece.mesh)});
            ASSERT_EQ(parts.size(), 4u) << "every default filament has a part";
        } else {
            const Mesh plate = buildMesh(r.kind, r.params, r.pixels, true, std::nullopt);
            parts.push_back({"plate", 1, test::signedVolume(plate)});
        }

        const fs::path gcode = dir.path() / "Plate.gcode";
        const int status = runProgram({"prusa-slicer", "--load", VITRELLE_TEST_DATA "/prusa_four_slots.ini",
                                       "--export-gcode", "-o", gcode.string(), result.parts.front().path},
                                      dir.path() / "slicer.log");
        ASSERT_EQ(status, 0) << "prusa-slicer failed or is missing (scripts/install-deps.sh installs it); see "
                             << (dir.path() / "slicer.log");
        const Sliced sliced = readGcode(gcode);
        for (const Part& part : parts) {
            SCOPED_TRACE(part.name);
            ASSERT_GE(part.slot, 1);
            // A print of one filament starts on its slot and never changes.
            if (parts.size() > 1) {
                EXPECT_TRUE(sliced.toolChanges.contains(part.slot - 1)) << "a tool change to slot " << part.slot;
            }
            const auto fed = sliced.extruded.find(part.slot - 1);
            ASSERT_NE(fed, sliced.extruded.end());
            EXPECT_NEAR(fed->second / part.volume, 1, kVolumeTolerance)
                << fed->second << " mm³ laid down for a part of " << part.volume << " mm³";
        }
        EXPECT_EQ(sliced.extruded.size(), parts.size()) << "no tool prints anything but its own part";
    }
}

} // namespace
} // namespace vt
