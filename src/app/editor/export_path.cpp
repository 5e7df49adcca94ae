#include "app/editor/export_path.h"

#include <QEventLoop>
#include <QFileInfo>
#include <QList>

#include <memory>
#include <system_error>
#include <utility>

#include "app/design_build.h"
#include "app/files.h"
#include "app/job_runner.h"
#include "core/build/design_photos.h"

namespace vt {
namespace {

namespace fs = std::filesystem;

// One export on its way from step to step, shared by the steps' callbacks.
// Every step that waits is dropped when the receiver goes, and with it the
// rest of the way: a later step is only ever started while it lives.
struct Run {
    Files& files;
    JobRunner& jobs;
    ExportJob job;
    ExportRequest request;
    ExportOptions options;
    QObject* receiver;
    std::function<void(ExportOutcome)> done;
    ExportOutcome outcome;
    bool builtSaid = false;
    std::shared_ptr<JobControl> control = std::make_shared<JobControl>();
};
using RunPtr = std::shared_ptr<Run>;

constexpr int kPhotoSlots = 2;

std::optional<Pixels>& photoOf(Run& run, int slot)
{
    return slot == 0 ? run.request.photo : run.request.photo2;
}

const std::string& photoNameOf(const Run& run, int slot)
{
    return slot == 0 ? run.request.design.image : run.request.design.image2;
}

void sayBuilt(Run& run)
{
    if (!std::exchange(run.builtSaid, true) && run.options.built)
        run.options.built();
}

void finish(const RunPtr& run, ExportEnd end, std::string error = {})
{
    sayBuilt(*run);
    ExportOutcome& outcome = run->outcome;
    outcome.end = end;
    outcome.error = std::move(error);
    if (end == ExportEnd::done) {
        const Tr tr = run->options.reportLanguage ? run->options.reportLanguage() : run->request.tr;
        outcome.report = run->request.wedge ? wedgeReport(outcome.result, run->options.files, tr)
                                            : exportReport(outcome.result, run->request.design.kind, run->options.files, tr);
        if (outcome.standIn)
            outcome.report->lines.push_back(tr("export_stand_in"));
    }
    // The answer may end the receiver and, with it, the last hold on this run.
    const std::function<void(ExportOutcome)> done = std::move(run->done);
    done(std::move(outcome));
}

// Copies the written files to the chosen place on a worker: large files take a while.
void copyOver(const RunPtr& run, const QList<DeliveredFile>& files, const QString& chosen)
{
    run->jobs.run(std::make_pair(files, chosen),
        [](const std::pair<QList<DeliveredFile>, QString>& what) { return Files::deliverTo(what.first, what.second); },
        run->receiver,
        [run](JobOutcome<FileAnswer> copied) {
            const FileAnswer answer = copied.ok() ? *copied.result : FileAnswer{std::nullopt, copied.error};
            if (!answer.value) {
                finish(run, answer.error.isEmpty() ? ExportEnd::cancelled : ExportEnd::handOverFailed,
                       answer.error.toStdString());
                return;
            }
            run->outcome.destination = *answer.value;
            finish(run, ExportEnd::done);
        },
        JobOptions{{}, true});
}

void handOver(const RunPtr& run)
{
    if (!run->options.handOver) {
        finish(run, ExportEnd::done);
        return;
    }
    // A 3MF package names every part it holds: it goes over once.
    QList<DeliveredFile> files;
    for (const std::string& path : run->outcome.result.files()) {
        const QString file = QString::fromStdString(path);
        files.push_back({file, QFileInfo(file).fileName()});
    }
    const QString firstName = files.front().file;
    Files::chooseDestination(*run->options.handOver, files.size(), firstName, run->receiver,
        [run, files](std::optional<QString> chosen) {
            if (!chosen) {
                finish(run, ExportEnd::cancelled);
                return;
            }
            // The names are final before anyone is asked: the suffix the copy
            // adds, or the parts' own names in a chosen folder.
            const QStringList replaced = Files::filesReplaced(files, *chosen);
            if (replaced.isEmpty()) {
                copyOver(run, files, *chosen);
                return;
            }
            run->options.handOver->confirmReplace(replaced, run->receiver, [run, files, chosen = *chosen](bool replace) {
                // Kept files end the hand-over as cancelling the chooser does.
                if (replace)
                    copyOver(run, files, chosen);
                else
                    finish(run, ExportEnd::cancelled);
            });
        });
}

// The folder the files go into, or the reason it cannot be used.
std::optional<std::string> prepareFolder(Run& run, std::string& folder)
{
    if (run.options.folder.empty()) {
        // Whatever keeps it from being made shows when the files are written.
        folder = run.files.exportDir().toStdString();
        return std::nullopt;
    }
    std::error_code error;
    const fs::path out = fs::absolute(run.options.folder, error);
    if (!error)
        fs::create_directories(out, error);
    if (error || !fs::is_directory(out, error))
        return run.options.folder.string() + ": " + (error ? error.message() : std::string("not a folder"));
    folder = out.string();
    return std::nullopt;
}

void build(const RunPtr& run)
{
    const Design& design = run->request.design;
    BuildRequest request = buildRequest(design, run->request.photo, run->request.photo2);
    if (run->options.standIns && usesPhoto(design.kind)) {
        if (!run->request.photo)
            request.pixels = run->options.standIns->photo;
        if (!run->request.photo2)
            request.pixels2 = run->options.standIns->photo2;
    }
    // Cancelled while the photos loaded: nothing to build.
    if (run->control->stopRequested()) {
        finish(run, ExportEnd::cancelled);
        return;
    }
    std::string folder;
    if (auto error = prepareFolder(*run, folder)) {
        finish(run, ExportEnd::folderUnusable, std::move(*error));
        return;
    }
    setExportTarget(request, folder, design.name, run->request.tr);
    request.previewBudget = run->options.preview;
    request.files = run->options.files;
    request.lightPerMm = run->request.lightPerMm;
    request.wedge = run->request.wedge;
    request.control = run->control;
    request.filaments = run->request.filaments;
    request.colourCard = run->request.colourCard;
    run->outcome.folder = folder;
    run->jobs.run(std::move(request), run->job, run->receiver,
        [run](JobOutcome<ExportResult> built) {
            ExportResult result = built.ok() ? std::move(*built.result) : ExportResult{};
            if (!built.ok())
                result.error = built.error.toStdString();
            else if (!result.error && result.parts.empty())
                result.error = "empty";
            if (result.error)
                result.error = exportFailureReason(result);
            const bool cancelled = result.failure == ExportFailure::cancelled || built.cancelled;
            run->outcome.result = std::move(result);
            sayBuilt(*run);
            if (cancelled) {
                finish(run, ExportEnd::cancelled);
                return;
            }
            if (const std::optional<std::string>& error = run->outcome.result.error) {
                finish(run, ExportEnd::buildFailed, *error);
                return;
            }
            handOver(run);
        },
        JobOptions{{}, true, run->control, run->options.progress});
}

// The design's named photos again at export detail, one after the other,
// from `slot` on; then the build.
void loadPhotos(const RunPtr& run, int slot)
{
    const bool photos = usesPhoto(run->request.design.kind) && !run->request.wedge && !run->request.colourCard;
    for (; slot < kPhotoSlots && photos; ++slot) {
        const std::string& name = photoNameOf(*run, slot);
        if (photoOf(*run, slot) || name.empty())
            continue;
        run->files.loadPhotoLater(QString::fromStdString(name), photoSide(!run->options.preview), run->receiver,
            [run, slot](LoadedPhoto loaded) {
                if (!loaded.pixels) {
                    if (!run->options.standIns) {
                        finish(run, ExportEnd::photoUnreadable, loaded.error.toStdString());
                        return;
                    }
                    const PhotoStandIns& standIns = *run->options.standIns;
                    if ((slot == 0 ? standIns.photo : standIns.photo2).has_value())
                        run->outcome.standIn = true;
                }
                photoOf(*run, slot) = std::move(loaded.pixels);
                loadPhotos(run, slot + 1);
            });
        return;
    }
    build(run);
}

} // namespace

const char* ExportOutcome::messageKey() const
{
    return end == ExportEnd::photoUnreadable ? "photo_failed" : "export_failed";
}

ExportHandle ExportPath::run(ExportRequest request, ExportOptions options, QObject* receiver,
                             std::function<void(ExportOutcome)> done)
{
    auto run = std::make_shared<Run>(Run{files_, jobs_, job_, std::move(request), std::move(options), receiver,
                                         std::move(done), {}, false});
    ExportHandle handle(run->control);
    loadPhotos(run, 0);
    return handle;
}

ExportOutcome ExportPath::runToEnd(ExportRequest request, ExportOptions options)
{
    std::optional<ExportOutcome> outcome;
    QEventLoop loop;
    run(std::move(request), std::move(options), nullptr, [&outcome, &loop](ExportOutcome ended) {
        outcome = std::move(ended);
        loop.quit();
    });
    if (!outcome)
        loop.exec();
    return std::move(*outcome);
}

} // namespace vt
