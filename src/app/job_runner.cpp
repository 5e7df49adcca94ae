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
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    for (std::thread& thread : threads_)
        thread.join();
}

void WorkerThreads::start(std::unique_ptr<Work> work)
{
    const std::lock_guard lock(mutex_);
    queue_.push_back(std::move(work));
    if (idle_ == 0 && threads_.size() < maxThreads_)
        threads_.emplace_back([this] { loop(); });
    else
        wake_.notify_one();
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
        std::unique_ptr<Work> work = std::move(queue_.front());
        queue_.pop_front();
        lock.unlock();
        work->run();
        work.reset();
        lock.lock();
    }
}

} // namespace job_detail

JobRunner::JobRunner(int maxThreads, QObject* parent)
    : QObject(parent), mailbox_(std::make_shared<job_detail::Mailbox>(this)), threads_(maxThreads)
{
}

// Jobs still running keep only their own copies and the closed mailbox; the
// worker threads then end with them.
JobRunner::~JobRunner()
{
    mailbox_->close();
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
