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
    : maxThreads_(maxThreads > 0 ? std::size_t(maxThreads) : std::max(1u, std::thread::hardware_concurrency()))
{
}

WorkerThreads::~WorkerThreads()
{
    close();
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    for (std::thread& thread : threads_)
        thread.join();
}

std::vector<quint64> WorkerThreads::close()
{
    return drop(nullptr, true);
}

std::vector<quint64> WorkerThreads::drop(const void* owner, bool closing)
{
    std::vector<quint64> tickets;
    std::vector<std::unique_ptr<Work>> dropped; // destroyed outside the lock
    const std::lock_guard lock(mutex_);
    closed_ = closed_ || closing;
    std::erase_if(queue_, [&](Queued& queued) {
        if (queued.mustFinish || (!closing && queued.owner != owner))
            return false;
        tickets.push_back(queued.ticket);
        dropped.push_back(std::move(queued.work));
        return true;
    });
    if (queue_.empty() && running_ == 0)
        idleChanged_.notify_all();
    return tickets;
}

std::optional<quint64> WorkerThreads::start(Queued queued)
{
    std::optional<quint64> replaced;
    std::unique_ptr<Work> old; // destroyed outside the lock
    const std::lock_guard lock(mutex_);
    if (closed_ && !queued.mustFinish) {
        old = std::move(queued.work);
        return queued.ticket;
    }
    if (!queued.slot.empty()) {
        const auto same = std::find_if(queue_.begin(), queue_.end(),
                                       [&](const Queued& q) { return q.slot == queued.slot; });
        if (same != queue_.end()) {
            replaced = same->ticket;
            old = std::move(same->work);
            queue_.erase(same);
        }
    }
    queue_.push_back(std::move(queued));
    if (idle_ == 0 && threads_.size() < maxThreads_)
        threads_.emplace_back([this] { loop(); });
    else
        wake_.notify_one();
    return replaced;
}

std::vector<quint64> WorkerThreads::dropOwnedBy(const void* owner)
{
    return drop(owner, false);
}

void WorkerThreads::waitUntilIdle()
{
    std::unique_lock lock(mutex_);
    idleChanged_.wait(lock, [this] { return queue_.empty() && running_ == 0; });
}

void WorkerThreads::loop()
{
    std::unique_lock lock(mutex_);
    for (;;) {
        ++idle_;
        wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
        --idle_;
        if (queue_.empty())
            return;
        std::unique_ptr<Work> work = std::move(queue_.front().work);
        queue_.pop_front();
        ++running_;
        lock.unlock();
        work->run();
        work.reset();
        lock.lock();
        --running_;
        if (queue_.empty() && running_ == 0)
            idleChanged_.notify_all();
    }
}

} // namespace job_detail

JobRunner::JobRunner(int maxThreads, QObject* parent)
    : QObject(parent), mailbox_(std::make_shared<job_detail::Mailbox>(this)), threads_(maxThreads)
{
}

// Jobs still running keep only their own copies and the closed mailbox; the
// worker threads (destroyed after this body) drop what may be dropped and end
// with the rest.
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
