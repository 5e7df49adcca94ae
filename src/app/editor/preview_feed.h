#pragma once
// The editor's live preview: requests wait kDelayMs after the latest change,
// so that a stream of slider moves makes one preview; each is built on a
// worker and numbered (its generation), and only the answer to the newest
// request is shown. A running build is never cancelled; a request still
// waiting for a thread is replaced by a newer one of the same feed.
#include <QObject>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

#include "core/build/build_job.h"

namespace vt {

class JobRunner;

class PreviewFeed : public QObject {
    Q_OBJECT
public:
    static constexpr int kDelayMs = 140;
    // What a request runs on its worker: previewJob unless another is given.
    using Job = std::function<PreviewData(const BuildRequest&)>;
    // What to build now; none when there is nothing to build (a photo kind
    // without its picture).
    using Source = std::function<std::optional<BuildRequest>()>;

    // `jobs` must outlive the feed.
    PreviewFeed(JobRunner& jobs, Source source, QObject* parent = nullptr);

    // Builds a preview kDelayMs from now (any earlier wait starts again), or at once.
    void request(bool now);
    // Forgets the preview on view and the answers on their way: they were
    // made from what the design no longer has.
    void drop();
    // Stops a request still waiting for its delay.
    void stop() { delay_.stop(); }
    void setJob(Job job) { job_ = std::move(job); }

    const std::shared_ptr<const PreviewData>& preview() const { return preview_; }
    bool busy() const { return busy_; }
    // A request waits for its delay.
    bool scheduled() const { return delay_.isActive(); }
    // The number of the newest request.
    quint64 generation() const { return generation_; }

Q_SIGNALS:
    // A build started, or the newest one answered.
    void busyChanged(bool busy);
    // The newest request's preview arrived (preview()).
    void ready();
    // The preview on view was forgotten.
    void dropped();

private:
    void run();
    void setBusy(bool busy);

    JobRunner& jobs_;
    Source source_;
    Job job_;
    QTimer delay_;
    std::shared_ptr<const PreviewData> preview_;
    quint64 generation_ = 0;
    bool busy_ = false;
};

} // namespace vt
