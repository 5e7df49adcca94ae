#pragma once
// Background jobs for the interface thread.
//
// A job is a plain function of one request. The runner moves a copy of the
// request to one of its worker threads, runs the function there and hands the
// result, or the text of the exception that ended it, back to a callback on
// the runner's own thread (the interface thread). The two sides share nothing
// but the two hand-over queues below, both guarded by standard mutexes: the
// worker threads are the runner's own rather than a QThreadPool, so that a
// thread checker sees every hand-over (Qt's pool synchronises inside a library
// it cannot see into). Jobs are never cancelled; the ticket of each run lets a
// caller number its requests and keep only the newest answer.
#include <QObject>
#include <QPointer>
#include <QString>

#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

namespace vt {

template <typename Result>
struct JobOutcome {
    // Number given by JobRunner::run to the request this answers.
    quint64 ticket = 0;
    // The job's result; none when the job failed.
    std::optional<Result> result;
    // Why the job failed (an exception's what()); empty on success.
    QString error;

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

// Up to `maxThreads` threads, started as work arrives, taking work in order.
// The destructor lets the threads finish everything queued, then joins them.
class WorkerThreads {
public:
    explicit WorkerThreads(int maxThreads);
    ~WorkerThreads();
    WorkerThreads(const WorkerThreads&) = delete;
    WorkerThreads& operator=(const WorkerThreads&) = delete;

    void start(std::unique_ptr<Work> work);

private:
    void loop();

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::unique_ptr<Work>> queue_;
    std::vector<std::thread> threads_;
    std::size_t maxThreads_;
    std::size_t idle_ = 0;
    bool stopping_ = false;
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

class JobRunner : public QObject {
    Q_OBJECT
public:
    // Jobs run on up to `maxThreads` threads of the runner's own (the
    // machine's core count when 0). Callbacks run on the thread the runner
    // lives on. Destroying the runner drops the answers still to come and
    // waits for the jobs already started or queued to end.
    explicit JobRunner(int maxThreads = 0, QObject* parent = nullptr);
    ~JobRunner() override;

    // Runs job(request) on a worker thread and later calls done(outcome) on this
    // runner's thread. When `receiver` (optional, living on the runner's
    // thread) or the runner is destroyed first, done is not called; the job
    // still runs to its end on its own copies. Returns the request's ticket,
    // counting from 1 in call order.
    //
    // `request` is taken by value and moved into the task, so the job never
    // sees the caller's object; `job` is moved there too and must not capture
    // references to data the interface thread changes. `done` never leaves
    // the runner's thread.
    template <typename Request, typename Job, typename Done>
    quint64 run(Request request, Job job, QObject* receiver, Done done);

    // Jobs started whose answer has not been handled yet.
    int pending() const { return int(waiting_.size()); }

private:
    Q_INVOKABLE void deliverArrivals();

    struct Waiting {
        bool guarded = false;
        QPointer<QObject> receiver;
        std::function<void(void* outcome)> done;
    };

    std::shared_ptr<job_detail::Mailbox> mailbox_;
    quint64 lastTicket_ = 0;
    std::unordered_map<quint64, Waiting> waiting_;
    // Last, so that it is destroyed (and waits for its threads) first.
    job_detail::WorkerThreads threads_;
};

template <typename Request, typename Job, typename Done>
quint64 JobRunner::run(Request request, Job job, QObject* receiver, Done done)
{
    using Result = std::decay_t<std::invoke_result_t<Job&, const Request&>>;
    using Outcome = JobOutcome<Result>;
    using TaskType = job_detail::Task<Request, Job, Result>;
    static_assert(std::is_invocable_v<Done&, Outcome>, "done must take a JobOutcome of the job's result");

    const quint64 ticket = ++lastTicket_;
    waiting_[ticket] = Waiting{receiver != nullptr, receiver,
        [done = std::move(done)](void* outcome) mutable { done(std::move(*static_cast<Outcome*>(outcome))); }};
    threads_.start(std::make_unique<TaskType>(ticket, std::move(request), std::move(job), mailbox_));
    return ticket;
}

} // namespace vt
