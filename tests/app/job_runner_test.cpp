#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <future>
#include <latch>
#include <map>
#include <mutex>
#include <memory>
#include <numeric>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "app/job_runner.h"
#include "app/test_env.h"

namespace vt {
namespace {

struct Request {
    int number = 0;
    std::vector<int> values;
};

struct Result {
    int number = 0;
    long long sum = 0;
    bool ranOffInterfaceThread = false;
};

Result sumJob(const Request& request)
{
    // Uneven work so that jobs overlap and finish out of order.
    long long sum = 0;
    for (int round = 0; round < 1 + request.number % 7; ++round)
        sum = std::accumulate(request.values.begin(), request.values.end(), 0LL);
    return {request.number, sum, QThread::currentThread() != QCoreApplication::instance()->thread()};
}

constexpr int kThreads = 4;

TEST(JobRunner, EveryOverlappingRequestAnswersOnTheInterfaceThread)
{
    JobRunner runner(kThreads);
    QObject receiver;
    constexpr int kRequests = 300;
    std::map<quint64, int> ticketOfNumber;
    std::vector<JobOutcome<Result>> outcomes;
    int callbacksOffInterfaceThread = 0;

    for (int n = 0; n < kRequests; ++n) {
        Request request{n, std::vector<int>(2000 + n, n)};
        const quint64 ticket = runner.run(request, sumJob, &receiver, [&](JobOutcome<Result> outcome) {
            if (QThread::currentThread() != receiver.thread())
                ++callbacksOffInterfaceThread;
            outcomes.push_back(std::move(outcome));
        });
        ticketOfNumber[ticket] = n;
        // The job works on its own copy: the caller may change its request at once.
        request.values.assign(request.values.size(), -1);
    }
    EXPECT_EQ(runner.pending(), kRequests - static_cast<int>(outcomes.size()));

    ASSERT_TRUE(test::waitUntil([&] { return runner.pending() == 0; }));
    ASSERT_EQ(outcomes.size(), std::size_t(kRequests));
    EXPECT_EQ(callbacksOffInterfaceThread, 0);
    std::vector<bool> seen(kRequests, false);
    for (const auto& outcome : outcomes) {
        ASSERT_TRUE(outcome.ok()) << outcome.error.toStdString();
        const int n = outcome.result->number;
        EXPECT_EQ(ticketOfNumber.at(outcome.ticket), n);
        EXPECT_EQ(outcome.result->sum, static_cast<long long>(2000 + n) * n) << "request " << n;
        EXPECT_TRUE(outcome.result->ranOffInterfaceThread) << "request " << n;
        EXPECT_FALSE(seen[n]) << "request " << n << " answered twice";
        seen[n] = true;
    }
}

TEST(JobRunner, TicketsCountUpInCallOrder)
{
    JobRunner runner(kThreads);
    const auto ignore = [](JobOutcome<int>) {};
    const auto job = [](int x) { return x; };
    EXPECT_EQ(runner.run(0, job, nullptr, ignore), 1u);
    EXPECT_EQ(runner.run(0, job, nullptr, ignore), 2u);
    EXPECT_EQ(runner.run(0, job, nullptr, ignore), 3u);
    ASSERT_TRUE(test::waitUntil([&] { return runner.pending() == 0; }));
}

TEST(JobRunner, FailuresCarryTheExceptionText)
{
    JobRunner runner(kThreads);
    const struct {
        const char* name;
        std::function<int(int)> job;
        QString error;
    } cases[] = {
        {"standard exception", [](int) -> int { throw std::runtime_error("unknown kind: vase"); }, QStringLiteral("unknown kind: vase")},
        {"allocation failure", [](int) -> int { throw std::bad_alloc(); }, QStringLiteral("std::bad_alloc")},
        {"anything else", [](int) -> int { throw 42; }, QStringLiteral("unknown error")},
    };
    std::vector<JobOutcome<int>> outcomes(std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i)
        runner.run(0, cases[i].job, nullptr, [&outcomes, i](JobOutcome<int> outcome) { outcomes[i] = outcome; });
    ASSERT_TRUE(test::waitUntil([&] { return runner.pending() == 0; }));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_FALSE(outcomes[i].ok()) << cases[i].name;
        EXPECT_EQ(outcomes[i].error, cases[i].error) << cases[i].name;
    }
}

// The editor's use: number the requests and keep only the newest answer, even
// when an older, slower job answers last.
TEST(JobRunner, NewestTicketWinsWhenAnOlderJobAnswersLast)
{
    JobRunner runner(kThreads);
    auto newestDone = std::make_shared<std::latch>(1);
    quint64 newest = 0;
    std::vector<quint64> arrivals;
    std::optional<int> shown;
    const auto show = [&](JobOutcome<int> outcome) {
        arrivals.push_back(outcome.ticket);
        if (outcome.ticket == newest && outcome.ok())
            shown = *outcome.result;
    };

    newest = runner.run(1, [newestDone](int x) { newestDone->wait(); return x; }, nullptr, show);
    newest = runner.run(2, [newestDone](int x) { newestDone->count_down(); return x; }, nullptr, show);
    ASSERT_TRUE(test::waitUntil([&] { return runner.pending() == 0; }));
    EXPECT_EQ(shown, 2);
    EXPECT_EQ(arrivals.size(), 2u);
}

TEST(JobRunner, NoCallbackAfterTheReceiverIsGone)
{
    JobRunner runner(kThreads);
    auto release = std::make_shared<std::latch>(1);
    auto receiver = std::make_unique<QObject>();
    bool called = false;
    runner.run(7, [release](int x) { release->wait(); return x; }, receiver.get(),
        [&called](JobOutcome<int>) { called = true; });
    receiver.reset();
    release->count_down();
    ASSERT_TRUE(test::waitUntil([&] { return runner.pending() == 0; }));
    EXPECT_FALSE(called);
}

// Destroys `runner` on another thread and waits at most ten seconds for it.
// When it hangs, `release` unblocks what holds it and the test fails instead
// of hanging the suite. Returns whether the runner went without that help.
bool destroyedWithoutHanging(std::unique_ptr<JobRunner> runner, const std::function<void()>& release)
{
    auto gone = std::async(std::launch::async, [runner = std::move(runner)]() mutable { runner.reset(); });
    if (gone.wait_for(std::chrono::seconds(10)) == std::future_status::ready)
        return true;
    release();
    gone.wait();
    return false;
}

// Destroying the runner drops the answers; it waits for a running job that
// must finish (an export, a save), and leaves one that need not finish to end
// on its own, however long it takes.
TEST(JobRunner, RunnerWaitsForRunningJobsOnlyWhenTheyMustFinish)
{
    for (const bool mustFinish : {true, false}) {
        SCOPED_TRACE(mustFinish ? "must finish" : "need not finish");
        auto release = std::make_shared<std::latch>(1);
        auto started = std::make_shared<std::latch>(1);
        auto ended = std::make_shared<std::atomic<bool>>(false);
        bool called = false;
        auto runner = std::make_unique<JobRunner>(kThreads);
        runner->run(7, [release, started, ended](int x) {
            started->count_down();
            release->wait();
            ended->store(true);
            return x;
        }, nullptr, [&called](JobOutcome<int>) { called = true; }, {"", mustFinish});
        started->wait();
        if (mustFinish) {
            // Released from elsewhere, most likely while the runner is being destroyed.
            std::thread([release] { release->count_down(); }).detach();
            runner.reset();
            EXPECT_TRUE(ended->load());
        } else {
            EXPECT_TRUE(destroyedWithoutHanging(std::move(runner), [release] { release->count_down(); }));
            EXPECT_FALSE(ended->load()) << "the runner waited for a job that need not finish";
            release->count_down();
            EXPECT_TRUE(test::waitUntil([&] { return ended->load(); }));
        }
        QCoreApplication::processEvents();
        EXPECT_FALSE(called);
    }
}

// A job stuck in a system call for good: opening a pipe for reading waits for
// a writer that never comes. The runner goes anyway; an export sent before it
// still gets a thread and is written, although the only thread is stuck.
TEST(JobRunner, JobBlockedOpeningAPipeDoesNotHoldTheRunnersEnd)
{
    const std::string pipe = test::freshDir().toStdString() + "/photo.jpg";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    auto entered = std::make_shared<std::atomic<bool>>(false);
    auto opened = std::make_shared<std::atomic<bool>>(false);
    auto exported = std::make_shared<std::atomic<bool>>(false);
    auto runner = std::make_unique<JobRunner>(1);
    runner->run(pipe, [entered, opened](const std::string& path) {
        entered->store(true);
        const int fd = ::open(path.c_str(), O_RDONLY); // waits for a writer
        if (fd >= 0)
            ::close(fd);
        opened->store(true);
        return fd >= 0;
    }, nullptr, [](JobOutcome<bool>) {});
    runner->run(1, [exported](int x) { exported->store(true); return x; }, nullptr, [](JobOutcome<int>) {},
                {"", true});
    ASSERT_TRUE(test::waitUntil([&] { return entered->load(); }));
    // Opening the writer's end without waiting releases a reader blocked in
    // open(); it fails (ENXIO) while no reader is there yet.
    const auto releasePipe = [&pipe] {
        const int writer = ::open(pipe.c_str(), O_WRONLY | O_NONBLOCK);
        if (writer >= 0)
            ::close(writer);
    };
    EXPECT_TRUE(destroyedWithoutHanging(std::move(runner), [&] {
        while (!opened->load())
            releasePipe();
    }));
    EXPECT_TRUE(exported->load());
    // Release the stuck thread so that the test process ends cleanly.
    EXPECT_TRUE(test::waitUntil([&] {
        releasePipe();
        return opened->load();
    }));
}

// A gate jobs wait at until it is opened (any number of times, from any thread).
class Gate {
public:
    void open()
    {
        {
            const std::lock_guard lock(mutex_);
            open_ = true;
        }
        changed_.notify_all();
    }
    void wait()
    {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return open_; });
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool open_ = false;
};

// One worker thread held by a job until released, so that what is sent next
// stays queued for as long as a test needs.
struct HeldRunner {
    std::shared_ptr<Gate> release = std::make_shared<Gate>();
    std::unique_ptr<JobRunner> runner = std::make_unique<JobRunner>(1);

    HeldRunner()
    {
        auto started = std::make_shared<Gate>();
        runner->run(0, [release = release, started](int x) {
            started->open();
            release->wait();
            return x;
        }, nullptr, [](JobOutcome<int>) {});
        started->wait();
    }
    ~HeldRunner() { release->open(); }
};

TEST(JobRunner, NewerRequestOfASlotReplacesTheQueuedOne)
{
    HeldRunner held;
    JobRunner& runner = *held.runner;
    auto ran = std::make_shared<std::vector<int>>();
    auto mutex = std::make_shared<std::mutex>();
    const auto job = [ran, mutex](int x) {
        const std::lock_guard lock(*mutex);
        ran->push_back(x);
        return x;
    };
    std::vector<int> answered;
    const auto done = [&answered](JobOutcome<int> outcome) { answered.push_back(*outcome.result); };

    runner.run(1, job, nullptr, done, {"preview of editor 1"});
    runner.run(2, job, nullptr, done, {"preview of editor 2"});
    runner.run(3, job, nullptr, done, {"preview of editor 1"}); // replaces 1
    runner.run(4, job, nullptr, done);
    runner.run(5, job, nullptr, done, {"preview of editor 1"}); // replaces 3
    EXPECT_EQ(runner.pending(), 1 + 3);

    held.release->open();
    ASSERT_TRUE(test::waitUntil([&] { return runner.pending() == 0; }));
    EXPECT_EQ(*ran, (std::vector<int>{2, 4, 5})) << "in queue order, the replaced ones never run";
    EXPECT_EQ(answered, (std::vector<int>{2, 4, 5}));
}

TEST(JobRunner, RunningJobOfASlotIsNeverReplaced)
{
    JobRunner runner(2);
    auto release = std::make_shared<std::latch>(1);
    auto started = std::make_shared<std::latch>(1);
    std::vector<int> answered;
    const auto done = [&answered](JobOutcome<int> outcome) { answered.push_back(*outcome.result); };
    runner.run(1, [release, started](int x) { started->count_down(); release->wait(); return x; }, nullptr, done,
               {"slot"});
    started->wait();
    runner.run(2, [](int x) { return x; }, nullptr, done, {"slot"});
    release->count_down();
    ASSERT_TRUE(test::waitUntil([&] { return runner.pending() == 0; }));
    std::sort(answered.begin(), answered.end());
    EXPECT_EQ(answered, (std::vector<int>{1, 2}));
}

// A screen that closes takes its queued previews with it; its exports still
// run to their end, their answers dropped.
TEST(JobRunner, ClosingAReceiverDropsItsQueuedWorkButNotWhatMustFinish)
{
    HeldRunner held;
    JobRunner& runner = *held.runner;
    auto ran = std::make_shared<std::atomic<int>>(0);
    auto finished = std::make_shared<std::atomic<bool>>(false);
    auto screen = std::make_unique<QObject>();
    QObject other;
    int answers = 0;
    const auto count = [&answers](JobOutcome<int>) { ++answers; };
    for (int i = 0; i < 3; ++i)
        runner.run(i, [ran](int x) { ++*ran; return x; }, screen.get(), count, {"preview"});
    runner.run(9, [ran](int x) { ++*ran; return x; }, screen.get(), count);
    runner.run(7, [finished](int x) { finished->store(true); return x; }, screen.get(), count, {"", true});
    runner.run(8, [](int x) { return x; }, &other, count);

    screen.reset();
    EXPECT_EQ(runner.pending(), 3) << "the held job, the export and the other receiver's";
    held.release->open();
    ASSERT_TRUE(test::waitUntil([&] { return runner.pending() == 0; }));
    runner.waitUntilIdle();
    EXPECT_EQ(ran->load(), 0);
    EXPECT_TRUE(finished->load());
    EXPECT_EQ(answers, 1);
}

// Closing the window drops the queued previews without waiting for the job
// that runs; destroying the runner then waits only for what must finish:
// exports still queued are written to their end.
TEST(JobRunner, ShuttingDownDropsQueuedPreviewsAndDestroyingFinishesExports)
{
    HeldRunner held;
    auto previews = std::make_shared<std::atomic<int>>(0);
    auto exports = std::make_shared<std::atomic<int>>(0);
    int answers = 0;
    const auto count = [&answers](JobOutcome<int>) { ++answers; };
    for (int i = 0; i < 5; ++i) {
        held.runner->run(i, [previews](int x) { ++*previews; return x; }, nullptr, count, {"preview"});
        held.runner->run(i, [previews](int x) { ++*previews; return x; }, nullptr, count);
        held.runner->run(i, [exports](int x) { ++*exports; return x; }, nullptr, count, {"", true});
    }
    held.runner->shutDown(); // returns while the held job still runs
    EXPECT_EQ(held.runner->pending(), 1 + 5);
    held.runner->run(9, [previews](int x) { ++*previews; return x; }, nullptr, count);
    EXPECT_EQ(held.runner->pending(), 1 + 5) << "a preview sent after shutting down is dropped at once";

    std::thread([release = held.release] { release->open(); }).detach();
    held.runner.reset();
    EXPECT_EQ(previews->load(), 0);
    EXPECT_EQ(exports->load(), 5);
    QCoreApplication::processEvents();
    EXPECT_EQ(answers, 0) << "no answer after the runner is gone";
}

} // namespace
} // namespace vt
