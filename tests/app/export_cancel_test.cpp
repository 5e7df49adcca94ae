// Stopping a running job: the job runner's cancel and progress, and the
// export path's handle, with real threads and real files.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QThread>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/editor/export_path.h"
#include "app/files.h"
#include "app/job_runner.h"
#include "core/build/design.h"
#include "support/image_fixtures.h"
#include "test_env.h"

namespace vt {
namespace {

// Work that goes on, a step at a time, until it is asked to stop.
struct Endless {
    // Shared between the test, which hands the same control to the runner in JobOptions, and the
    // job, which reports progress through it; the runner test without a control shows cancel
    // refuses a job that has none.
    std::shared_ptr<JobControl> control;
};

// Has no exit of its own, so it only ends when the runner stops it through the control. A job like
// this would never answer if cancel failed.
int endlessJob(const Endless& request)
{
    const Progress progress(request.control.get());
    for (int step = 1;; ++step) {
        // Step 1 reports 0, step 2 reports 0.5 and step 3 about 0.667, so each report is strictly
        // higher and stays below 1, which is what the rising check relies on.
        progress.report(1 - 1.0 / step);
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
}

TEST(JobRunnerCancel, ProgressRisesOnTheInterfaceThreadUntilCancelEndsTheJob)
{
    JobRunner runner(2);
    QObject receiver;
    auto control = std::make_shared<JobControl>();
    std::vector<double> fractions;
    bool offThread = false;
    std::optional<JobOutcome<int>> outcome;
    const quint64 ticket = runner.run(
        Endless{control}, &endlessJob, &receiver, [&](JobOutcome<int> ended) { outcome = std::move(ended); },
        JobOptions{{}, true, control, [&](double f) {
                       // Latches true if any single progress call ever runs away from the
                       // application's thread.
                       offThread = offThread || QThread::currentThread() != QCoreApplication::instance()->thread();
                       fractions.push_back(f);
                   }});
    // Three fractions give at least two comparisons for the rising check. They also prove the job
    // is really running before it is cancelled.
    ASSERT_TRUE(test::waitUntil([&] { return fractions.size() >= 3; }));
    // Cancel answers true only while the ticket's job is live and has a control.
    EXPECT_TRUE(runner.cancel(ticket));
    ASSERT_TRUE(test::waitUntil([&] { return outcome.has_value(); }));
    EXPECT_TRUE(outcome->cancelled);
    EXPECT_FALSE(outcome->ok());
    EXPECT_FALSE(offThread);
    // Any fractions lost along the way would still leave a rising series, but a late or reordered
    // one would fail here.
    for (std::size_t i = 1; i < fractions.size(); ++i)
        EXPECT_GT(fractions[i], fractions[i - 1]);
    // Answered: nothing more to cancel, and no more progress.
    EXPECT_FALSE(runner.cancel(ticket));
    // Any events still queued after the answer are delivered now; the count must not move, so no
    // progress call follows the outcome.
    const std::size_t heard = fractions.size();
    QCoreApplication::processEvents();
    EXPECT_EQ(fractions.size(), heard);
}

TEST(JobRunnerCancel, AJobWithoutControlCannotBeCancelled)
{
    JobRunner runner(1);
    std::optional<JobOutcome<int>> outcome;
    // No JobOptions, so no control: cancel is refused at once, and the job still runs to its end,
    // 3 × 2 giving 6.
    const quint64 ticket = runner.run(3, [](int n) { return n * 2; }, nullptr,
                                      [&](JobOutcome<int> ended) { outcome = std::move(ended); });
    EXPECT_FALSE(runner.cancel(ticket));
    ASSERT_TRUE(test::waitUntil([&] { return outcome.has_value(); }));
    EXPECT_EQ(outcome->result, 6);
    EXPECT_FALSE(outcome->cancelled);
}

// The names a folder holds, hidden ones (temporary files) too.
QStringList everything(const QString& folder)
{
    // Hidden and System are included so a leftover temporary file, whatever its name, makes the
    // folder non-empty.
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

class ExportCancel : public ::testing::Test {
protected:
    // The command line's way, at full detail: a monument's voxels take long.
    ExportOptions intoFolder()
    {
        ExportOptions options;
        // Setting a folder takes the command-line way, with no chooser and no hand-over.
        options.folder = QFile::encodeName(folder_).toStdString();
        // Counts the `built` notices so the tests can check exactly one arrives, even when the
        // export is cancelled.
        options.built = [this] { ++built_; };
        return options;
    }
    ExportRequest monument() const
    {
        return ExportRequest{Design("m", DesignKind::monument, {.name = "Tower"}), Tr("en"),
                             test::discOnWhite(200, 400, 100, 200, 90), {}};
    }

    Files files_{test::freshDir()};
    JobRunner jobs_{2};
    // A separate fresh folder from files_, so the export folder the tests list starts empty.
    QString folder_ = test::freshDir();
    int built_ = 0;
};

TEST_F(ExportCancel, CancelAtTheFirstProgressLeavesNoFileAndNoTemporary)
{
    ExportOptions options = intoFolder();
    std::optional<ExportOutcome> outcome;
    ExportHandle handle;
    std::vector<double> fractions;
    options.progress = [&](double f) {
        fractions.push_back(f);
        // Cancels from inside the first progress call. The interface thread is busy in run() until
        // `handle` is assigned, and progress is delivered on that thread, so `handle` already
        // holds this export when this call runs.
        handle.cancel();
    };
    QObject receiver;
    handle = ExportPath(files_, jobs_).run(monument(), std::move(options), &receiver,
                                           [&](ExportOutcome ended) { outcome = std::move(ended); });
    // The limit is 60 s because the build here runs at full detail.
    ASSERT_TRUE(test::waitUntil([&] { return outcome.has_value(); }, 60000));
    EXPECT_EQ(outcome->end, ExportEnd::cancelled);
    EXPECT_FALSE(outcome->report);
    EXPECT_FALSE(fractions.empty());
    // Progress stopped short of completion, so the cancel took effect before the end.
    EXPECT_LT(handle.fraction(), 1.0);
    // The `built` notice still comes once for a cancelled export.
    EXPECT_EQ(built_, 1);
    // No finished file and no temporary file remain in the folder.
    EXPECT_EQ(everything(folder_), QStringList{});
}

TEST_F(ExportCancel, CancelBeforeTheBuildStartsWritesNothing)
{
    std::optional<ExportOutcome> outcome;
    QObject receiver;
    const ExportHandle handle = ExportPath(files_, jobs_).run(monument(), intoFolder(), &receiver,
                                                              [&](ExportOutcome ended) { outcome = std::move(ended); });
    // Cancelled right after run() returns, before any event has been processed on this thread.
    handle.cancel();
    ASSERT_TRUE(test::waitUntil([&] { return outcome.has_value(); }, 60000));
    EXPECT_EQ(outcome->end, ExportEnd::cancelled);
    EXPECT_EQ(everything(folder_), QStringList{});
}

TEST_F(ExportCancel, UncancelledExportReachesOneAndIsDone)
{
    ExportOptions options = intoFolder();
    // Preview detail keeps the full run short.
    options.preview = true;
    std::vector<double> fractions;
    options.progress = [&](double f) { fractions.push_back(f); };
    std::optional<ExportOutcome> outcome;
    QObject receiver;
    const ExportHandle handle = ExportPath(files_, jobs_).run(monument(), std::move(options), &receiver,
                                                              [&](ExportOutcome ended) { outcome = std::move(ended); });
    ASSERT_TRUE(test::waitUntil([&] { return outcome.has_value(); }, 60000));
    ASSERT_EQ(outcome->end, ExportEnd::done) << outcome->error;
    // An export that runs to the end leaves the handle's fraction at exactly 1.
    EXPECT_EQ(handle.fraction(), 1.0);
    handle.cancel(); // too late: harmless
    // The late cancel removed nothing: the one finished file is still there.
    EXPECT_EQ(everything(folder_), QStringList{QStringLiteral("Tower.stl")});
}

} // namespace
} // namespace vt
