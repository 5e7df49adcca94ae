#include "app/job_runner.h"

#include <algorithm>

namespace vt {
namespace job_detail {

void Mailbox::post(std::unique_ptr<Arrival> arrival)
{
    const std::lock_guard lock(mutex_);
    if (!runner_)
        return;
    arrivals_.push_back(std::move(arrival));
    // One wake-up per batch. The call carries no data (the arrivals stay
    // here), and is made under the lock, so the runner cannot be destroyed in
    // between; Qt drops it if the runner goes before it is handled.
    if (arrivals_.size() == 1)
        QMetaObject::invokeMethod(runner_, "deliverArrivals", Qt::QueuedConnection);
}

std::vector<std::unique_ptr<Arrival>> Mailbox::take()
{
    const std::lock_guard lock(mutex_);
    return std::exchange(arrivals_, {});
}

void Mailbox::close()
{
    std::vector<std::unique_ptr<Arrival>> dropped;
    const std::lock_guard lock(mutex_);
    runner_ = nullptr;
    dropped.swap(arrivals_);
}

WorkerThreads::WorkerThreads(int maxThreads)
    : shared_(std::make_shared<Shared>())
    , maxThreads_(maxThreads > 0 ? std::size_t(maxThreads) : std::max(1u, std::thread::hardware_concurrency()))
{
}

WorkerThreads::~WorkerThreads()
{
    close();
    Shared& shared = *shared_;
    std::vector<bool> leave;
    {
        std::unique_lock lock(shared.mutex);
        // What is still queued must finish; every thread may be held by work
        // that never ends, so it gets a thread of its own.
        if (!shared.queue.empty())
            addThread();
        shared.idleChanged.wait(lock, [&] { return shared.queue.empty() && shared.runningMustFinish == 0; });
        shared.stopping = true;
        leave = shared.runsDroppable;
    }
    shared.wake.notify_all();
    // Idle threads end at once and are joined; the others are left to end on
    // their own (each keeps the shared state alive), so that a job blocked in
    // a system call cannot hold the program's exit.
    for (std::size_t i = 0; i < threads_.size(); ++i) {
        if (leave[i])
            threads_[i].detach();
        else
            threads_[i].join();
    }
}

void WorkerThreads::addThread()
{
    const std::size_t index = threads_.size();
    shared_->runsDroppable.push_back(false);
    threads_.emplace_back([shared = shared_, index] { loop(*shared, index); });
}

std::vector<quint64> WorkerThreads::close()
{
    return drop(nullptr, true);
}

std::vector<quint64> WorkerThreads::drop(const void* owner, bool closing)
{
    Shared& shared = *shared_;
    std::vector<quint64> tickets;
    std::vector<std::unique_ptr<Work>> dropped; // destroyed outside the lock
    const std::lock_guard lock(shared.mutex);
    shared.closed = shared.closed || closing;
    std::erase_if(shared.queue, [&](Queued& queued) {
        if (queued.mustFinish || (!closing && queued.owner != owner))
            return false;
        tickets.push_back(queued.ticket);
        dropped.push_back(std::move(queued.work));
        return true;
    });
    if (shared.queue.empty())
        shared.idleChanged.notify_all();
    return tickets;
}

std::optional<quint64> WorkerThreads::start(Queued queued)
{
    Shared& shared = *shared_;
    std::optional<quint64> replaced;
    std::unique_ptr<Work> old; // destroyed outside the lock
    const std::lock_guard lock(shared.mutex);
    if (shared.closed && !queued.mustFinish) {
        old = std::move(queued.work);
        return queued.ticket;
    }
    if (!queued.slot.empty()) {
        const auto same = std::find_if(shared.queue.begin(), shared.queue.end(),
                                       [&](const Queued& q) { return q.slot == queued.slot; });
        if (same != shared.queue.end()) {
            replaced = same->ticket;
            old = std::move(same->work);
            shared.queue.erase(same);
        }
    }
    shared.queue.push_back(std::move(queued));
    if (shared.idle == 0 && threads_.size() < maxThreads_)
        addThread();
    else
        shared.wake.notify_one();
    return replaced;
}

std::vector<quint64> WorkerThreads::dropOwnedBy(const void* owner)
{
    return drop(owner, false);
}

void WorkerThreads::waitUntilIdle()
{
    Shared& shared = *shared_;
    std::unique_lock lock(shared.mutex);
    shared.idleChanged.wait(lock, [&] { return shared.queue.empty() && shared.running == 0; });
}

void WorkerThreads::loop(Shared& shared, std::size_t index)
{
    std::unique_lock lock(shared.mutex);
    for (;;) {
        ++shared.idle;
        shared.wake.wait(lock, [&] { return shared.stopping || !shared.queue.empty(); });
        --shared.idle;
        if (shared.queue.empty())
            return;
        const bool mustFinish = shared.queue.front().mustFinish;
        std::unique_ptr<Work> work = std::move(shared.queue.front().work);
        shared.queue.pop_front();
        ++shared.running;
        if (mustFinish)
            ++shared.runningMustFinish;
        else
            shared.runsDroppable[index] = true;
        lock.unlock();
        work->run();
        work.reset();
        lock.lock();
        --shared.running;
        if (mustFinish)
            --shared.runningMustFinish;
        else
            shared.runsDroppable[index] = false;
        if (shared.queue.empty())
            shared.idleChanged.notify_all();
    }
}

} // namespace job_detail

JobRunner::JobRunner(int maxThreads, QObject* parent)
    : QObject(parent), mailbox_(std::make_shared<job_detail::Mailbox>(this)), threads_(maxThreads)
{
    progressTimer_.setInterval(kProgressInterval);
    connect(&progressTimer_, &QTimer::timeout, this, &JobRunner::forwardProgress);
}

bool JobRunner::cancel(quint64 ticket)
{
    const auto found = waiting_.find(ticket);
    if (found == waiting_.end() || !found->second.control)
        return false;
    found->second.control->requestStop();
    return true;
}

void JobRunner::forwardProgress()
{
    // Gathered first: a callback may start or end other jobs, or this runner.
    std::vector<std::pair<quint64, double>> risen;
    bool following = false;
    for (auto& [ticket, waiting] : waiting_) {
        if (!waiting.control || !waiting.progress)
            continue;
        following = true;
        const double f = waiting.control->fraction();
        if (f > waiting.shown && !(waiting.guarded && !waiting.receiver))
            risen.emplace_back(ticket, f);
    }
    if (!following)
        progressTimer_.stop();
    const QPointer<JobRunner> alive(this);
    for (const auto& [ticket, f] : risen) {
        if (!alive)
            return;
        const auto found = waiting_.find(ticket);
        if (found == waiting_.end() || (found->second.guarded && !found->second.receiver))
            continue;
        found->second.shown = f;
        // A copy: the callback may end this job's entry.
        const std::function<void(double)> progress = found->second.progress;
        progress(f);
    }
}

// Jobs still running keep only their own copies and the closed mailbox; the
// worker threads (destroyed after this body) drop what may be dropped, finish
// what must finish and leave the rest to end on its own.
JobRunner::~JobRunner()
{
    mailbox_->close();
}

void JobRunner::shutDown()
{
    for (const quint64 ticket : threads_.close())
        waiting_.erase(ticket);
}

void JobRunner::watch(QObject* receiver)
{
    if (!watched_.insert(receiver).second)
        return;
    // The receiver is half destroyed when this runs: only its address is used.
    connect(receiver, &QObject::destroyed, this, [this, receiver] {
        watched_.erase(receiver);
        for (const quint64 ticket : threads_.dropOwnedBy(receiver))
            waiting_.erase(ticket);
    });
}

void JobRunner::deliverArrivals()
{
    const QPointer<JobRunner> alive(this);
    for (auto& arrival : mailbox_->take()) {
        // A callback may destroy this runner; the arrivals taken stay valid.
        if (!alive)
            return;
        auto found = waiting_.find(arrival->ticket);
        if (found == waiting_.end())
            continue;
        Waiting waiting = std::move(found->second);
        waiting_.erase(found);
        if (waiting.guarded && !waiting.receiver)
            continue;
        waiting.done(arrival->outcome());
    }
}

} // namespace vt
