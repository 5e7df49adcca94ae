#pragma once
// Background jobs for the interface thread.
//
// A job is a plain function of one request. The runner copies the request into
// a pool thread, runs the function there and hands the result, or the text of
// the exception that ended it, back to a callback on the runner's own thread
// (the interface thread). Both sides share nothing: the request is moved into
// the task, the result is moved out of it. Jobs are never cancelled; the
// ticket of each run lets a caller number its requests and keep only the
// newest answer.
#include <QFutureWatcher>
#include <QObject>
#include <QString>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <exception>
#include <optional>
#include <type_traits>
#include <utility>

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

class JobRunner : public QObject {
    Q_OBJECT
public:
    // Jobs run on `pool`, or on the application's global pool when null. The
    // runner's thread is the one its callbacks run on.
    explicit JobRunner(QThreadPool* pool = nullptr, QObject* parent = nullptr);
    ~JobRunner() override;

    // Runs job(request) on a pool thread and later calls done(outcome) on this
    // runner's thread, with `receiver` (the runner itself when null) as the
    // context: when the receiver or the runner is destroyed first, done is not
    // called (the job still runs to its end on its own copies). Returns the request's ticket, counting from 1
    // in call order.
    //
    // `request` is taken by value and moved into the task, so the job never
    // sees the caller's object; `job` must not capture references to data the
    // interface thread changes.
    template <typename Request, typename Job, typename Done>
    quint64 run(Request request, Job job, QObject* receiver, Done done);

    // Jobs started whose callback has not run yet.
    int pending() const { return pending_; }

private:
    quint64 lastTicket_ = 0;
    int pending_ = 0;
    QThreadPool* pool_;
};

template <typename Request, typename Job, typename Done>
quint64 JobRunner::run(Request request, Job job, QObject* receiver, Done done)
{
    using Result = std::decay_t<std::invoke_result_t<Job&, const Request&>>;
    using Outcome = JobOutcome<Result>;
    static_assert(std::is_invocable_v<Done&, Outcome>, "done must take a JobOutcome of the job's result");

    const quint64 ticket = ++lastTicket_;
    auto task = [ticket, request = std::move(request), job = std::move(job)]() mutable -> Outcome {
        Outcome outcome;
        outcome.ticket = ticket;
        try {
            outcome.result.emplace(job(std::as_const(request)));
        } catch (const std::exception& failure) {
            outcome.error = QString::fromUtf8(failure.what());
        } catch (...) {
            outcome.error = QStringLiteral("unknown error");
        }
        if (!outcome.result && outcome.error.isEmpty())
            outcome.error = QStringLiteral("unknown error");
        return outcome;
    };

    // The watcher lives on this thread; Qt delivers its signal here when the
    // pool thread has stored the result, so done runs on the interface thread.
    auto* watcher = new QFutureWatcher<Outcome>(this);
    ++pending_;
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher] {
        --pending_;
        watcher->deleteLater();
    });
    connect(watcher, &QFutureWatcherBase::finished, receiver ? receiver : this,
        [watcher, done = std::move(done)]() mutable { done(watcher->future().takeResult()); });
    watcher->setFuture(QtConcurrent::run(pool_, std::move(task)));
    return ticket;
}

} // namespace vt
