#include <gtest/gtest.h>


#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>

#include <csignal>

#include <memory>
#include <string>
#include <vector>

#include <sys/resource.h>

#include "app/app_state.h"
#include "app/editor/edit_history.h"
#include "app/editor/edit_session.h"
#include "app/files.h"
#include "core/kinds/litho.h"
#include "test_env.h"

namespace vt {
namespace {

EditHistory::Snapshot step(double size)
{
    return {Json{{"size", size}}, "a.jpg", "", kFullFrame, kFullFrame};
}

// One drag of a slider is one step; the next drag of the same slider, a move
// of another one and a change of its own each start a new step.
TEST(EditHistory, AGestureMakesOneStepUntilItEnds)
{
    EditHistory history;
    EXPECT_FALSE(history.canUndo());
    for (double v : {1.0, 2.0, 3.0}) {
        history.beginGesture("size");
        history.record(step(v));
    }
    history.endGesture();
    history.beginGesture("size");
    history.record(step(4));
    history.beginGesture("depth");
    history.record(step(5));
    history.record(step(6));
    history.record(step(7));

    std::vector<double> back;
    for (EditHistory::Snapshot current = step(8);;) {
        const std::optional<EditHistory::Snapshot> s = history.undo(current);
        if (!s)
            break;
        back.push_back(s->params["size"].get<double>());
        current = *s;
    }
    EXPECT_EQ(back, (std::vector<double>{7, 6, 5, 4, 1})) << "the first drag's moves went back together";
    EXPECT_TRUE(history.canRedo());
    ASSERT_TRUE(history.redo(step(1)));
    EXPECT_EQ(history.redo(step(4))->params["size"], 5);
}

// A move after a step back starts a new step and drops what was undone; the
// gesture does not reach over the step back.
TEST(EditHistory, AStepBackClosesTheGestureAndANewChangeDropsTheRedo)
{
    EditHistory history;
    history.beginGesture("size");
    history.record(step(1));
    history.beginGesture("size");
    history.record(step(2)); // the same drag
    ASSERT_EQ(history.undo(step(3))->params["size"], 1);
    history.beginGesture("size");
    history.record(step(1));
    EXPECT_FALSE(history.canRedo());
    history.beginGesture("size");
    history.record(step(9)); // same drag again: no new step
    EXPECT_EQ(history.undo(step(10))->params["size"], 1);
    EXPECT_FALSE(history.canUndo());
    EXPECT_FALSE(history.undo(step(1)));
}

// A photo as the editor gets it: a PNG file's bytes decoded for editing. A
// white frame of `border` pixels around a dark subject, so that a lithophane's
// automatic crop has a border to take away.
Pixels decodedPhoto(int w, int h, int border)
{
    QImage picture(w, h, QImage::Format_RGB32);
    picture.fill(Qt::white);
    QPainter(&picture).fillRect(border, border, w - 2 * border, h - 2 * border, QColor(60, 40, 30));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    std::optional<Pixels> pixels = decodePixels(bytes, kEditSide);
    EXPECT_TRUE(pixels);
    return pixels ? *pixels : Pixels();
}

// While it lives, no file this process writes may grow past `bytes`: a
// longer write fails with "File too large", as on a full quota, on every
// thread and for root too.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        ::getrlimit(RLIMIT_FSIZE, &saved_);
        previous_ = std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limited{bytes, saved_.rlim_max};
        ::setrlimit(RLIMIT_FSIZE, &limited);
    }
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, previous_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit saved_{};
    void (*previous_)(int) = nullptr;
};

// A real state on a settings file of its own, holding one saved lithophane.
class EditSessionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        store = test::freshDir() + QStringLiteral("/Vitrelle.ini");
        state = AppState::load(store, "en");
        QObject::connect(state.get(), &AppState::saveFinished, [this](bool) { ++writes; });
        state->saveDesign(Design("d1", DesignKind::litho, {.name = "Window", .image = "p.png"}));
        ASSERT_TRUE(test::waitUntil([this] { return writes == 1; }));
    }

    std::unique_ptr<EditSession> open(const std::string& id = "d1")
    {
        return std::make_unique<EditSession>(*state, *state->designById(id), false);
    }

    static Json withTMin(const Json& params, double tMin)
    {
        LithoParams p = LithoParams::fromJson(params);
        p.tMin = tMin;
        return p.toJson();
    }

    QString store;
    std::unique_ptr<AppState> state;
    int writes = 0;
};

TEST_F(EditSessionTest, ANewDesignStartsUnsavedUntilSaved)
{
    EditSession session(*state, Design("n1", DesignKind::lamp), true);
    EXPECT_TRUE(session.isNew());
    EXPECT_FALSE(session.stored());
    EXPECT_TRUE(session.dirty());
    std::vector<std::pair<bool, bool>> ended;
    QObject::connect(&session, &EditSession::saveEnded, [&](bool ok, bool kept) { ended.emplace_back(ok, kept); });
    session.save("Lamp 1");
    EXPECT_TRUE(session.writing());
    EXPECT_FALSE(session.dirty()) << "the library holds it at once";
    EXPECT_EQ(state->designById("n1")->name, "Lamp 1");
    EXPECT_NE(&state->designById("n1")->params, &session.design().params) << "the library has a copy";
    ASSERT_TRUE(test::waitUntil([&] { return !ended.empty(); }));
    EXPECT_EQ(ended, (std::vector<std::pair<bool, bool>>{{true, true}}));
    EXPECT_FALSE(session.writing());
    EXPECT_FALSE(session.dirty());
}

// An edit makes the design unsaved, even where it lands on the stored values;
// a step back or forth compares with the library again.
TEST_F(EditSessionTest, UnsavedIsReadAgainstTheStoredDesign)
{
    const Design stored = *state->designById("d1");
    const auto session = open();
    const Json saved = session->design().params;
    EXPECT_FALSE(session->dirty());
    int designChanges = 0, historyChanges = 0;
    QObject::connect(session.get(), &EditSession::designChanged, [&] { ++designChanges; });
    QObject::connect(session.get(), &EditSession::historyChanged, [&] { ++historyChanges; });

    session->setParams(withTMin(saved, 1.2));
    EXPECT_TRUE(session->dirty());
    EXPECT_EQ(designChanges, 1);
    EXPECT_EQ(historyChanges, 1);
    ASSERT_EQ(session->undo(), std::vector<PhotoSlot>{});
    EXPECT_EQ(session->design().params, saved);
    EXPECT_FALSE(session->dirty()) << "back to what is stored";
    ASSERT_TRUE(session->redo());
    EXPECT_TRUE(session->dirty());

    session->setParams(saved);
    EXPECT_TRUE(session->dirty()) << "an edit counts until the next step back or forth";
    ASSERT_TRUE(session->undo());
    ASSERT_TRUE(session->redo());
    EXPECT_FALSE(session->dirty()) << "the step it redid holds the stored values";
    EXPECT_EQ(*state->designById("d1"), stored) << "the library was not touched";
    EXPECT_EQ(writes, 1);
}

// A save whose write fails leaves the design unsaved, whatever it matches,
// until a later write of the session gets through.
TEST_F(EditSessionTest, AFailedSaveLeavesTheDesignUnsaved)
{
    const auto session = open();
    std::vector<std::pair<bool, bool>> ended;
    QObject::connect(session.get(), &EditSession::saveEnded, [&](bool ok, bool kept) { ended.emplace_back(ok, kept); });
    session->setParams(withTMin(session->design().params, 1.2));
    ASSERT_TRUE(QFile::remove(store));
    ASSERT_TRUE(QDir().mkpath(store)); // a folder in the file's place: writes fail
    session->save();
    EXPECT_FALSE(session->dirty()) << "until the write has ended";
    ASSERT_TRUE(test::waitUntil([&] { return !ended.empty(); }));
    EXPECT_EQ(ended.back(), std::make_pair(false, false));
    EXPECT_TRUE(session->dirty());
    session->setParams(withTMin(session->design().params, 1.4));
    ASSERT_TRUE(session->undo());
    EXPECT_TRUE(session->dirty()) << "back to what the library holds, but not on the device";

    // A write the session did not ask for does not count.
    ASSERT_TRUE(QDir(store).removeRecursively());
    state->setLanguage("de");
    ASSERT_TRUE(test::waitUntil([&] { return writes == 3; }));
    EXPECT_EQ(ended.size(), 1u);
    EXPECT_TRUE(session->dirty());
    session->save();
    ASSERT_TRUE(test::waitUntil([&] { return ended.size() == 2; }));
    EXPECT_EQ(ended.back(), std::make_pair(true, true));
    EXPECT_FALSE(session->dirty());
}

// Each slot's cropped pixels follow its decoded photo and its crop, whichever
// changes, and a decoding that comes after the slot took another photo is
// dropped.
TEST_F(EditSessionTest, SlotPixelsFollowThePhotoAndTheCrop)
{
    const auto session = open();
    std::vector<PhotoSlot> changed;
    QObject::connect(session.get(), &EditSession::photoChanged, [&](PhotoSlot slot) { changed.push_back(slot); });
    const Pixels photo = decodedPhoto(200, 100, 20);
    ASSERT_EQ(photo.w(), 200);

    EXPECT_FALSE(session->setDecoded(PhotoSlot::front, "other.png", photo));
    EXPECT_FALSE(session->pixels(PhotoSlot::front));
    ASSERT_TRUE(session->setDecoded(PhotoSlot::front, "p.png", photo));
    ASSERT_TRUE(session->pixels(PhotoSlot::front));
    EXPECT_EQ(session->pixels(PhotoSlot::front)->w(), 200) << "the stored crop is the whole frame";
    EXPECT_FALSE(session->pixels(PhotoSlot::side));
    EXPECT_EQ(changed, std::vector<PhotoSlot>{PhotoSlot::front});

    session->setCrop(PhotoSlot::front, {0.0, 0.0, 0.5, 1.0});
    EXPECT_EQ(session->pixels(PhotoSlot::front)->w(), 100);
    EXPECT_EQ(session->pixels(PhotoSlot::front)->h(), 100);
    EXPECT_TRUE(session->dirty());

    // A new photo: whole until decoded, then cropped as proposed, in the step
    // that chose it.
    session->setPhoto(PhotoSlot::front, "q.png");
    EXPECT_FALSE(session->photo(PhotoSlot::front)) << "the picture decoded so far is another file's";
    EXPECT_FALSE(session->pixels(PhotoSlot::front));
    EXPECT_EQ(session->crop(PhotoSlot::front), kFullFrame);
    ASSERT_TRUE(session->setDecoded(PhotoSlot::front, "q.png", photo));
    const CropRect proposed = session->cropAutomatically(PhotoSlot::front);
    EXPECT_NE(proposed, kFullFrame) << "the white frame is taken away";
    EXPECT_EQ(session->crop(PhotoSlot::front), proposed);
    EXPECT_LT(session->pixels(PhotoSlot::front)->w(), 200);
    EXPECT_EQ(session->pixels(PhotoSlot::front)->w(), photo.crop(proposed).w());
    EXPECT_EQ(session->pixels(PhotoSlot::front)->lumAt(0, 0), photo.crop(proposed).lumAt(0, 0));

    // Back over the photo choice: the slot's photo is to be decoded again.
    const std::optional<std::vector<PhotoSlot>> reload = session->undo();
    ASSERT_TRUE(reload);
    EXPECT_EQ(*reload, std::vector<PhotoSlot>{PhotoSlot::front});
    EXPECT_EQ(session->photoName(PhotoSlot::front), "p.png");
    EXPECT_FALSE(session->photo(PhotoSlot::front));
    ASSERT_TRUE(session->setDecoded(PhotoSlot::front, "p.png", photo));
    EXPECT_EQ(session->pixels(PhotoSlot::front)->w(), 100) << "cut by the restored crop";
    // Back over the crop: the same photo, cut again.
    ASSERT_EQ(session->undo(), std::vector<PhotoSlot>{});
    EXPECT_EQ(session->pixels(PhotoSlot::front)->w(), 200);
    EXPECT_FALSE(session->dirty());

    // The side slot is a slot of its own.
    session->setPhoto(PhotoSlot::side, "s.png");
    ASSERT_TRUE(session->setDecoded(PhotoSlot::side, "s.png", decodedPhoto(80, 120, 0)));
    session->setCrop(PhotoSlot::side, {0.0, 0.5, 1.0, 1.0});
    EXPECT_EQ(session->design().image2, "s.png");
    EXPECT_EQ(session->pixels(PhotoSlot::side)->h(), 60);
    EXPECT_EQ(session->pixels(PhotoSlot::front)->w(), 200);
}

// One slider drag is one step of the session; the next drag is another.
TEST_F(EditSessionTest, AGestureIsOneStep)
{
    const auto session = open();
    const Json saved = session->design().params;
    for (double v : {1.0, 1.2, 1.4}) {
        session->beginGesture("tMin");
        session->setParams(withTMin(saved, v));
    }
    session->endGesture();
    session->beginGesture("tMin");
    session->setParams(withTMin(saved, 2.0));
    ASSERT_TRUE(session->undo());
    EXPECT_EQ(LithoParams::fromJson(session->design().params).tMin, 1.4);
    ASSERT_TRUE(session->undo());
    EXPECT_EQ(session->design().params, saved);
    EXPECT_FALSE(session->canUndo());
}

// Photos copied in during the session go when it ends, unless the library or
// (when kept) the working copy uses them.
TEST_F(EditSessionTest, PhotosNotKeptAreTheSessionsOwnUnused)
{
    auto session = open();
    session->setPhoto(PhotoSlot::front, "a.png");
    session->setPhoto(PhotoSlot::front, "b.png");
    EXPECT_EQ(session->photosNotKept(false), std::vector<std::string>{"a.png"});
    EXPECT_EQ(session->photosNotKept(false), std::vector<std::string>{}) << "forgotten once handed out";

    session = open();
    session->setPhoto(PhotoSlot::front, "c.png");
    session->setPhoto(PhotoSlot::side, "d.png");
    EXPECT_EQ(session->photosNotKept(true), (std::vector<std::string>{"c.png", "d.png"})) << "p.png is stored";
}

// A save made before the answer of an earlier write has come is answered by
// the write that carries it, never by the earlier one. Here the earlier write
// holds a design too large for the disk and fails (the settings library
// commits the cut-off file all the same: only reading it back tells); the
// later one succeeds.
TEST_F(EditSessionTest, EachSaveIsAnsweredByTheWriteThatCarriedIt)
{
    Json bigParams = Json::object();
    for (int i = 0; i < 20000; ++i)
        bigParams["k" + std::to_string(i)] = i;
    EditSession big(*state, Design("big", DesignKind::lamp, {.name = "Big", .params = bigParams}), true);
    EditSession small(*state, Design("n1", DesignKind::lamp), true);
    std::vector<std::pair<bool, bool>> bigEnded;
    std::vector<std::pair<bool, bool>> smallEnded;
    QObject::connect(&big, &EditSession::saveEnded, [&](bool ok, bool kept) { bigEnded.emplace_back(ok, kept); });
    QObject::connect(&small, &EditSession::saveEnded, [&](bool ok, bool kept) { smallEnded.emplace_back(ok, kept); });
    {
        const FileSizeLimit limit(64 * 1024);
        big.save();
        // Written (and failed) with its answer still on its way: the event
        // loop has not run since.
        state->waitForSaves();
        state->deleteDesign("big");
        small.save();
        state->waitForSaves();
    }
    ASSERT_TRUE(test::waitUntil([&] { return !bigEnded.empty() && !smallEnded.empty(); }));
    EXPECT_EQ(bigEnded, (std::vector<std::pair<bool, bool>>{{false, false}}));
    EXPECT_EQ(smallEnded, (std::vector<std::pair<bool, bool>>{{true, true}}));
    EXPECT_FALSE(small.dirty());
    EXPECT_FALSE(state->lastSaveFailed());
    EXPECT_TRUE(AppState::load(store, "en")->designById("n1"));
}

} // namespace
} // namespace vt
