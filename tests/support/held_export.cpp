#include "support/held_export.h"

#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <thread>

namespace vt::test {
namespace {

std::atomic<bool> held{false};
std::atomic<bool> released{false};

bool holdsTemporary(const std::filesystem::path& folder)
{
    // Heard inside the builders' reports, which must not throw.
    std::error_code error;
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
        if (it->path().filename().string().ends_with(".tmp"))
            return true;
    return false;
}

} // namespace

void resetHeldExport()
{
    held = false;
    released = false;
}

bool exportHeld() { return held; }

void releaseHeldExport() { released = true; }

ExportResult heldExport(const BuildRequest& request)
{
    // The export runs with a control of its own that passes its progress on
    // to the caller's and hears of the caller's stop at each report.
    const std::shared_ptr<JobControl> outer = request.control;
    const auto stopAsked = [&outer] { return outer && outer->stopRequested(); };
    JobControl* self = nullptr;
    auto control = std::make_shared<JobControl>([&](double fraction) {
        if (outer)
            outer->advance(fraction);
        if (!held && holdsTemporary(request.dir) && !held.exchange(true)) {
            while (!released && !stopAsked())
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        if (stopAsked())
            self->requestStop();
    });
    self = control.get();
    BuildRequest inner = request;
    inner.control = control;
    return exportJob(inner);
}

} // namespace vt::test
