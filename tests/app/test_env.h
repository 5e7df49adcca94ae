#pragma once
// The one process-wide environment of app_tests, set up before the first test:
// a QGuiApplication on the offscreen platform, and HOME, XDG_CONFIG_HOME,
// XDG_DATA_HOME, XDG_CACHE_HOME and XDG_RUNTIME_DIR inside a temporary folder,
// so that settings files, the documents folder and caches never touch the real
// user's. Removed with everything in it after the last test.
#include <functional>

#include <QString>

namespace vt::test {

// The temporary home of this run (also $HOME).
QString testHome();

// A new, empty folder under the temporary home, unique within the run.
QString freshDir();

// Runs the event loop until `done` holds or `timeoutMs` has passed; returns
// whether it holds. The timeout only keeps a broken test from hanging.
bool waitUntil(const std::function<bool()>& done, int timeoutMs = 10000);

} // namespace vt::test
