#pragma once
// The one way a design becomes files to print, taken by the editor and the
// command-line program alike: its photos again at export detail, the folder
// the files go into, the build on a worker, the report, and the hand-over of
// the files to a place the user picks. Where the two callers differ, an
// option says so.
//
// Every step that waits runs elsewhere (photo decoding, the build, the
// copies) or asks without blocking (the choosers), so the interface thread
// never waits; the answer arrives once, on the interface thread, unless the
// receiver is gone by then.
#include <QObject>
#include <QString>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/export_report.h"
#include "core/build/build_job.h"
#include "core/build/design.h"
#include "core/photo/image_tools.h"
#include "l10n/strings.h"

namespace vt {

class FileDialogs;
class Files;
class JobRunner;

// What to export: the design (kind, parameters, crops, name and photo names)
// in the language its part names and report are given in.
struct ExportRequest {
    Design design;
    Tr tr;
    // Photos decoded already and uncropped, used instead of loading the
    // design's named photo (the command line's own picture files).
    std::optional<Pixels> photo, photo2;
    // The filament's light through 1 mm, which shapes a lithophane matched to it.
    double lightPerMm = kDefaultLightPerMm;
    // The filament test strip instead of the design, whose name then only
    // names the file: no photo is loaded and the report lists the steps.
    bool wedge = false;
    // A colour lithophane's filaments, in slot order; empty for the defaults.
    std::vector<Filament> filaments{};
    // The colour card of those filaments instead of the design, which then
    // only names the file, as for the test strip.
    bool colourCard = false;
};

// The pictures that stand in for a named photo that cannot be loaded again,
// already cropped; none leaves that photo out.
struct PhotoStandIns {
    std::optional<Pixels> photo, photo2;
};

struct ExportOptions {
    // Where the files are written. Empty: the data folder's export folder,
    // emptied of the STL files of earlier exports first (the editor). Else
    // this folder (made absolute), created with its parents when missing and
    // otherwise left as it is (the command line).
    std::filesystem::path folder;
    // A named photo that cannot be loaded again: none fails the export (the
    // command line); else its stand-in is used (the editor's own pixels).
    std::optional<PhotoStandIns> standIns;
    // Asks where the files go and copies them there (the editor); none leaves
    // them where they were written.
    FileDialogs* handOver = nullptr;
    // Photos at editing detail and the preview's budget: a quick draft.
    bool preview = false;
    // Mesh detail and file format of the files written, passed on to the
    // build; the report follows them. A 3MF export writes one file for all
    // the parts, handed over once.
    FileOptions files;
    // The language of the closing report, asked for once the export is
    // done: the interface's of that moment, which the user may have changed
    // meanwhile. None: the request's.
    std::function<Tr()> reportLanguage;
    // Runs once no build runs any more, before the hand-over: after the build
    // or when the export stops before it. Dropped like the answer.
    std::function<void()> built;
    // The build's fraction done (0 … 1, rising), on the interface thread at
    // most some 30 times a second while the build runs. Dropped like the answer.
    std::function<void(double fraction)> progress;
};

// How an export ended.
enum class ExportEnd {
    done,            // written, handed over when asked, reported
    cancelled,       // the user cancelled: the build (no file of it is left), the hand-over or the replacing of files he kept (the files stay where written)
    photoUnreadable, // a named photo could not be loaded and nothing stands in
    folderUnusable,  // the chosen folder could not be made
    buildFailed,     // building or writing failed, or the model has nothing to print
    handOverFailed,  // a copy to the chosen place failed; copies made before it stay
};

struct ExportOutcome {
    ExportEnd end = ExportEnd::done;
    // The reason of a failure, empty otherwise.
    std::string error;
    // What the build wrote; its error, when failed, reads as `error` does.
    ExportResult result;
    // The folder the files were written into.
    std::string folder;
    // Where the hand-over put them: the chosen file or folder; empty without one.
    QString destination;
    // The closing report, made once the export is done; it says so when a
    // stand-in took a photo's place.
    std::optional<ExportReport> report;
    // A named photo could not be loaded again and its stand-in (the editor's
    // picture, at editing detail) was used instead.
    bool standIn = false;

    bool ok() const { return end == ExportEnd::done; }
    // The translation key of the message a failure shows with its reason:
    // "photo_failed" for a photo, "export_failed" for the rest.
    const char* messageKey() const;
};

// The build that writes the files, run on a worker; exportJob unless another
// writer is given.
using ExportJob = ExportResult (*)(const BuildRequest&);

// A started export, to stop it: cancel() asks its build to stop (or not to
// start), and the export then ends `cancelled` with no file of it written.
// Harmless once the build is over, and on an empty handle.
class ExportHandle {
public:
    ExportHandle() = default;
    explicit ExportHandle(std::shared_ptr<JobControl> control) : control_(std::move(control)) {}
    void cancel() const
    {
        if (control_)
            control_->requestStop();
    }
    // The build's fraction done, 0 before it starts.
    double fraction() const { return control_ ? control_->fraction() : 0.0; }

private:
    std::shared_ptr<JobControl> control_;
};

class ExportPath {
public:
    // Photos load through `files`; the build and the copies run on `jobs`.
    // Both must outlive every export started.
    ExportPath(Files& files, JobRunner& jobs, ExportJob job = &exportJob) : files_(files), jobs_(jobs), job_(job) {}

    // Runs the whole export and calls `done` once on the interface thread,
    // unless `receiver` (optional) is gone first. The build and the copies
    // are never dropped once started: the files are written even then.
    ExportHandle run(ExportRequest request, ExportOptions options, QObject* receiver,
                     std::function<void(ExportOutcome)> done);

    // The same, waiting in an event loop of its own for the outcome: for the
    // command line, which has no window to keep alive meanwhile.
    ExportOutcome runToEnd(ExportRequest request, ExportOptions options);

private:
    Files& files_;
    JobRunner& jobs_;
    ExportJob job_;
};

} // namespace vt
