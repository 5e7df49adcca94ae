#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QThread>

#include <atomic>
#include <functional>
#include <latch>
#include <map>
#include <memory>
#include <numeric>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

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

// Destroying the runner drops the answers and waits for its running jobs.
TEST(JobRunner, RunnerMayGoWhileItsJobsRun)
{
    auto release = std::make_shared<std::latch>(1);
    auto started = std::make_shared<std::latch>(1);
    auto ended = std::make_shared<std::atomic<bool>>(false);
    bool called = false;
    {
        JobRunner runner(kThreads);
        runner.run(7, [release, started, ended](int x) {
            started->count_down();
            release->wait();
            ended->store(true);
            return x;
        }, nullptr, [&called](JobOutcome<int>) { called = true; });
        started->wait();
        // Released from elsewhere, most likely while the runner is being destroyed.
        std::thread([release] { release->count_down(); }).detach();
    }
    EXPECT_TRUE(ended->load());
    QCoreApplication::processEvents();
    EXPECT_FALSE(called);
}

} // namespace
} // namespace vt
