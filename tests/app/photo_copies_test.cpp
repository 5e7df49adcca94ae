// Photo copies a library made that no saved design came to own: named in the
// store before they are made, and removed at a later start unless anything
// stored refers to them. Real settings files and a real photo folder.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QSettings>
#include <QSize>
#include <QStringList>

#include "app/app_state.h"
#include "app/files.h"
#include "app/test_env.h"
#include "core/params/json.h"

namespace vt {
namespace {

class PhotoCopiesTest : public testing::Test {
protected:
    QString home = test::freshDir();
    QString store = home + QStringLiteral("/config/Vitrelle/Vitrelle.ini");
    Files files{home + QStringLiteral("/Documents")};
    QString chosen = drawPhoto();

    // A real photo the user might choose, outside the data folder.
    QString drawPhoto() const
    {
        QImage image(40, 30, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        const QString path = home + QStringLiteral("/chosen.png");
        image.save(path);
        return path;
    }

    // Copies the chosen photo in for `library` as the editor does: named in
    // the library's store first, then copied. Returns the copy's name.
    QString copyFor(const QString& library, const QString& tag) const
    {
        AppState::recordPhotoCopy(library, photoNameFor(chosen, tag));
        const FileAnswer answer = files.addPhoto(chosen, tag);
        EXPECT_TRUE(answer.value) << answer.error.toStdString();
        return answer.value.value_or(QString());
    }

    bool exists(const QString& name) const { return QFile::exists(files.imagePath(name)); }

    // The names the store `library` holds as unsaved copies.
    static QStringList named(const QString& library)
    {
        const QVariant value = QSettings(library, QSettings::IniFormat).value(QLatin1String(kUnsavedPhotosKey));
        QStringList names;
        const Json list = Json::parse(value.toString().toStdString(), nullptr, false);
        if (list.is_array())
            for (const Json& item : list)
                names.push_back(QString::fromStdString(item.get<std::string>()));
        return names;
    }

    // A start of the windowed program on `library`: the state loads, then the
    // cleaning runs. Returns the names it deleted.
    QStringList start(const QString& library) const
    {
        const auto state = AppState::load(library, "en");
        const auto sweep = state->photoSweep(files.photoFolder());
        return sweep ? AppState::removeUnownedPhotoCopies(*sweep) : QStringList();
    }

    void saveDesignUsing(const QString& library, const QString& image) const
    {
        const auto state = AppState::load(library, "en");
        state->saveDesign(Design::fromJson(Json{{"id", "d1"}, {"kind", "litho"}, {"name", "Mine"},
                                                {"image", image.toStdString()}}));
        state->waitForSaves();
    }

    void putStored(const QString& key, const QVariant& value) const
    {
        QSettings settings(store, QSettings::IniFormat);
        settings.setValue(key, value);
        settings.sync();
    }

    QByteArray storeBytes() const
    {
        QFile file(store);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
};

TEST_F(PhotoCopiesTest, CopyNeverSavedIsRemovedAtTheNextStart)
{
    const QString orphan = copyFor(store, QStringLiteral("d1_1000"));
    ASSERT_TRUE(exists(orphan));
    EXPECT_EQ(named(store), QStringList{orphan}) << "named before any save";

    EXPECT_EQ(start(store), QStringList{orphan});
    EXPECT_FALSE(exists(orphan));
    EXPECT_FALSE(QSettings(store, QSettings::IniFormat).contains(QLatin1String(kUnsavedPhotosKey)))
        << "no name is left once none is unsaved";
}

TEST_F(PhotoCopiesTest, CopyOfASavedDesignIsNoLongerNamedAndIsKept)
{
    const QString owned = copyFor(store, QStringLiteral("d1_1000"));
    saveDesignUsing(store, owned);
    EXPECT_TRUE(named(store).isEmpty()) << "the save that stores it takes it off";
    EXPECT_EQ(QSettings(store, QSettings::IniFormat).childKeys(), QStringList{QLatin1String(kStateKey)});

    EXPECT_TRUE(start(store).isEmpty());
    EXPECT_TRUE(exists(owned));
}

// Whatever stored refers to a copy keeps it, even with its name still on the
// list: a design saved by a writer that did not take it off, a value kept
// aside, a key of another version. Only the unreferenced one goes.
TEST_F(PhotoCopiesTest, CopyReferredToByAnythingStoredIsKept)
{
    struct Case {
        const char* name;
        std::function<void(const QString& copy)> refer;
    } cases[] = {
        {"a design in the library",
         [this](const QString& copy) {
             putStored(QLatin1String(kStateKey),
                         QString::fromStdString(Json{{"language", "en"},
                                                     {"designs", Json::array({Json{{"id", "x"}, {"kind", "litho"},
                                                                                   {"image2", copy.toStdString()}}})}}
                                                    .dump()));
         }},
        {"a value kept aside",
         [this](const QString& copy) {
             // Unreadable at one start, kept aside, then written over by a save.
             putStored(QLatin1String(kStateKey), QStringLiteral("{\"designs\":[{\"image\":\"") + copy);
             saveDesignUsing(store, QStringLiteral("other.jpg"));
             ASSERT_EQ(AppState::asideFiles(store).size(), 1);
         }},
        {"a key an earlier version kept aside",
         [this](const QString& copy) {
             putStored(QLatin1String(kUnreadableStatePrefix) + QStringLiteral("20260101T000000000"),
                         QStringLiteral("[{\"image\":\"") + copy + QStringLiteral("\"}"));
         }},
        {"a key of a later version",
         [this](const QString& copy) {
             putStored(QStringLiteral("vitrelle_drafts_v2"), QStringList{QStringLiteral("a"), copy});
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        home = test::freshDir();
        store = home + QStringLiteral("/config/Vitrelle/Vitrelle.ini");
        const QString referred = copyFor(store, QStringLiteral("x_1"));
        const QString unreferred = copyFor(store, QStringLiteral("x_2"));
        c.refer(referred);

        EXPECT_EQ(start(store), QStringList{unreferred});
        EXPECT_TRUE(exists(referred));
        EXPECT_FALSE(exists(unreferred));
        EXPECT_EQ(named(store), QStringList{referred}) << "asked again at each start";
    }
}

// Two libraries (two settings files) share one photo folder: each removes
// only the copies on its own list.
TEST_F(PhotoCopiesTest, AnotherLibrarysCopyInTheSameFolderIsKept)
{
    const QString other = home + QStringLiteral("/other/Vitrelle.ini");
    const QString mine = copyFor(store, QStringLiteral("a_1"));
    const QString theirs = copyFor(other, QStringLiteral("b_1"));
    ASSERT_EQ(named(other), QStringList{theirs});

    EXPECT_EQ(start(store), QStringList{mine});
    EXPECT_TRUE(exists(theirs));
    EXPECT_EQ(named(other), QStringList{theirs});
}

// A library that cannot be read may own any copy: nothing is deleted, and
// the names stay for a start that can read it.
TEST_F(PhotoCopiesTest, UnreadableLibraryDeletesNothing)
{
    const QString copy = copyFor(store, QStringLiteral("a_1"));
    saveDesignUsing(store, QStringLiteral("other.jpg"));
    putStored(QLatin1String(kStateKey), QStringLiteral("{\"designs\":[{\"image\":"));
    EXPECT_TRUE(start(store).isEmpty());
    // Even a cleaning prepared while the library could still be read.
    EXPECT_TRUE(AppState::removeUnownedPhotoCopies({store, {copy}, files.photoFolder()}).isEmpty());
    putStored(QLatin1String(kStateKey), QVariant::fromValue(QSize(1, 2)));
    EXPECT_TRUE(AppState::removeUnownedPhotoCopies({store, {copy}, files.photoFolder()}).isEmpty());

    EXPECT_TRUE(exists(copy));
    EXPECT_EQ(named(store), QStringList{copy});
}

// Copies named after the load belong to this run's editing; names that are
// not the program's own copy names are never acted on; a copy already gone
// is only taken off the list.
TEST_F(PhotoCopiesTest, OnlyCopiesNamedAtLoadAndShapedAsCopiesAreRemoved)
{
    const QString old = copyFor(store, QStringLiteral("a_1"));
    const QString gone = copyFor(store, QStringLiteral("a_2"));
    QFile::remove(files.imagePath(gone));
    const QString notACopy = QStringLiteral("holiday.jpg");
    QFile::copy(chosen, files.imagePath(notACopy));
    const QString outside = QStringLiteral("../foto_x.jpg");
    QFile::copy(chosen, files.dataFolder() + QStringLiteral("/foto_x.jpg"));
    {
        QStringList names = named(store);
        names << notACopy << outside;
        Json list = Json::array();
        for (const QString& name : names)
            list.push_back(name.toStdString());
        putStored(QLatin1String(kUnsavedPhotosKey), QString::fromStdString(list.dump()));
    }

    const auto state = AppState::load(store, "en");
    const QString fresh = copyFor(store, QStringLiteral("a_3"));
    const auto sweep = state->photoSweep(files.photoFolder());
    ASSERT_TRUE(sweep);
    EXPECT_EQ(AppState::removeUnownedPhotoCopies(*sweep), QStringList{old});
    EXPECT_TRUE(exists(fresh));
    EXPECT_TRUE(exists(notACopy));
    EXPECT_TRUE(QFile::exists(files.dataFolder() + QStringLiteral("/foto_x.jpg")));
    EXPECT_EQ(named(store), (QStringList{notACopy, outside, fresh}));
}

// A library without unsaved copies keeps the store it always had: a start
// writes nothing, and a save writes only the library.
TEST_F(PhotoCopiesTest, StoreWithoutUnsavedCopiesStaysAsItWas)
{
    saveDesignUsing(store, QStringLiteral("foto_d1_1.jpg"));
    const QByteArray before = storeBytes();
    ASSERT_FALSE(before.isEmpty());
    EXPECT_TRUE(start(store).isEmpty());
    EXPECT_EQ(storeBytes(), before);
    EXPECT_EQ(QSettings(store, QSettings::IniFormat).childKeys(), QStringList{QLatin1String(kStateKey)});
}

// The editor deletes the copies it did not keep and takes them off the list.
TEST_F(PhotoCopiesTest, CopiesTheEditorDeletedAreTakenOffTheList)
{
    const QString kept = copyFor(store, QStringLiteral("a_1"));
    const QString dropped = copyFor(store, QStringLiteral("a_2"));
    const auto state = AppState::load(store, "en");
    files.deletePhoto(dropped);
    state->forgetPhotoCopies({dropped});
    state->waitForSaves();
    EXPECT_EQ(named(store), QStringList{kept});
}

// A state that may not write names nothing: the command line, or a store
// that could not be opened.
TEST_F(PhotoCopiesTest, ReadOnlyStateNamesAndCleansNothing)
{
    const QString copy = copyFor(store, QStringLiteral("a_1"));
    const auto state = AppState::loadReadOnly(store);
    EXPECT_TRUE(state->photoCopyRecord().isEmpty());
    EXPECT_FALSE(state->photoSweep(files.photoFolder()));
    EXPECT_TRUE(exists(copy));
}

} // namespace
} // namespace vt
