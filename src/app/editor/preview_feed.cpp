/*
 * Runs previews through a single-shot timer: it asks the source for a build request and runs it on
 * the job runner. generation_ numbers each run, so only the newest answer clears busy and replaces
 * the preview. drop() raises the number, so answers already on their way are ignored.
 */
#include "app/editor/preview_feed.h"

#include <string>

#include "app/job_runner.h"

namespace vt {

PreviewFeed::PreviewFeed(JobRunner& jobs, Source source, QObject* parent)
    : QObject(parent), jobs_(jobs), source_(std::move(source)), job_(&previewJob)
{
    delay_.setSingleShot(true);
    delay_.setInterval(kDelayMs);
    connect(&delay_, &QTimer::timeout, this, &PreviewFeed::run);
}

void PreviewFeed::request(bool now)
{
    delay_.stop();
    if (now)
        run();
    else
        delay_.start();
}

void PreviewFeed::run()
{
    std::optional<BuildRequest> request = source_();
    if (!request)
        return;
    const quint64 g = ++generation_;
    setBusy(true);
    JobOptions options;
    // The slot text comes from this feed's address, so the requests of one feed share a slot and
    // those of two feeds never do.
    options.slot = "preview " + std::to_string(reinterpret_cast<quintptr>(this));
    jobs_.run(std::move(*request), job_, this,
        [this, g](JobOutcome<PreviewData> outcome) {
            if (generation_ != g)
                return; // a newer request is under way and answers for itself
            setBusy(false);
            if (outcome.ok()) {
                preview_ = std::make_shared<const PreviewData>(std::move(*outcome.result));
                Q_EMIT ready();
            }
        },
        options);
}

void PreviewFeed::drop()
{
    ++generation_;
    delay_.stop();
    setBusy(false);
    preview_.reset();
    Q_EMIT dropped();
}

void PreviewFeed::setBusy(bool busy)
{
    if (busy_ == busy)
        return;
    busy_ = busy;
    Q_EMIT busyChanged(busy);
}

} // namespace vt
