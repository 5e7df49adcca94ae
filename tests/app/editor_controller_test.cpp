// The editor's workflow without a window: a real library on a settings file
// of its own, real photo files copied and decoded, real worker threads, and
// file choosers that answer from a script. The view's part is played by the
// test: it answers the name and leave questions the controller asks.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <deque>
#include <memory>
#include <semaphore>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/app_state.h"
#include "app/editor/editor_controller.h"
#include "app/files.h"
#include "app/job_runner.h"
#include "core/kinds/litho.h"
#include "support/held_export.h"
#include "test_env.h"

namespace vt {
namespace {

using State = EditorController::State;
using LeaveAnswer = EditorController::LeaveAnswer;

// Choosers answering from queues; an empty queue or an empty text cancels.
class ScriptedChoosers : public FileDialogs {
public:
    std::deque<QString> opens, saves;
    int openCalls = 0, saveCalls = 0;

protected:
    void askOpenFile(const FileFilter&, ChosenPath answer) override { answer(next(opens, openCalls)); }
    void askSaveFile(const FileFilter&, const QString&, ChosenPath answer) override { answer(next(saves, saveCalls)); }
    void askFolder(ChosenPath answer) override { answer(std::nullopt); }

private:
    static std::optional<QString> next(std::deque<QString>& queue, int& calls)
    {
        ++calls;
        if (queue.empty())
            return std::nullopt;
        QString value = queue.front();
        queue.pop_front();
        return value.isEmpty() ? std::nullopt : std::optional<QString>(value);
    }
};

// A photo as a user has it: a dark square on white, so that the automatic crop has a margin to take.
QString writePhoto(const QString& path, int w = 400, int h = 300)
{
    QImage picture(w, h, QImage::Format_RGB32);
    picture.fill(Qt::white);
    for (int y = h / 4; y < 3 * h / 4; ++y)
        for (int x = w / 4; x < 3 * w / 4; ++x)
            picture.setPixel(x, y, qRgb(40, 40, 40));
    EXPECT_TRUE(picture.save(path));
    return path;
}

QString writeJunk(const QString& path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("these bytes are no picture at all");
    return path;
}

// A preview that answers at once with the width it was asked for in its bounds.
PreviewData markedPreview(const BuildRequest& request)
{
    PreviewData data;
    data.bounds = {0, 0, 0, float(request.params.value("width", 0.0)), 2, 3};
    return data;
}

// An export that writes one small file of the base name.
ExportResult oneFileExport(const BuildRequest& request)
{
    const std::string file = request.base + ".stl";
    const std::string path = request.dir + "/" + file;
    QFile out(QString::fromStdString(path));
    if (!out.open(QIODevice::WriteOnly))
        throw std::runtime_error(path + ": cannot write");
    out.write("solid");
    ExportResult result;
    result.bytes = std::uint64_t(out.size());
    result.parts.push_back({path, file, "", 1, {-5, -5, 0, 5, 5, 10}});
    return result;
}

ExportResult failingExport(const BuildRequest&) { throw std::runtime_error("disk on fire"); }

QString en(const char* key) { return QString::fromStdString(Tr("en")(key)); }

Json withWidth(const EditorController& c, double width)
{
    LithoParams p = LithoParams::fromJson(c.session().design().params);
    p.width = width;
    return p.toJson();
}

// What a view would see: every signal of one controller, in order.
struct Seen {
    explicit Seen(EditorController& c)
        : names(&c, &EditorController::nameWanted), leaveAsked(&c, &EditorController::leaveDecisionWanted),
          granted(&c, &EditorController::leaveGranted), abandoned(&c, &EditorController::abandoned),
          messages(&c, &EditorController::message), exports(&c, &EditorController::exportEnded),
          ready(&c.preview(), &PreviewFeed::ready)
    {
    }
    QString lastMessage() const { return messages.isEmpty() ? QString() : messages.last().at(0).toString(); }
    QSignalSpy names, leaveAsked, granted, abandoned, messages, exports, ready;
};

class EditorControllerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        documents = test::freshDir();
        storeDir = test::freshDir() + QStringLiteral("/config");
        QDir().mkpath(storeDir);
        state = AppState::load(storeDir + QStringLiteral("/Vitrelle.ini"), "en");
        files = std::make_unique<Files>(documents);
        jobs = std::make_unique<JobRunner>(2);
        photos = files->dir(QStringLiteral("fotos"));
        outside = test::freshDir();
        dialogs.opens.clear();
        dialogs.saves.clear();
    }
    void TearDown() override
    {
        test::releaseHeldExport(); // a failed check must not leave a worker held
        jobs->waitUntilIdle();
        state->waitForSaves();
        QCoreApplication::processEvents();
    }

    // Lithophane "d1" named "Lit" with photo "p.png", stored and written.
    void storeLithophane(int w = 400, int h = 300)
    {
        writePhoto(photos + QStringLiteral("/p.png"), w, h);
        saveAndWait(Design("d1", DesignKind::litho, {.name = "Lit", .image = "p.png"}));
    }
    void saveAndWait(Design design)
    {
        QSignalSpy written(state.get(), &AppState::saveFinished);
        state->saveDesign(std::move(design));
        ASSERT_TRUE(written.wait(10000));
    }

    std::unique_ptr<EditorController> make(const Design& design, bool isNew, PreviewFeed::Job job = &markedPreview)
    {
        auto c = std::make_unique<EditorController>(EditorServices{*state, *files, dialogs, *jobs, {}}, design, isNew);
        if (job)
            c->setPreviewJob(std::move(job));
        c->setExportJob(&oneFileExport);
        return c;
    }
    // Opens a stored design and waits for its first preview.
    std::unique_ptr<EditorController> openStored(const std::string& id = "d1", PreviewFeed::Job job = &markedPreview)
    {
        auto c = make(*state->designById(id), false, std::move(job));
        QSignalSpy ready(&c->preview(), &PreviewFeed::ready);
        c->start();
        EXPECT_TRUE(ready.wait(20000)) << "no first preview";
        return c;
    }
    QStringList photoFiles() const { return QDir(photos).entryList(QDir::Files, QDir::Name); }
    // The store's folder becomes a file: nothing can be written there any more, until unblocked.
    void blockStore()
    {
        ASSERT_TRUE(QDir().rename(storeDir, storeDir + QStringLiteral(".away")));
        QFile blocker(storeDir);
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    }
    void unblockStore()
    {
        ASSERT_TRUE(QFile::remove(storeDir));
        ASSERT_TRUE(QDir().rename(storeDir + QStringLiteral(".away"), storeDir));
    }

    QString documents, storeDir, photos, outside;
    std::unique_ptr<AppState> state;
    std::unique_ptr<Files> files;
    std::unique_ptr<JobRunner> jobs;
    ScriptedChoosers dialogs;
};

// --- the preview

// A stream of changes asks for no preview while it lasts; its end gives
// exactly one, of the last change.
TEST_F(EditorControllerTest, AStreamOfChangesGivesOnePreviewOfTheLast)
{
    storeLithophane();
    auto asked = std::make_shared<std::atomic<int>>(0);
    auto c = openStored("d1", [asked](const BuildRequest& r) {
        ++*asked;
        return markedPreview(r);
    });
    Seen seen(*c);
    const int before = asked->load();
    const quint64 generation = c->preview().generation();
    for (int i = 0; i < 10; ++i) {
        c->setParams(withWidth(*c, 100 + i));
        EXPECT_TRUE(c->preview().scheduled());
        EXPECT_EQ(c->preview().generation(), generation);
    }
    ASSERT_TRUE(seen.ready.wait(5000));
    EXPECT_EQ(c->preview().generation(), generation + 1);
    EXPECT_EQ(double(c->preview().preview()->bounds[3]), 109.0);
    EXPECT_FALSE(c->preview().scheduled()) << "nothing left to ask for";
    jobs->waitUntilIdle();
    QCoreApplication::processEvents();
    EXPECT_EQ(asked->load(), before + 1);
    EXPECT_EQ(seen.ready.count(), 1);
}

// Two requests whose builds end in reverse order: the second one's preview
// stays; the first one's late answer is dropped, busy or not.
TEST_F(EditorControllerTest, ALaterRequestWinsOverAnEarlierSlowerBuild)
{
    storeLithophane();
    auto gate = std::make_shared<std::binary_semaphore>(0);
    auto held = std::make_shared<std::atomic<int>>(0);
    auto c = openStored("d1", [gate, held](const BuildRequest& r) {
        if (r.params.value("width", 0.0) == 100.0) {
            ++*held;
            gate->acquire(); // the first change's build waits for the second's to be shown
        }
        return markedPreview(r);
    });
    Seen seen(*c);
    c->setParams(withWidth(*c, 100));
    c->requestPreview(true);
    ASSERT_TRUE(test::waitUntil([&] { return held->load() == 1; }));
    EXPECT_TRUE(c->preview().busy());
    c->setParams(withWidth(*c, 200));
    c->requestPreview(true);
    ASSERT_TRUE(seen.ready.wait(5000));
    EXPECT_EQ(double(c->preview().preview()->bounds[3]), 200.0);
    EXPECT_FALSE(c->preview().busy());
    gate->release();
    jobs->waitUntilIdle();
    QCoreApplication::processEvents();
    EXPECT_EQ(double(c->preview().preview()->bounds[3]), 200.0);
    EXPECT_EQ(seen.ready.count(), 1);
    EXPECT_FALSE(c->preview().busy());
}

// The controller goes while a preview and a photo copy are on their way:
// neither answer reaches it (under AddressSanitizer a late one would be a use
// after free).
TEST_F(EditorControllerTest, AnswersForAControllerThatIsGoneAreDropped)
{
    storeLithophane();
    dialogs.opens.push_back(writePhoto(outside + QStringLiteral("/late.png"), 1600, 1200));
    auto gate = std::make_shared<std::binary_semaphore>(0);
    auto held = std::make_shared<std::atomic<int>>(0);
    auto c = openStored("d1", [gate, held](const BuildRequest& r) {
        if (r.params.value("width", 0.0) == 100.0) {
            ++*held;
            gate->acquire();
        }
        return markedPreview(r);
    });
    c->setParams(withWidth(*c, 100));
    c->requestPreview(true);
    ASSERT_TRUE(test::waitUntil([&] { return held->load() == 1; }));
    c->choosePhoto(PhotoSlot::front); // copied on a worker
    c.reset();
    gate->release();
    jobs->waitUntilIdle();
    QCoreApplication::processEvents();
    SUCCEED();
}

// --- photos

// A photo dropped or given at the start of a new design is copied into the
// library, decoded, cropped automatically (the message says so) and previewed.
TEST_F(EditorControllerTest, AFirstPhotoIsCopiedDecodedCroppedAndPreviewed)
{
    auto c = make(Design("n1", DesignKind::litho), true);
    Seen seen(*c);
    c->start(writePhoto(outside + QStringLiteral("/cat.jpg")));
    ASSERT_TRUE(seen.ready.wait(20000));
    EXPECT_EQ(dialogs.openCalls, 0) << "nothing was asked";
    EXPECT_TRUE(c->session().pixels(PhotoSlot::front));
    EXPECT_NE(c->session().design().crop, kFullFrame) << "the white margins were cut away";
    EXPECT_EQ(seen.lastMessage(), en("crop_auto_done"));
    EXPECT_EQ(photoFiles().size(), 1);
    EXPECT_TRUE(c->canExport());
    EXPECT_TRUE(c->session().dirty());
    EXPECT_EQ(seen.abandoned.count(), 0);
}

// How a photo that cannot be had ends, by where it failed: a design without
// a first photo is abandoned untouched; a saved photo that gives no picture
// leaves no model and no export; a chosen file that gives none is refused and
// the slot keeps the photo it had, with its model.
TEST_F(EditorControllerTest, PhotoFailures)
{
    enum class Saved { none, good, junk, gone };
    const struct Case {
        const char* name;
        Saved saved;
        QString chosen; // "" cancels; "junk" a file that is no picture
        bool abandoned;
        QString message; // the start of the last message
        bool previewed;
    } cases[] = {
        {"first photo cancelled", Saved::none, QString(), true, QString(), false},
        {"first photo no picture", Saved::none, QStringLiteral("junk"), true, en("photo_failed") + QStringLiteral(" ("), false},
        {"saved photo no picture", Saved::junk, QString(), false,
         en("photo_failed") + QStringLiteral(" (%1: not a JPEG, PNG, WebP, BMP or GIF picture that can be read)"), false},
        {"saved photo gone", Saved::gone, QString(), false,
         en("photo_failed") + QStringLiteral(" (%1: ") + QString::fromLocal8Bit(std::strerror(ENOENT)) + QLatin1Char(')'), false},
        {"chosen file no picture", Saved::good, QStringLiteral("junk"), false, en("photo_failed") + QStringLiteral(" ("), true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        SetUp();
        const QString saved = photos + QStringLiteral("/p.png");
        if (k.saved != Saved::none) {
            writePhoto(saved);
            if (k.saved == Saved::junk)
                writeJunk(saved);
            if (k.saved == Saved::gone)
                QFile::remove(saved);
            saveAndWait(Design("d1", DesignKind::litho, {.name = "Lit", .image = "p.png"}));
        }
        const Json before = state->toJson();
        if (!k.chosen.isEmpty())
            dialogs.opens.push_back(writeJunk(outside + QStringLiteral("/broken.jpg")));
        auto c = k.saved == Saved::none ? make(Design("n1", DesignKind::litho), true) : make(*state->designById("d1"), false);
        Seen seen(*c);
        c->start();
        if (k.saved == Saved::good) {
            ASSERT_TRUE(seen.ready.wait(20000));
            c->choosePhoto(PhotoSlot::front);
        }
        ASSERT_TRUE(test::waitUntil([&] {
            return seen.abandoned.count() > 0 || (!k.message.isEmpty() && !seen.messages.isEmpty());
        }));
        jobs->waitUntilIdle();
        QCoreApplication::processEvents();
        EXPECT_EQ(seen.abandoned.count(), k.abandoned ? 1 : 0);
        EXPECT_TRUE(seen.lastMessage().startsWith(k.message.contains(QStringLiteral("%1")) ? k.message.arg(saved) : k.message))
            << seen.lastMessage().toStdString();
        EXPECT_EQ(bool(c->preview().preview()), k.previewed);
        EXPECT_EQ(c->canExport(), k.previewed);
        EXPECT_FALSE(c->preview().busy());
        EXPECT_TRUE(state->toJson() == before) << "the library is as it was";
        if (k.saved == Saved::good) {
            EXPECT_EQ(c->session().design().image, "p.png");
            EXPECT_FALSE(c->session().dirty());
        }
        EXPECT_EQ(photoFiles(), k.saved == Saved::good || k.saved == Saved::junk ? QStringList{QStringLiteral("p.png")}
                                                                                 : QStringList{})
            << "a refused file leaves no copy";
        c.reset();
        TearDown();
    }
}

// Choosing a new photo twice for a saved design and going with "discard":
// both new copies go, the saved photo stays; undo before that brings the
// earlier photo back, decoded again.
TEST_F(EditorControllerTest, NewPhotosGoWithDiscardAndUndoBringsTheSavedOneBack)
{
    storeLithophane(300, 100);
    dialogs.opens = {writePhoto(outside + QStringLiteral("/a.jpg"), 200, 200),
                     writePhoto(outside + QStringLiteral("/b.png"), 200, 200)};
    auto c = openStored();
    Seen seen(*c);
    for (int i = 0; i < 2; ++i) {
        seen.ready.clear();
        c->choosePhoto(PhotoSlot::front);
        ASSERT_TRUE(seen.ready.wait(20000));
        EXPECT_EQ(c->session().photo(PhotoSlot::front)->w(), 200);
        QTest::qWait(2); // a new millisecond, a new name
    }
    EXPECT_EQ(photoFiles().size(), 3);
    ASSERT_TRUE(c->undo());
    ASSERT_TRUE(seen.ready.wait(20000));
    ASSERT_TRUE(c->redo());
    ASSERT_TRUE(seen.ready.wait(20000));
    ASSERT_TRUE(c->undo());
    ASSERT_TRUE(c->undo());
    EXPECT_EQ(c->session().design().image, "p.png");
    ASSERT_TRUE(test::waitUntil([&] { return c->session().photo(PhotoSlot::front).has_value(); }));
    EXPECT_EQ(c->session().photo(PhotoSlot::front)->w(), 300);
    EXPECT_FALSE(c->session().dirty());
    ASSERT_TRUE(c->redo());
    EXPECT_TRUE(c->session().dirty());

    EXPECT_FALSE(c->requestLeave());
    ASSERT_EQ(seen.leaveAsked.count(), 1);
    c->answerLeave(LeaveAnswer::discard);
    EXPECT_EQ(seen.granted.count(), 1);
    EXPECT_EQ(photoFiles(), QStringList{QStringLiteral("p.png")});
    EXPECT_EQ(state->designById("d1")->image, "p.png");
}

// --- saving and leaving

TEST_F(EditorControllerTest, DefaultNamesCountTheKind)
{
    for (const auto& [id, kind] : {std::pair{"a", DesignKind::litho}, {"b", DesignKind::lamp}, {"c", DesignKind::litho}})
        state->saveDesign(Design(id, kind, {.name = id}));
    EXPECT_EQ(make(Design("n1", DesignKind::litho), true)->defaultName(), QStringLiteral("Lithophane 3"));
    EXPECT_EQ(make(Design("n2", DesignKind::lamp), true)->defaultName(), QStringLiteral("Lamp 2"));
}

// Going back, by what the design holds and how the questions are answered.
TEST_F(EditorControllerTest, LeavingAsksWhatWouldBeLost)
{
    enum class Store { ok, blocked, none };
    const struct Case {
        const char* name;
        bool isNew;
        bool edited;
        Store store;
        std::optional<LeaveAnswer> answer;    // the leave question's answer, when asked
        std::optional<QString> nameAnswer;    // the name question's answer, when asked
        bool nameAsked;
        bool granted;
        std::optional<double> storedWidth; // what the library holds for the design afterwards
        QString message;
    } cases[] = {
        {"clean goes at once", false, false, Store::ok, std::nullopt, std::nullopt, false, true, 100, QString()},
        {"closed the question: stays", false, true, Store::ok, LeaveAnswer::stay, std::nullopt, false, false, 100, QString()},
        {"discard goes, library unchanged", false, true, Store::ok, LeaveAnswer::discard, std::nullopt, false, true, 100,
         QString()},
        {"save of a named design asks no name, goes once written", false, true, Store::ok, LeaveAnswer::save,
         std::nullopt, false, true, 150, en("saved")},
        {"save of a new design asks its name", true, true, Store::ok, LeaveAnswer::save, QStringLiteral("  Cat  "), true,
         true, 150, en("saved")},
        {"name question cancelled: stays unsaved", true, true, Store::ok, LeaveAnswer::save, QString(), true, false,
         std::nullopt, QString()},
        {"write failed: stays unsaved", false, true, Store::blocked, LeaveAnswer::save, std::nullopt, false, false, 150,
         en("save_failed")},
        {"no store this run: goes, change kept in memory", false, true, Store::none, LeaveAnswer::save, std::nullopt,
         false, true, 150, en("save_failed")},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        SetUp();
        if (k.store == Store::none) {
            // A folder where the settings file belongs: the store cannot be opened.
            QDir().mkpath(storeDir + QStringLiteral("/none.ini"));
            state = AppState::load(storeDir + QStringLiteral("/none.ini"), "en");
            ASSERT_TRUE(state->storageFailed());
        }
        writePhoto(photos + QStringLiteral("/p.png"));
        Design design("d1", DesignKind::litho, {.image = "p.png"});
        LithoParams p = LithoParams::fromJson(design.params);
        p.width = 100;
        design.params = p.toJson();
        if (!k.isNew) {
            design.name = "Lit";
            if (k.store == Store::none)
                state->saveDesign(design.clone());
            else
                saveAndWait(design.clone());
        }
        auto c = make(design, k.isNew);
        Seen seen(*c);
        c->start();
        ASSERT_TRUE(seen.ready.wait(20000));
        if (k.edited)
            c->setParams(withWidth(*c, 150));
        if (k.store == Store::blocked)
            blockStore();
        seen.messages.clear();

        const bool atOnce = c->requestLeave();
        EXPECT_EQ(seen.leaveAsked.count(), k.answer ? 1 : 0);
        if (k.answer) {
            EXPECT_EQ(c->state(), State::awaitingLeaveDecision);
            c->answerLeave(*k.answer);
        }
        EXPECT_EQ(seen.names.count(), k.nameAsked ? 1 : 0);
        if (k.nameAsked) {
            EXPECT_EQ(seen.names.first().at(0).toString(), QStringLiteral("Lithophane 1"));
            EXPECT_EQ(c->state(), State::awaitingName);
            c->answerName(k.nameAnswer->isEmpty() ? std::nullopt : k.nameAnswer);
        }
        if (c->state() == State::awaitingWrite) {
            ASSERT_TRUE(test::waitUntil([&] { return c->state() != State::awaitingWrite; }));
        }
        EXPECT_EQ(c->state(), State::idle);
        EXPECT_EQ(atOnce || seen.granted.count() == 1, k.granted);
        EXPECT_FALSE(atOnce && seen.granted.count() > 0) << "granted once";
        const Design* stored = state->designById("d1");
        EXPECT_EQ(stored ? std::optional<double>(LithoParams::fromJson(stored->params).width) : std::nullopt, k.storedWidth);
        if (k.nameAsked && k.storedWidth) {
            EXPECT_EQ(stored->name, "Cat");
        }
        EXPECT_EQ(seen.lastMessage(), k.message);
        if (!k.granted) {
            EXPECT_TRUE(c->session().dirty());
        }

        if (k.store == Store::blocked) {
            // Back asks again; once the device can be written, save goes.
            unblockStore();
            EXPECT_FALSE(c->requestLeave());
            EXPECT_EQ(seen.leaveAsked.count(), 2);
            c->answerLeave(LeaveAnswer::save);
            ASSERT_TRUE(test::waitUntil([&] { return seen.granted.count() == 1; }));
            state->waitForSaves();
            const auto reloaded = AppState::load(storeDir + QStringLiteral("/Vitrelle.ini"), "en");
            EXPECT_EQ(LithoParams::fromJson(reloaded->designById("d1")->params).width, 150.0);
        }
        c.reset();
        TearDown();
    }
}

// Going while a save is being written: whether anything would be lost is
// known once the write has ended. Written: it goes; failed: it asks.
TEST_F(EditorControllerTest, GoingWaitsForAWriteUnderWay)
{
    for (const bool fails : {false, true}) {
        SCOPED_TRACE(fails ? "write fails" : "write succeeds");
        SetUp();
        storeLithophane();
        auto c = openStored();
        Seen seen(*c);
        c->setParams(withWidth(*c, 150));
        if (fails)
            blockStore();
        c->save(false);
        EXPECT_TRUE(c->session().writing());
        EXPECT_FALSE(c->requestLeave());
        EXPECT_EQ(c->state(), State::awaitingWrite);
        EXPECT_FALSE(c->requestLeave()) << "asked again while waiting: still waits";
        ASSERT_TRUE(test::waitUntil([&] { return c->state() != State::awaitingWrite; }));
        EXPECT_EQ(seen.granted.count(), fails ? 0 : 1);
        EXPECT_EQ(seen.leaveAsked.count(), fails ? 1 : 0);
        EXPECT_EQ(c->state(), fails ? State::awaitingLeaveDecision : State::idle);
        EXPECT_EQ(seen.messages.first().at(0).toString(), en(fails ? "save_failed" : "saved"));
        if (fails) {
            c->answerLeave(LeaveAnswer::stay);
            unblockStore();
        }
        c.reset();
        TearDown();
    }
}

// --- export

// An unchanged saved design exports without saving; a changed named one
// saves first without asking; a new one asks its name, and cancelling that
// stops the export. Going during an export is refused with a message until
// it ends; a cancelled hand-over says nothing and leaves the file in the
// export folder; a failed build says why.
TEST_F(EditorControllerTest, ExportSavesWhenNeededAndHoldsTheEditor)
{
    const struct Case {
        const char* name;
        bool isNew;
        bool edited;
        std::optional<QString> nameAnswer; // "" cancels
        ExportJob job;
        bool handedOver;
        bool saved;   // the export saved the design first
        bool exported;
        ExportEnd end;
        QString failure; // the message saying why, when it failed
    } cases[] = {
        {"unchanged: not saved again", false, false, std::nullopt, &oneFileExport, true, false, true, ExportEnd::done, QString()},
        {"changed: saved first, no name asked", false, true, std::nullopt, &oneFileExport, true, true, true, ExportEnd::done,
         QString()},
        {"new: named first", true, true, QStringLiteral("Cat"), &oneFileExport, true, true, true, ExportEnd::done, QString()},
        {"new, name cancelled: nothing", true, true, QString(), &oneFileExport, true, false, false, ExportEnd::done, QString()},
        {"hand-over cancelled: silent", false, false, std::nullopt, &oneFileExport, false, false, true, ExportEnd::cancelled,
         QString()},
        {"build failed: says why", false, false, std::nullopt, &failingExport, true, false, true, ExportEnd::buildFailed,
         en("export_failed") + QStringLiteral(" (disk on fire)")},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        SetUp();
        writePhoto(photos + QStringLiteral("/p.png"));
        const Design design("d1", DesignKind::litho, {.name = k.isNew ? "" : "Lit", .image = "p.png"});
        if (!k.isNew)
            saveAndWait(design.clone());
        const auto updated = k.isNew ? DesignTime{} : state->designById("d1")->updated;
        auto c = make(design, k.isNew);
        c->setExportJob(k.job);
        Seen seen(*c);
        c->start();
        ASSERT_TRUE(seen.ready.wait(20000));
        if (k.edited)
            c->setParams(withWidth(*c, 150));
        if (k.handedOver)
            dialogs.saves.push_back(outside + QStringLiteral("/lit"));
        seen.messages.clear();

        c->exportDesign();
        EXPECT_EQ(seen.names.count(), k.nameAnswer ? 1 : 0);
        if (k.nameAnswer)
            c->answerName(k.nameAnswer->isEmpty() ? std::nullopt : k.nameAnswer);
        if (!k.exported) {
            EXPECT_EQ(c->state(), State::idle);
            EXPECT_FALSE(state->designById("d1"));
            c.reset();
            TearDown();
            continue;
        }
        EXPECT_EQ(c->state(), State::exporting);
        EXPECT_FALSE(c->canExport());
        EXPECT_FALSE(c->requestLeave());
        EXPECT_EQ(seen.lastMessage(), en("export_wait"));
        EXPECT_EQ(seen.leaveAsked.count(), 0);
        ASSERT_TRUE(seen.exports.wait(30000));
        const auto outcome = seen.exports.first().at(0).value<ExportOutcome>();
        EXPECT_EQ(outcome.end, k.end);
        EXPECT_EQ(c->state(), State::idle);
        EXPECT_EQ(state->designById("d1")->updated != updated, k.saved);
        if (k.end == ExportEnd::done) {
            EXPECT_TRUE(QFileInfo::exists(outside + QStringLiteral("/lit.stl")));
            EXPECT_TRUE(outcome.report);
        }
        if (k.end == ExportEnd::cancelled) {
            EXPECT_FALSE(QDir(files->dataFolder() + QStringLiteral("/exportados"))
                             .entryList({QStringLiteral("*.stl")}, QDir::Files)
                             .isEmpty());
        }
        state->waitForSaves();
        QCoreApplication::processEvents();
        QStringList messages;
        for (const auto& m : seen.messages)
            messages << m.at(0).toString();
        messages.removeAll(en("export_wait"));
        QStringList expected;
        if (k.saved)
            expected << en("saved");
        if (!k.failure.isEmpty())
            expected << k.failure;
        messages.sort();
        expected.sort();
        EXPECT_EQ(messages, expected);
        // The editor is free to go now.
        EXPECT_TRUE(c->requestLeave());
        c.reset();
        TearDown();
    }
}

// The names a folder holds, hidden ones (temporary files) too.
QStringList everything(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// The real export, held while it writes its file: the share built so far
// reaches the view meanwhile. Let go, the progress rises to 1 and the file
// is handed over; cancelled, the export ends silently, the export folder
// holds neither the file nor its temporary, and the editor may export again.
TEST_F(EditorControllerTest, ExportShowsItsProgressAndCancelLeavesNothing)
{
    const struct Case {
        const char* name;
        bool cancel;
    } cases[] = {
        {"let go: rises to 1 and is handed over", false},
        {"cancelled while writing: nothing left", true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        SetUp();
        writePhoto(photos + QStringLiteral("/p.png"));
        // The narrowest plate still writes its file in several pieces.
        LithoParams small;
        small.width = 40;
        saveAndWait(Design("d1", DesignKind::litho, {.name = "Lit", .params = small.toJson(), .image = "p.png"}));
        auto c = openStored();
        c->setExportJob(&test::heldExport);
        test::resetHeldExport();
        std::vector<double> progress;
        QObject::connect(c.get(), &EditorController::exportProgress, [&progress](double f) { progress.push_back(f); });
        Seen seen(*c);
        if (!k.cancel)
            dialogs.saves.push_back(outside + QStringLiteral("/lit"));
        seen.messages.clear();

        c->exportDesign();
        ASSERT_TRUE(test::waitUntil([] { return test::exportHeld(); }, 60000));
        ASSERT_TRUE(test::waitUntil([&progress] { return !progress.empty() && progress.back() > 0; }));
        EXPECT_LT(progress.back(), 1.0);
        EXPECT_EQ(c->state(), State::exporting);
        if (k.cancel)
            c->cancelExport();
        else
            test::releaseHeldExport();
        ASSERT_TRUE(seen.exports.wait(60000));

        const auto outcome = seen.exports.first().at(0).value<ExportOutcome>();
        EXPECT_EQ(outcome.end, k.cancel ? ExportEnd::cancelled : ExportEnd::done) << outcome.error;
        EXPECT_EQ(c->state(), State::idle);
        EXPECT_TRUE(c->canExport());
        EXPECT_EQ(progress.front(), 0.0);
        EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
        if (k.cancel) {
            EXPECT_EQ(everything(files->exportDir()), QStringList{});
            EXPECT_EQ(seen.messages.count(), 0);
        } else {
            EXPECT_EQ(progress.back(), 1.0);
            EXPECT_TRUE(QFileInfo::exists(outside + QStringLiteral("/lit.stl")));
        }
        // Outside a build there is nothing to cancel.
        c->cancelExport();
        EXPECT_EQ(c->state(), State::idle);
        c.reset();
        TearDown();
    }
}

} // namespace
} // namespace vt
