/*
 * Checks the global test environment: Qt's writable standard locations and a user-scope INI
 * settings file all resolve inside the temporary home, and two freshDir calls give distinct,
 * existing, empty folders.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QGuiApplication>
#include <QSettings>
#include <QStandardPaths>

#include "app/test_env.h"

namespace vt::test {
namespace {

// Everything a test writes through Qt's standard places stays in the run's
// temporary home.
TEST(TestEnvironment, StandardPlacesLieInTheTemporaryHome)
{
    ASSERT_NE(QGuiApplication::instance(), nullptr);
    const QString home = testHome();
    ASSERT_FALSE(home.isEmpty());
    for (const auto location : {QStandardPaths::GenericConfigLocation, QStandardPaths::DocumentsLocation,
                                QStandardPaths::GenericDataLocation, QStandardPaths::CacheLocation}) {
        EXPECT_TRUE(QStandardPaths::writableLocation(location).startsWith(home))
            << QStandardPaths::writableLocation(location).toStdString();
    }
    // User-scope INI settings follow XDG_CONFIG_HOME, so their file lands in the temporary home as
    // well.
    const QSettings settings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Org"), QStringLiteral("App"));
    EXPECT_TRUE(settings.fileName().startsWith(home)) << settings.fileName().toStdString();
}

TEST(TestEnvironment, FreshDirsAreDistinctAndEmpty)
{
    const QString a = freshDir();
    const QString b = freshDir();
    // Distinct names come from freshDir's counter, not from the folder contents.
    EXPECT_NE(a, b);
    EXPECT_TRUE(QDir(a).isEmpty());
    EXPECT_TRUE(QDir(b).exists());
}

} // namespace
} // namespace vt::test
