/*
 * Before any test runs, a gtest global environment points HOME and the XDG variables at subfolders
 * of a fresh temporary directory, selects Qt's offscreen platform and creates the one
 * QGuiApplication. After the last test it tears these down in reverse order. The file-scope
 * pointer home mirrors that directory so testHome and freshDir can reach it. waitUntil pumps the
 * event loop in short slices until a condition holds or a deadline passes.
 */
#include "app/test_env.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QThread>

namespace vt::test {
namespace {

// Set in SetUp and cleared in TearDown; while it is null, testHome returns an empty string.
QTemporaryDir* home = nullptr;

class QtEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        home_ = std::make_unique<QTemporaryDir>();
        ASSERT_TRUE(home_->isValid());
        home = home_.get();
        const QString root = home_->path();
        // Qt reads these when it first needs a path and may keep the result, so
        // they are set before the application object exists.
        const auto setDir = [&](const char* variable, const QString& sub) {
            const QString path = sub.isEmpty() ? root : root + QLatin1Char('/') + sub;
            QDir().mkpath(path);
            qputenv(variable, QFile::encodeName(path));
        };
        setDir("HOME", {});
        setDir("XDG_CONFIG_HOME", QStringLiteral(".config"));
        setDir("XDG_DATA_HOME", QStringLiteral(".local/share"));
        setDir("XDG_CACHE_HOME", QStringLiteral(".cache"));
        setDir("XDG_RUNTIME_DIR", QStringLiteral("runtime"));
        // Owner-only access, as Qt expects of an XDG_RUNTIME_DIR.
        QFile::setPermissions(root + QStringLiteral("/runtime"),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("QT_QPA_PLATFORM", "offscreen");

        // Static, because QGuiApplication keeps argc and argv and needs them valid for its whole
        // life.
        static int argc = 1;
        static char name[] = "app_tests";
        static char* argv[] = {name, nullptr};
        app_ = std::make_unique<QGuiApplication>(argc, argv);
    }

    void TearDown() override
    {
        // The application goes before the directory whose paths it may still hold.
        app_.reset();
        home = nullptr;
        home_.reset();
    }

private:
    std::unique_ptr<QTemporaryDir> home_;
    std::unique_ptr<QGuiApplication> app_;
};

[[maybe_unused]] const auto* const environment = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

} // namespace

QString testHome()
{
    return home ? home->path() : QString();
}

QString freshDir()
{
    // Atomic, so calls from several threads still get distinct names t1, t2, t3 and so on.
    static std::atomic<int> counter{0};
    const QString path = testHome() + QStringLiteral("/t%1").arg(++counter);
    QDir().mkpath(path);
    return path;
}

bool waitUntil(const std::function<bool()>& done, int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    // done is tested before the deadline, so a condition that already holds returns true even with
    // a zero timeout.
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        // Sleeps briefly so that waiting on work done by another thread does not spin.
        QThread::msleep(1);
    }
    return true;
}

} // namespace vt::test
