#pragma once
// Background jobs for the interface thread.
//
// A job is a plain function of one request. The runner moves a copy of the
// request to one of its worker threads, runs the function there and hands the
// result, or the text of the exception that ended it, back to a callback on
// the runner's own thread (the interface thread). The two sides share nothing
// but the hand-over queues below, guarded by standard mutexes: the worker
// threads are the runner's own rather than a QThreadPool, so that a thread
// checker sees every hand-over (Qt's pool synchronises inside a library it
// cannot see into). This is the application's one way of running work off the
// interface thread: build jobs, photo decoding and the state's writes.
//
// A running job stops only when asked: a job given a JobControl (the core's
// progress and stop, which the job reaches through its request) ends early
// after cancel(), with an outcome marked cancelled, and its rising fraction is
// handed to a callback on the runner's thread, a few dozen times a second at
// most. The ticket of each run lets a caller number its requests and keep
// only the newest answer. What may be dropped is work that has not started:
// - a request naming a slot ("preview of editor 3") replaces the request of
//   the same slot still waiting for a thread, which then never runs and is
//   never answered;
// - when a receiver is destroyed (a screen closes), its waiting requests are
//   dropped, unless they must finish;
// - when the runner is destroyed, every waiting request that need not finish
//   is dropped, and the destructor waits only for the requests that must
//   finish (exports, saves), running or waiting, so that no file is left
//   half-written. A running job that need not finish (a preview, a photo copy
//   or decode, perhaps stuck in a system call on a pipe or a dead network
//   share) is not waited for: its thread is left to end on its own, holding
//   its own copies and the closed mailbox, so such a job must never refer to
//   anything its caller owns. The application's runner lives until the
//   program ends, so that wait is the exit's, never a closing screen's.
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <type_traits>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "core/work/progress.h"

namespace vt {

template <typename Result>
struct JobOutcome {
    // Number given by JobRunner::run to the request this answers.
    quint64 ticket = 0;
    // The job's result; none when the job failed.
    std::optional<Result> result;
    // Why the job failed (an exception's what()); empty on success.
    QString error;
    // The job ended by throwing Cancelled after a stop was asked.
    bool cancelled = false;

    bool ok() const { return result.has_value(); }
};

namespace job_detail {

// A finished job's outcome on its way back; delivered on the runner's thread.
struct Arrival {
    virtual ~Arrival() = default;
    quint64 ticket = 0;
    virtual void* outcome() = 0;
};

template <typename Result>
struct ArrivalOf final : Arrival {
    JobOutcome<Result> value;
    void* outcome() override { return &value; }
};

// Where worker threads leave finished outcomes. Shared by the runner and its
// running tasks; closed when the runner goes, after which arrivals are dropped.
class Mailbox {
public:
    explicit Mailbox(QObject* runner) : runner_(runner) {}
    // Worker thread: leaves an outcome and wakes the runner's thread.
    void post(std::unique_ptr<Arrival> arrival);
    // Runner's thread: everything that has arrived, in arrival order.
    std::vector<std::unique_ptr<Arrival>> take();
    // Runner's thread, from the runner's destructor.
    void close();

private:
    std::mutex mutex_;
    QObject* runner_;
    std::vector<std::unique_ptr<Arrival>> arrivals_;
};

// A job waiting for or running on a worker thread.
struct Work {
    virtual ~Work() = default;
    virtual void run() = 0;
};

// A job in the queue, with what decides whether it may be dropped unstarted.
struct Queued {
    quint64 ticket = 0;
    std::string slot;           // empty: none
    const void* owner = nullptr; // the receiver, compared only, never used
    bool mustFinish = false;
    std::unique_ptr<Work> work;
};

// Up to `maxThreads` threads, started as work arrives, taking work in order.
// The destructor drops the queued work that need not finish and waits until
// the work that must finish is done; a thread still running work that need
// not finish (a photo copy or decode stuck in a system call) is then left to
// end on its own, never waited for, so that no such job can keep the program
// from exiting. What those threads touch afterwards is theirs: the queue's
// state below is shared with them, and a job holds its own copies.
class WorkerThreads {
public:
    explicit WorkerThreads(int maxThreads);
    ~WorkerThreads();
    WorkerThreads(const WorkerThreads&) = delete;
    WorkerThreads& operator=(const WorkerThreads&) = delete;

    // Queues the work; when it names a slot, first removes the queued work of
    // that slot and returns its ticket. After close(), work that need not
    // finish is dropped at once and its own ticket returned.
    std::optional<quint64> start(Queued queued);
    // Removes the queued work of `owner` that need not finish; returns the tickets removed.
    std::vector<quint64> dropOwnedBy(const void* owner);
    // Removes the queued work that need not finish and refuses such work from
    // now on; returns the tickets removed. Never waits.
    std::vector<quint64> close();
    // Blocks until nothing is queued or running.
    void waitUntilIdle();

private:
    // Everything the threads touch, kept alive by each thread as long as it runs.
    struct Shared {
        std::mutex mutex;
        std::condition_variable wake;
        std::condition_variable idleChanged;
        std::deque<Queued> queue;
        std::size_t idle = 0;
        std::size_t running = 0;
        std::size_t runningMustFinish = 0;
        // Per thread, by the index it was started with: it runs work that need not finish.
        std::vector<bool> runsDroppable;
        bool closed = false;
        bool stopping = false;
    };

    static void loop(Shared& shared, std::size_t index);
    // Starts one more thread; the caller holds the lock.
    void addThread();
    // Removes the queued work that need not finish: all of it when closing,
    // else the owner's.
    std::vector<quint64> drop(const void* owner, bool closing);

    std::shared_ptr<Shared> shared_;
    std::vector<std::thread> threads_;
    std::size_t maxThreads_;
};

// One job: its own request and function, run once on a worker thread.
template <typename Request, typename Job, typename Result>
class Task final : public Work {
public:
    Task(quint64 ticket, Request request, Job job, std::shared_ptr<Mailbox> mailbox)
        : ticket_(ticket), request_(std::move(request)), job_(std::move(job)), mailbox_(std::move(mailbox))
    {
    }

    void run() override
    {
        auto arrival = std::make_unique<ArrivalOf<Result>>();
        arrival->ticket = ticket_;
        arrival->value.ticket = ticket_;
        try {
            arrival->value.result.emplace(job_(std::as_const(request_)));
        } catch (const Cancelled& stop) {
            arrival->value.cancelled = true;
            arrival->value.error = QString::fromUtf8(stop.what());
        } catch (const std::exception& failure) {
            arrival->value.error = QString::fromUtf8(failure.what());
        } catch (...) {
        }
        if (!arrival->value.result && arrival->value.error.isEmpty())
            arrival->value.error = QStringLiteral("unknown error");
        mailbox_->post(std::move(arrival));
    }

private:
    quint64 ticket_;
    Request request_;
    Job job_;
    std::shared_ptr<Mailbox> mailbox_;
};

} // namespace job_detail

// How a request may be dropped before it starts (see the top of this file).
struct JobOptions {
    // Non-empty: a newer request of the same slot replaces this one while it waits.
    std::string slot;
    // Exports and saves: never dropped unstarted, waited for when the runner goes.
    bool mustFinish = false;
    // The job's progress and stop, which the job must reach through its
    // request: cancel() asks it to stop, and `progress` hears its fraction.
    std::shared_ptr<JobControl> control = {};
    // Called on the runner's thread when the fraction rose, at most every
    // kProgressInterval ms, while the answer is awaited and the receiver lives.
    std::function<void(double fraction)> progress = {};
};

inline constexpr int kProgressInterval = 33; // ms: no more than 30 updates a second

class JobRunner : public QObject {
    Q_OBJECT
public:
    // Jobs run on up to `maxThreads` threads of the runner's own (the
    // machine's core count when 0). Callbacks run on the thread the runner
    // lives on. Destroying the runner drops the answers still to come and the
    // waiting requests that need not finish, then waits for the requests that
    // must finish, running or waiting; running jobs that need not finish are
    // left to end on their own.
    explicit JobRunner(int maxThreads = 0, QObject* parent = nullptr);
    ~JobRunner() override;

    // Runs job(request) on a worker thread and later calls done(outcome) on this
    // runner's thread. When `receiver` (optional, living on the runner's
    // thread) or the runner is destroyed first, done is not called; a job
    // already running still runs to its end on its own copies, perhaps after
    // the runner is gone (unless it must finish). Returns the request's
    // ticket, counting from 1 in call order.
    //
    // `request` is taken by value and moved into the task, so the job never
    // sees the caller's object; `job` is moved there too and must not capture
    // references to data the interface thread changes, nor, unless it must
    // finish, to anything that may go before the job ends. `done` never
    // leaves the runner's thread.
    template <typename Request, typename Job, typename Done>
    quint64 run(Request request, Job job, QObject* receiver, Done done, JobOptions options = {});

    // Requests sent whose answer has not been handled yet (dropped ones are not counted).
    int pending() const { return int(waiting_.size()); }

    // Asks the job of `ticket` to stop, through the control it was run with;
    // its answer still comes, as the job ends. False when the ticket has no
    // control or its answer was handled already.
    bool cancel(quint64 ticket);

    // Blocks until no job is waiting or running; their answers arrive through
    // the event loop afterwards. For the program's exit and for tests: the
    // interface never waits for its jobs.
    void waitUntilIdle() { threads_.waitUntilIdle(); }

    // The first step of the program's exit, taken when its window goes:
    // drops every waiting request that need not finish and every one sent
    // later, without waiting for anything. Running jobs and requests that must
    // finish go on; destroying the runner then waits for them.
    void shutDown();

private:
    Q_INVOKABLE void deliverArrivals();
    void watch(QObject* receiver);
    void forwardProgress();

    struct Waiting {
        bool guarded = false;
        QPointer<QObject> receiver;
        std::function<void(void* outcome)> done;
        std::shared_ptr<JobControl> control = {};
        std::function<void(double)> progress = {};
        double shown = 0; // the fraction last handed to `progress`
    };

    std::shared_ptr<job_detail::Mailbox> mailbox_;
    quint64 lastTicket_ = 0;
    std::unordered_map<quint64, Waiting> waiting_;
    // Receivers whose destruction drops their waiting requests.
    std::unordered_set<const QObject*> watched_;
    // Polls the controls of the jobs whose progress someone follows.
    QTimer progressTimer_;
    // Last, so that it is destroyed (and waits for its threads) first.
    job_detail::WorkerThreads threads_;
};

template <typename Request, typename Job, typename Done>
quint64 JobRunner::run(Request request, Job job, QObject* receiver, Done done, JobOptions options)
{
    using Result = std::decay_t<std::invoke_result_t<Job&, const Request&>>;
    using Outcome = JobOutcome<Result>;
    using TaskType = job_detail::Task<Request, Job, Result>;
    static_assert(std::is_invocable_v<Done&, Outcome>, "done must take a JobOutcome of the job's result");

    const quint64 ticket = ++lastTicket_;
    waiting_[ticket] = Waiting{receiver != nullptr, receiver,
        [done = std::move(done)](void* outcome) mutable { done(std::move(*static_cast<Outcome*>(outcome))); },
        options.control, std::move(options.progress)};
    if (options.control && waiting_[ticket].progress && !progressTimer_.isActive())
        progressTimer_.start();
    if (receiver)
        watch(receiver);
    const std::optional<quint64> replaced = threads_.start(job_detail::Queued{ticket, std::move(options.slot), receiver,
        options.mustFinish, std::make_unique<TaskType>(ticket, std::move(request), std::move(job), mailbox_)});
    if (replaced)
        waiting_.erase(*replaced);
    return ticket;
}

} // namespace vt
