// Stored libraries that cannot be read: the state must say so (a reader such as
// the command-line program reports it), start empty and never hang or fill
// the memory on a store that is a pipe or gigabytes large.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

#include <chrono>
#include <future>
#include <optional>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "app/app_state.h"
#include "app/test_env.h"

namespace vt {
namespace {

QString freshStore()
{
    const QString folder = test::freshDir() + QStringLiteral("/Vitrelle");
    QDir().mkpath(folder);
    return folder + QStringLiteral("/Vitrelle.conf");
}

void putStored(const QString& store, const QVariant& value)
{
    QSettings settings(store, QSettings::IniFormat);
    settings.setValue(QLatin1String(kStateKey), value);
    settings.sync();
    ASSERT_EQ(settings.status(), QSettings::NoError);
}

TEST(AppStateUnreadable, SaysWhenAStoredLibraryCouldNotBeRead)
{
    const std::string good = R"({"language":"fr","designs":[{"id":"a","kind":"lamp"}]})";
    const struct {
        const char* name;
        std::optional<QVariant> stored; // none: nothing stored
        bool unreadable;
    } cases[] = {
        {"nothing stored", std::nullopt, false},
        {"a library", QString::fromStdString(good), false},
        {"a library without designs", QStringLiteral(R"({"language":"de"})"), false},
        {"an empty library", QStringLiteral(R"({"designs":[]})"), false},
        {"cut off", QString::fromStdString(good.substr(0, good.size() / 2)), true},
        {"random bytes", QString::fromLatin1("\x01\x7f\xe9\xff garbage"), true},
        {"empty text", QString(), true},
        {"JSON that is not an object", QStringLiteral("[1,2]"), true},
        {"JSON null", QStringLiteral("null"), true},
        {"designs not a list", QStringLiteral(R"({"designs":{"id":"a"}})"), true},
        {"not text", QStringList{QStringLiteral("a"), QStringLiteral("b")}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString store = freshStore();
        if (c.stored)
            putStored(store, *c.stored);
        for (const bool readOnly : {true, false}) {
            const auto state = readOnly ? AppState::loadReadOnly(store) : AppState::load(store, "en");
            EXPECT_EQ(state->libraryUnreadable(), c.unreadable) << (readOnly ? "read-only" : "read-write");
            EXPECT_FALSE(state->storageFailed());
            if (c.unreadable) {
                EXPECT_TRUE(state->designs().empty());
            }
        }
    }
}

TEST(AppStateUnreadable, StoreThatCannotBeOpenedIsUnreadableToo)
{
    const QString store = freshStore();
    QDir().mkpath(store);
    const auto state = AppState::loadReadOnly(store);
    EXPECT_TRUE(state->storageFailed());
    EXPECT_TRUE(state->libraryUnreadable());
}

// A pipe at the store's name would block the start for ever; a store of
// gigabytes would be read whole. Both are left alone and never written over.
TEST(AppStateUnreadable, PipeOrHugeStoreFailsAtOnceAndIsLeftAlone)
{
    const QString pipeStore = freshStore();
    const QByteArray pipePath = QFile::encodeName(pipeStore);
    ASSERT_EQ(::mkfifo(pipePath.constData(), 0644), 0);
    auto loading = std::async(std::launch::async, [&] { return AppState::load(pipeStore, "en"); });
    if (loading.wait_for(std::chrono::seconds(10)) == std::future_status::timeout) {
        ADD_FAILURE() << "loading blocked on a pipe";
        const int writer = ::open(pipePath.constData(), O_WRONLY | O_NONBLOCK);
        loading.wait();
        if (writer >= 0)
            ::close(writer);
    }
    {
        const auto state = loading.get();
        EXPECT_TRUE(state->storageFailed());
        EXPECT_TRUE(state->libraryUnreadable());
        state->setLanguage("de");
        state->waitForSaves();
    }
    EXPECT_TRUE(QFileInfo(pipeStore).isFile() == false && QFileInfo::exists(pipeStore));

    const QString hugeStore = freshStore();
    {
        QFile file(hugeStore);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_TRUE(file.resize(kMaxStoreBytes + 1)); // sparse: costs no disk
    }
    {
        const auto state = AppState::load(hugeStore, "en");
        EXPECT_TRUE(state->storageFailed());
        EXPECT_TRUE(state->libraryUnreadable());
        state->setLanguage("de");
        state->waitForSaves();
    }
    EXPECT_EQ(QFileInfo(hugeStore).size(), kMaxStoreBytes + 1);
}

} // namespace
} // namespace vt
