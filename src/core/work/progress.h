#pragma once
// How far a long job got, and whether whoever waits for it wants it to stop.
//
// The thread that waits holds a JobControl and reads fraction() or asks
// requestStop(); the job's builders get a Progress, a view of their share of
// the whole, and call report() or check() often (every few milliseconds of
// work). Once a stop is asked, the next report() or check() throws Cancelled,
// which unwinds the job to its entry point; that turns it into a cancelled
// outcome. A default Progress reports to nobody and never stops, so the
// builders cost the same as before when nobody watches.
#include <algorithm>
#include <atomic>
#include <cstddef>
#include <exception>
#include <functional>
#include <utility>

namespace vt {

// Thrown inside a job once a stop was asked; caught where the job began.
struct Cancelled : std::exception {
    const char* what() const noexcept override { return "cancelled"; }
};

class JobControl {
public:
    JobControl() = default;
    // `observer` hears every value reported, on the reporting thread, before
    // it is compared with the fraction reached: for tests and measurements,
    // which want each step as the builders give it.
    explicit JobControl(std::function<void(double)> observer) : observer_(std::move(observer)) {}

    // Any thread: the job stops at its next report or check.
    void requestStop() noexcept { stop_.store(true, std::memory_order_relaxed); }
    bool stopRequested() const noexcept { return stop_.load(std::memory_order_relaxed); }

    // Any thread: 0 … 1, never lower than an earlier reading.
    double fraction() const noexcept { return fraction_.load(std::memory_order_relaxed); }

    // The job's side: raises the fraction to `f` (clamped to 0 … 1); a lower
    // value than the one reached is ignored, so parts that overlap cannot
    // move the bar backwards.
    void advance(double f) noexcept
    {
        f = std::clamp(f, 0.0, 1.0);
        if (observer_)
            observer_(f);
        double now = fraction_.load(std::memory_order_relaxed);
        while (f > now && !fraction_.compare_exchange_weak(now, f, std::memory_order_relaxed)) {
        }
    }

private:
    std::atomic<bool> stop_{false};
    std::atomic<double> fraction_{0.0};
    std::function<void(double)> observer_;
};

// A builder's share [from, to] of a job's progress; copied freely.
class Progress {
public:
    Progress() = default;
    explicit Progress(JobControl* control) : control_(control) {}

    // Someone watches: worth counting work for.
    bool watched() const { return control_ != nullptr; }

    // The part `a` … `b` (each 0 … 1) of this share.
    Progress part(double a, double b) const
    {
        Progress p = *this;
        p.from_ = from_ + (to_ - from_) * a;
        p.to_ = from_ + (to_ - from_) * b;
        return p;
    }

    // For code that must not throw (a library's callback): the caller then
    // unwinds to where it may throw, or returns a failure that says so.
    bool stopRequested() const { return control_ && control_->stopRequested(); }

    // Throws Cancelled when a stop was asked.
    void check() const
    {
        if (stopRequested())
            throw Cancelled{};
    }

    // The same job, reporting no progress: for work whose share another part counts.
    Progress checkOnly() const
    {
        Progress p = *this;
        p.counts_ = false;
        return p;
    }

    // `done` of this share (0 … 1) is done; throws Cancelled when a stop was asked.
    void report(double done) const
    {
        check();
        note(done);
    }
    // The same without looking for a stop, for code that must not throw.
    void note(double done) const noexcept
    {
        if (control_ && counts_)
            control_->advance(from_ + (to_ - from_) * std::clamp(done, 0.0, 1.0));
    }
    void report(std::size_t done, std::size_t total) const
    {
        if (control_)
            report(total == 0 ? 1.0 : static_cast<double>(done) / static_cast<double>(total));
    }

private:
    JobControl* control_ = nullptr;
    double from_ = 0;
    double to_ = 1;
    bool counts_ = true; // false: checks for a stop only
};

} // namespace vt
