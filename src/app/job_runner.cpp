#include "app/job_runner.h"

namespace vt {

JobRunner::JobRunner(QThreadPool* pool, QObject* parent)
    : QObject(parent), pool_(pool ? pool : QThreadPool::globalInstance())
{
}

// Watchers are children and go with the runner; tasks still running keep only
// their own copies and finish unobserved.
JobRunner::~JobRunner() = default;

} // namespace vt
