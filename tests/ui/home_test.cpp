// The splash, the home screen on a real library with real photo files, and
// the settings screen's language choice that survives a restart.
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QSettings>
#include <QSignalSpy>
#include <QPointer>
#include <QTest>

#include <sys/stat.h>

#include "ui/app_scope.h"
#include "ui/screens/editor/editor_screen.h"
#include "ui/screens/home/home_screen.h"
#include "ui/screens/settings_screen.h"
#include "ui/screens/splash_screen.h"
#include "ui/shell/dialogs.h"
#include "ui/shell/navigator.h"
#include "ui/shell/scaffold.h"
#include "ui/thumbnails.h"
#include "ui/widgets/button.h"
#include "ui/widgets/chip.h"
#include "ui/widgets/glow_title.h"
#include "ui_support.h"

using namespace vt;
using namespace vt::test;

namespace {

// Counts every HomeScreen under the navigator, not just the top one, so a second home added by
// both a tap and the splash timer would show as 2 even if it were later covered.
int homeScreens(const Navigator* nav) { return int(nav->findChildren<HomeScreen*>().size()); }

// Keeps the library's own order, so comparing against a vector checks both which designs remain
// and their order.
std::vector<std::string> ids(const AppState& state)
{
    std::vector<std::string> out;
    for (const Design& d : state.designs())
        out.push_back(d.id);
    return out;
}

// The dialog that askDelete opened, answered with `answer` (1 yes, 0 no);
// returns once the dialog is gone.
void answer(VtDialog* dialog, int choice)
{
    // A failed QVERIFY here returns only from this helper; the calling test keeps running and the
    // failure is still recorded.
    QVERIFY(dialog);
    // QPointer goes null only when the dialog object is destroyed, so the wait below requires real
    // deletion, not just hiding.
    QPointer<VtDialog> alive(dialog);
    // Answer buttons are found by object name, "choice0" for no and "choice1" for yes.
    QTest::mouseClick(dialog->findChild<VtButton*>(QStringLiteral("choice%1").arg(choice)), Qt::LeftButton);
    QTRY_VERIFY(alive.isNull());
}

} // namespace

// Each slot builds its own UiHome and UiApp, so no library, photo or settings file carries over
// from one test to the next.
class HomeTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Runs once before any slot, so every test below can rely on the toolkit being set up.
    void initTestCase() { setUpToolkit(); }

    void splashGoesHomeOnceOnATap()
    {
        UiHome home;
        // Passing false keeps the splash on screen, unlike the other tests, which start straight
        // on home.
        UiApp app(home, "en", /*skipSplash=*/false);
        auto* splash = app.top<SplashScreen>();
        QVERIFY(splash);
        // The timer is still pending before the tap, so the home screen seen next comes from the
        // tap and not from the timeout.
        QVERIFY(splash->timerPending());
        QTest::mouseClick(splash, Qt::LeftButton);
        QTest::mouseClick(splash, Qt::LeftButton); // a second tap on the leaving splash
        QVERIFY(app.top<HomeScreen>());
        QCOMPARE(app.nav()->depth(), 1); // replaced, not pushed
        // Waiting past the splash's own delay plus a margin gives a timer that was not cancelled
        // time to fire; depth 1 and a single HomeScreen then show that neither the timer nor the
        // second tap added another home.
        QTest::qWait(SplashScreen::kShowMilliseconds + 200);
        QCOMPARE(app.nav()->depth(), 1);
        QCOMPARE(homeScreens(app.nav()), 1);
    }

    void splashGivesWayByItselfOrToAKey()
    {
        UiHome home;
        {
            UiApp app(home, "en", false);
            // No input is given here, so only the splash's own timer can bring the home screen up.
            QTRY_VERIFY_WITH_TIMEOUT(app.top<HomeScreen>(), 5000);
            QCOMPARE(app.nav()->depth(), 1);
        }
        UiApp app(home, "en", false);
        // A key press leaves at once; the home screen is checked without waiting.
        QTest::keyClick(app.top<SplashScreen>(), Qt::Key_Space);
        QVERIFY(app.top<HomeScreen>());
    }

    void emptyLibraryShowsTheKindsAndTheInvitation()
    {
        UiHome home;
        UiApp app(home, "en");
        auto* screen = app.top<HomeScreen>();
        QVERIFY(screen->designCards().empty());
        QVERIFY(screen->emptyText()->isVisible());
        // Compared with the translation table rather than a literal, so the check follows the
        // "no_designs" entry for English.
        QCOMPARE(screen->emptyText()->text(), QString::fromStdString(Tr("en")("no_designs")));
        QVERIFY(!screen->storageFailedText()->isVisible());
        std::vector<QString> titles;
        for (const KindCard* card : screen->kindCards())
            titles.push_back(card->title());
        // This order also fixes indexes used later: card 1 is the lamp, and card 4, "Lamp parts",
        // starts a DesignKind::fixture design.
        QCOMPARE(titles, (std::vector<QString>{QStringLiteral("Lithophane"), QStringLiteral("Lamp"),
                                               QStringLiteral("Relief figure"), QStringLiteral("3D monument"),
                                               QStringLiteral("Lamp parts")}));
        QCOMPARE(screen->banner()->settingsButton()->toolTip(), QStringLiteral("Settings"));
        // Pins the banner's height for one width; a layout change that alters this ratio fails
        // here.
        QCOMPARE(screen->banner()->heightForWidth(1466), 922);
    }

    void designsListedInLibraryOrderUnnamedByKind()
    {
        UiHome home;
        // The library is written before UiApp is built, so the app reads these three designs when
        // it starts.
        home.store(Json{{"language", "en"},
                        {"designs", Json::array({designJson("n1", DesignKind::litho, "Garden"),
                                                 designJson("n2", DesignKind::lamp, ""),
                                                 designJson("n3", DesignKind::monument, "Tower")})}});
        UiApp app(home, "en");
        auto* screen = app.top<HomeScreen>();
        QCOMPARE(screen->designCards().size(), std::size_t(3));
        QVERIFY(!screen->emptyText()->isVisible());
        QCOMPARE(screen->designCards()[0]->title(), QStringLiteral("Garden"));
        // n2 has an empty name, so both its title and its kind name read "Lamp".
        QCOMPARE(screen->designCards()[1]->title(), QStringLiteral("Lamp"));
        QCOMPARE(screen->designCards()[1]->kindName(), QStringLiteral("Lamp"));
        QCOMPARE(screen->designCards()[2]->kindName(), QStringLiteral("3D monument"));
        QCOMPARE(screen->designCards()[0]->deleteButton()->toolTip(), QStringLiteral("Delete"));
        // An unnamed design's delete dialog has an empty body.
        VtDialog* dialog = screen->askDelete("n2");
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Delete this design?"));
        QVERIFY(dialog->bodyLabel()->text().isEmpty());
        // Rejecting closes the question without deleting, so n2 stays for the save check below.
        dialog->reject();
        // A save moves the design to the top at once.
        Design moved = app.state->designById("n3")->clone();
        // Saving n3, which sits last at index 2, moves it to index 0; the card list is checked
        // right after, with no wait or reload.
        app.state->saveDesign(moved);
        QCOMPARE(screen->designCards()[0]->designId(), std::string("n3"));
    }

    // Names from the stored file as the user must see them: nothing reordered
    // by direction controls, no raw control characters, a long name cut in the
    // editor's title but whole for screen readers, and an unnamed design
    // (whether its name is empty, blank or missing altogether) under its kind.
    void hostileNamesAreShownNeutralised()
    {
        UiHome home;
        const std::string longName(10000, 'W');
        // Three kinds of unnamed design: h5 has no "name" key at all, h6 has a null name, and h4
        // below has only blanks around a direction control.
        Json missing = designJson("h5", DesignKind::monument, "");
        missing.erase("name");
        Json null = designJson("h6", DesignKind::lamp, "");
        null["name"] = nullptr;
        // h1 carries a right-to-left override, h2 a bell, an escape and a tab, h3 ten thousand
        // characters, and h4 nothing but spaces and that override.
        home.store(Json{{"language", "en"},
                        {"designs", Json::array({designJson("h1", DesignKind::fixture, "holiday\u202Elts.exe"),
                                                 designJson("h2", DesignKind::lamp, "bell\a\x1B[2Jtab\tend"),
                                                 designJson("h3", DesignKind::lamp, longName),
                                                 designJson("h4", DesignKind::lamp, " \u202E "), missing, null})}});
        UiApp app(home, "en");
        auto* screen = app.top<HomeScreen>();
        QCOMPARE(screen->designCards().size(), std::size_t(6));
        // U+FFFD is the replacement character that stands where a control character was.
        const QString bad(QChar(0xFFFD));
        // Traced: h1 loses the override and keeps its letters; h2 becomes "bell" with one U+FFFD
        // each for the bell and the escape, then "[2Jtab", one for the tab, then "end"; h3 stays
        // whole on the card; h4, h5 and h6 fall back to their kind names.
        const std::vector<QString> expected{
            QStringLiteral("holidaylts.exe"),
            QStringLiteral("bell") + bad + bad + QStringLiteral("[2Jtab") + bad + QStringLiteral("end"),
            QString::fromStdString(longName),
            QStringLiteral("Lamp"),
            QStringLiteral("3D monument"),
            QStringLiteral("Lamp")};
        for (std::size_t i = 0; i < expected.size(); ++i) {
            QCOMPARE(screen->designCards()[i]->title(), expected[i]);
            // The accessible name must equal the visible title, so a screen reader hears the same
            // neutral text and, for h3, the whole name.
            QCOMPARE(accessible(screen->designCards()[i])->text(QAccessible::Name), expected[i]);
        }
        // The question shows the same neutral text; an unnamed design none.
        for (const auto& [id, body] : {std::pair{"h1", expected[0]}, {"h2", expected[1]}, {"h4", QString()},
                                       {"h5", QString()}}) {
            VtDialog* dialog = screen->askDelete(id);
            QCOMPARE(dialog->bodyLabel()->text(), body);
            dialog->reject();
        }
        // The editor's title: the same rule, cut with "…" when it cannot fit.
        const std::vector<std::pair<std::string, QString>> titles{
            {"h1", expected[0]}, {"h3", expected[2]}, {"h6", QStringLiteral("Lamp")}};
        for (const auto& [id, full] : titles) {
            screen->open(id);
            auto* editor = app.top<EditorScreen>();
            QVERIFY(editor);
            auto* title = editor->scaffold()->findChild<GlowTitle*>();
            // Elision depends on the title's real width, so the check waits until layout has given
            // it more than 200 pixels.
            QTRY_VERIFY(title->width() > 200);
            QCOMPARE(title->text(), full);
            QCOMPARE(accessible(title)->text(QAccessible::Name), full);
            if (id == "h3") {
                // Of the three titles opened here, only the 10000-character h3 is elided; h1 and
                // the fallback "Lamp" fit.
                QVERIFY(title->isElided());
                QVERIFY(title->shownText().endsWith(QChar(0x2026)));
                // While the shown text is cut, the full name is still available in the tooltip.
                QCOMPARE(title->toolTip(), full);
                const QFontMetricsF metrics(VtTheme::font(TextStyle::glowTitle, 21));
                // The cut text, measured in the glow title font at size 21 and scaled by
                // kMinScale, must fit in the title's width, so the ellipsis is placed for the
                // smallest scale the title may use.
                QVERIFY(metrics.horizontalAdvance(title->shownText()) * GlowTitle::kMinScale <= title->width());
            } else {
                QVERIFY(!title->isElided());
            }
            // Leaving must bring back the same home screen object, not a rebuilt one, for the next
            // loop turn.
            editor->leave();
            QCOMPARE(app.top<HomeScreen>(), screen);
        }
    }

    void deleteRemovesTheCardAndBothPhotos()
    {
        UiHome home;
        // writePhoto returns the full path of the file it writes, which QFile::exists then checks.
        const QString front = home.writePhoto(QStringLiteral("foto_m1_front.jpg"));
        const QString side = home.writePhoto(QStringLiteral("foto_m1_side.jpg"));
        // This photo belongs to k1, so it shows that deleting m1 removes only the files that m1
        // names.
        const QString other = home.writePhoto(QStringLiteral("foto_keep.jpg"));
        home.store(Json{{"language", "en"},
                        {"designs", Json::array({designJson("m1", DesignKind::monument, "Tower", "foto_m1_front.jpg",
                                                            "foto_m1_side.jpg"),
                                                 designJson("l1", DesignKind::lamp, "Lamp"),
                                                 designJson("k1", DesignKind::litho, "Keep", "foto_keep.jpg")})}});
        UiApp app(home, "en");
        auto* screen = app.top<HomeScreen>();

        // "No" changes nothing.
        answer(screen->askDelete("m1"), 0);
        QCOMPARE(ids(*app.state), (std::vector<std::string>{"m1", "l1", "k1"}));
        QVERIFY(QFile::exists(front) && QFile::exists(side));

        // The bin button asks; "yes" removes the card, the design and both photos.
        QTest::mouseClick(screen->designCards()[0]->deleteButton(), Qt::LeftButton);
        auto* dialog = app.window->findChild<VtDialog*>();
        QTRY_VERIFY(dialog && dialog->isVisible());
        QCOMPARE(dialog->bodyLabel()->text(), QStringLiteral("Tower"));
        answer(dialog, 1);
        QCOMPARE(screen->designCards().size(), std::size_t(2));
        QCOMPARE(ids(*app.state), (std::vector<std::string>{"l1", "k1"}));
        QVERIFY(!QFile::exists(front));
        QVERIFY(!QFile::exists(side));
        QVERIFY(QFile::exists(other));

        // A design without photos: no file is touched.
        answer(screen->askDelete("l1"), 1);
        QVERIFY(QFile::exists(other));
        // Saves must finish before the store file is read again; loading a fresh AppState from
        // disk shows that the delete was written, not only held in memory.
        app.state->waitForSaves();
        QCOMPARE(ids(*AppState::load(home.storePath(), "en")), std::vector<std::string>{"k1"});
    }

    void longPressAsksToDelete()
    {
        UiHome home;
        home.store(Json{{"language", "en"}, {"designs", Json::array({designJson("a", DesignKind::lamp, "A")})}});
        UiApp app(home, "en");
        // The window must be exposed before the long press, so the dialog opens over a shown
        // window.
        QVERIFY(QTest::qWaitForWindowExposed(app.window.get()));
        DesignCard* card = app.top<HomeScreen>()->designCards().front();
        // Emitting the signal directly follows the same path a long press takes, without timing a
        // real press.
        Q_EMIT card->longPressed();
        auto* dialog = app.window->findChild<VtDialog*>();
        QVERIFY(dialog);
        answer(dialog, 1);
        QVERIFY(app.state->designs().empty());
        // Deleting the last design brings the empty-library invitation back.
        QVERIFY(app.top<HomeScreen>()->emptyText()->isVisible());
    }

    // A design of a kind only a newer version makes: listed under its name
    // with where it comes from, never opened (a tap or Enter says why), and
    // deleted like any other, while what the newer version stored survives.
    void designOfANewerVersionIsListedButNotOpened()
    {
        UiHome home;
        // Written by hand instead of with designJson so that its exact text, with forms like
        // 2.50e2 and 2.00 and fields this version does not know, can be searched for unchanged in
        // the store after a later save.
        const std::string vase = R"({"id":"v1","kind":"vase","name":"Tall vase","params":{"height":2.50e2},)"
                                 R"("image":"","image2":"","crop":[0,0,1,1],"updated":"2031-05-04T10:00:00.000",)"
                                 R"("layers":[1.0, 2.00]})";
        const std::string unnamed = R"({"id":"v2","kind":"bowl"})";
        const std::string lamp = designJson("l1", DesignKind::lamp, "Lamp").dump();
        {
            // Writes straight into the settings file under kStateKey; closing the scope destroys
            // the QSettings object, which writes the value to disk before the app starts.
            QDir().mkpath(QFileInfo(home.storePath()).absolutePath());
            QSettings settings(home.storePath(), QSettings::IniFormat);
            settings.setValue(QString::fromLatin1(kStateKey),
                              QString::fromStdString(R"({"language":"en","designs":[)" + vase + "," + unnamed + ","
                                                     + lamp + "]}"));
        }
        UiApp app(home, "en");
        auto* screen = app.top<HomeScreen>();
        QCOMPARE(screen->designCards().size(), std::size_t(3));
        DesignCard* card = screen->designCards()[0];
        QCOMPARE(card->title(), QStringLiteral("Tall vase"));
        QCOMPARE(card->kindName(), QStringLiteral("made by a newer version"));
        QCOMPARE(accessible(card)->text(QAccessible::Description), QStringLiteral("made by a newer version"));
        // v2 has no name and an unknown kind, so its title falls back to the raw kind text "bowl".
        QCOMPARE(screen->designCards()[1]->title(), QStringLiteral("bowl"));
        QVERIFY(!card->showsPhoto());

        const QString why = QString::fromStdString(Tr("en")("design_newer_open"));
        // Guards the check below against a translation lookup that is missing or that returns its
        // key unchanged.
        QVERIFY(!why.isEmpty() && why != QStringLiteral("design_newer_open"));
        QTest::mouseClick(card, Qt::LeftButton);
        QVERIFY(!app.top<EditorScreen>());
        // A tap does not open the editor; the snack bar explains why instead.
        QTRY_VERIFY(app.nav()->snackBar()->isVisible());
        QCOMPARE(app.nav()->snackBar()->text(), why);
        card->setFocus();
        // Return on the focused card takes the same refusal path as the tap: no editor, and depth
        // stays 1.
        QTest::keyClick(card, Qt::Key_Return);
        QVERIFY(!app.top<EditorScreen>());
        QCOMPARE(app.nav()->depth(), 1);

        // Other designs still open; deleting one keeps the newer entry whole.
        screen->open("l1");
        QVERIFY(app.top<EditorScreen>());
        app.top<EditorScreen>()->leave();
        answer(screen->askDelete("l1"), 1);
        app.state->waitForSaves();
        // The raw stored text is read back so it can be searched for the two newer entries exactly
        // as they were written.
        const QString stored = QSettings(home.storePath(), QSettings::IniFormat).value(QString::fromLatin1(kStateKey)).toString();
        // On failure the whole stored text is printed to show what the save changed.
        QVERIFY2(stored.contains(QString::fromStdString(vase)), qPrintable(stored));
        QVERIFY2(stored.contains(QString::fromStdString(unnamed)), qPrintable(stored));

        // The newer design deletes like any other, leaving only v2 in the reloaded library.
        answer(screen->askDelete("v1"), 1);
        QCOMPARE(screen->designCards().size(), std::size_t(1));
        app.state->waitForSaves();
        QCOMPARE(ids(*AppState::load(home.storePath(), "en")), std::vector<std::string>{"v2"});
    }

    void storeFailureShowsTheLine()
    {
        UiHome home;
        // A directory at the settings file's path keeps the store from being written, which is
        // what storageFailed reports.
        QVERIFY(QDir().mkpath(home.storePath())); // a folder where the settings file should be
        UiApp app(home, "de");
        QVERIFY(app.state->storageFailed());
        auto* screen = app.top<HomeScreen>();
        QVERIFY(screen->storageFailedText()->isVisible());
        QCOMPARE(screen->storageFailedText()->text(), QString::fromStdString(Tr("de")("storage_failed")));
        // Everything stays available.
        screen->newDesign(DesignKind::lamp);
        QVERIFY(app.top<EditorScreen>());
    }

    // A settings file whose library is JSON of the wrong shape: the start
    // says the library was kept aside, and saving a new design leaves the
    // copy as it was found.
    void libraryOfTheWrongShapeIsKeptAsideAndSaid()
    {
        // line is the raw INI text with escaped quotes; decoded is the string QSettings returns
        // for it, which the kept-aside copy must hold.
        const struct {
            const char* name;
            const char* line;    // as written in the settings file
            const char* decoded; // the text it holds
        } cases[] = {
            {"a list", "vitrelle_state_v1=\"[1,2]\"", "[1,2]"},
            {"designs not a list", "vitrelle_state_v1=\"{\\\"designs\\\": 5}\"", "{\"designs\": 5}"},
        };
        for (const auto& c : cases) {
            UiHome home;
            QVERIFY(QDir().mkpath(QFileInfo(home.storePath()).absolutePath()));
            QFile ini(home.storePath());
            QVERIFY(ini.open(QIODevice::WriteOnly));
            // Written as raw bytes so that exactly this INI line reaches the store, without
            // QSettings escaping it on the way in.
            ini.write("[General]\n" + QByteArray(c.line) + "\n");
            ini.close();

            UiApp app(home, "fr");
            // The store itself is readable, so storageFailed stays false; the same label instead
            // shows the "library_kept_aside" message.
            QVERIFY2(!app.state->storageFailed(), c.name);
            auto* screen = app.top<HomeScreen>();
            QVERIFY2(screen->storageFailedText()->isVisible(), c.name);
            QCOMPARE(screen->storageFailedText()->text(), QString::fromStdString(app.state->tr()("library_kept_aside")));
            // The notice is drawn in the warning colour.
            QCOMPARE(screen->storageFailedText()->palette().color(QPalette::WindowText),
                     QColor::fromRgba(color::warning));

            // Saving writes a fresh library over the bad one; the kept-aside copy must stay as it
            // was found.
            app.state->saveDesign(Design("n1", DesignKind::lamp, {.name = "New"}));
            app.state->waitForSaves();
            QSettings settings(home.storePath(), QSettings::IniFormat);
            // What is kept aside lies in a file of its own beside the store.
            QStringList aside;
            // Each kept-aside file is read as its own INI under the same key; exactly one is
            // expected, holding the decoded original.
            const QStringList files = AppState::asideFiles(home.storePath());
            for (const QString& file : files)
                aside << QSettings(file, QSettings::IniFormat).value(QLatin1String(kStateKey)).toString();
            QCOMPARE(aside, QStringList{QString::fromUtf8(c.decoded)});
            QVERIFY2(settings.value(QLatin1String(kStateKey)).toString().contains(QStringLiteral("\"n1\"")), c.name);
            // The bad library added no designs, so only the newly saved n1 has a card, and the
            // notice stays up.
            QCOMPARE(screen->designCards().size(), std::size_t(1));
            QVERIFY2(screen->storageFailedText()->isVisible(), c.name);
        }
    }

    void thumbnailsArriveLaterAndFallBackToTheKindIcon()
    {
        UiHome home;
        home.writePhoto(QStringLiteral("foto_a.png"), 400, 300);
        QFile broken(home.photos() + QStringLiteral("/foto_broken.jpg"));
        QVERIFY(broken.open(QIODevice::WriteOnly));
        // These bytes must fail to decode, so foto_broken.jpg ends up marked as failed.
        broken.write("\xff\xd8\xff\xe0 not really a jpeg");
        broken.close();
        home.store(Json{{"language", "en"},
                        {"designs", Json::array({designJson("a", DesignKind::litho, "A", "foto_a.png"),
                                                 designJson("b", DesignKind::figure, "B", "foto_broken.jpg"),
                                                 designJson("c", DesignKind::litho, "C", "foto_missing.jpg")})}});
        UiApp app(home, "en");
        auto* screen = app.top<HomeScreen>();
        // This is the cache the cards draw from, taken from the window's scope.
        Thumbnails& thumbnails = app.window->scope().thumbnails();
        QTRY_VERIFY(screen->designCards()[0]->showsPhoto());
        const QImage picture = thumbnails.picture(QStringLiteral("foto_a.png"));
        QCOMPARE(picture.width(), picture.height());
        // Traced: scaling the longer side to 160 gives a factor of 0.4, so 400 × 300 becomes 160 ×
        // 120, and the square cut keeps the shorter side, 120.
        QCOMPARE(picture.height(), 120); // 400 × 300 decoded at 160, cut square
        // Every job must have finished before the absence of the other two pictures proves
        // anything.
        QTRY_COMPARE(thumbnails.pendingCount(), 0);
        QVERIFY(!screen->designCards()[1]->showsPhoto());
        QVERIFY(!screen->designCards()[2]->showsPhoto());
        // The broken file is recorded as failed; the missing one is only checked to show no photo.
        QVERIFY(thumbnails.failed(QStringLiteral("foto_broken.jpg")));
        // Rebuilding (a language switch) keeps the cards and their pictures.
        DesignCard* first = screen->designCards()[0];
        // A language switch rebuilds the screen; the same card pointer afterwards shows the card
        // was reused, not recreated.
        app.state->setLanguage("fr");
        QCOMPARE(screen->designCards()[0], first);
        QVERIFY(first->showsPhoto());
    }

    void thumbnailsDecodeOffTheInterfaceThread()
    {
        UiHome home;
        home.writePhoto(QStringLiteral("foto_t.jpg"), 900, 1600);
        Files files(home.documents());
        // A standalone cache over the documents folder, outside any app, so its signals and state
        // can be checked alone.
        Thumbnails thumbnails(files);
        QSignalSpy ready(&thumbnails, &Thumbnails::ready);
        thumbnails.request(QStringLiteral("foto_t.jpg"));
        // request() returned before any decoding: the answer comes through the event loop.
        QVERIFY(thumbnails.pending(QStringLiteral("foto_t.jpg")));
        QVERIFY(thumbnails.picture(QStringLiteral("foto_t.jpg")).isNull());
        QCOMPARE(ready.count(), 0);
        // A second request while the first is pending must not start a second decode, so ready
        // fires once.
        thumbnails.request(QStringLiteral("foto_t.jpg")); // no second job
        QTRY_COMPARE(ready.count(), 1);
        // The extra wait gives a duplicate job time to emit a late second ready.
        QTest::qWait(50);
        QCOMPARE(ready.count(), 1);
        // 900 × 1600 scaled by 0.1 to 90 × 160, then cut to the shorter side, gives 90 × 90.
        QCOMPARE(thumbnails.picture(QStringLiteral("foto_t.jpg")).size(), QSize(90, 90)); // 90 × 160, cut square
        // A bare name only: a path never reaches the file system.
        thumbnails.request(QStringLiteral("../../etc/passwd"));
        // The name is rejected at request time, so it is already marked failed with no wait.
        QVERIFY(thumbnails.failed(QStringLiteral("../../etc/passwd")));
    }

    // A pipe named like a photo fails at once and holds no later photo up.
    void thumbnailOfAPipeFailsWithoutBlocking()
    {
        UiHome home;
        home.writePhoto(QStringLiteral("foto_after.png"), 200, 100);
        const QByteArray pipe = QFile::encodeName(home.photos() + QStringLiteral("/foto_pipe.jpg"));
        // mkfifo returns 0 on success; opening a FIFO for reading waits until a writer appears,
        // which is the hang this test rules out.
        QCOMPARE(mkfifo(pipe.constData(), 0600), 0);
        Files files(home.documents());
        Thumbnails thumbnails(files);
        // The pipe is requested first, so a read that waited on it would hold back the PNG
        // requested after it.
        thumbnails.request(QStringLiteral("foto_pipe.jpg"));
        thumbnails.request(QStringLiteral("foto_after.png"));
        QTRY_VERIFY(thumbnails.failed(QStringLiteral("foto_pipe.jpg")));
        // 200 × 100 scaled to 160 × 80 and cut square gives 80 × 80.
        QTRY_COMPARE(thumbnails.picture(QStringLiteral("foto_after.png")).size(), QSize(80, 80)); // 160 × 80, cut square
    }

    void newAndOpenPushTheEditorWithoutChangingTheLibrary()
    {
        UiHome home;
        home.store(Json{{"language", "en"}, {"designs", Json::array({designJson("s1", DesignKind::lamp, "Saved")})}});
        UiApp app(home, "en");
        auto* screen = app.top<HomeScreen>();
        // Kind card 1 is the lamp card, by the order checked in the empty-library test.
        QTest::mouseClick(screen->kindCards()[1], Qt::LeftButton, {}, QPoint(40, 40));
        auto* editor = app.top<EditorScreen>();
        QVERIFY(editor);
        // A new session starts with an id already set, an empty name and the kind of the card that
        // was clicked.
        QVERIFY(editor->session().isNew());
        QCOMPARE(editor->session().design().kind, DesignKind::lamp);
        QVERIFY(editor->session().design().name.empty());
        QVERIFY(!editor->session().design().id.empty());
        QVERIFY(editor->scaffold()->backButton()->isVisible());
        // Back on an unsaved new design opens a question instead of leaving.
        QTest::mouseClick(editor->scaffold()->backButton(), Qt::LeftButton);
        // A new design is unsaved: leaving asks, and "discard" leaves.
        QVERIFY(editor->openDialogBox());
        editor->openDialogBox()->answer(1);
        QCOMPARE(app.top<HomeScreen>(), screen);
        // Discarding adds nothing, so the library still holds only s1.
        QCOMPARE(ids(*app.state), std::vector<std::string>{"s1"});

        QTest::mouseClick(screen->designCards()[0], Qt::LeftButton, {}, QPoint(200, 30));
        editor = app.top<EditorScreen>();
        QVERIFY(editor);
        QVERIFY(!editor->session().isNew());
        // Opening a saved design gives a session equal to the stored one, titled with its name.
        QCOMPARE(editor->session().design(), *app.state->designById("s1"));
        QCOMPARE(editor->scaffold()->title(), QStringLiteral("Saved"));
    }

    void tabWalksTheWholeScreenInReadingOrder()
    {
        UiHome home;
        home.store(Json{{"language", "en"},
                        {"designs", Json::array({designJson("a", DesignKind::lamp, "A"),
                                                 designJson("b", DesignKind::litho, "B")})}});
        UiApp app(home, "en");
        auto* screen = app.top<HomeScreen>();
        QCOMPARE(&screen->scope(), &app.scope());
        // Focus starts on the screen itself, so the first Tab lands on the settings button.
        screen->setFocus(Qt::OtherFocusReason);
        // Expected order: settings, the five kind cards, then each design card followed by its own
        // delete button; 1 + 5 + 2 × 2 gives ten Tab presses.
        std::vector<QWidget*> expected{screen->banner()->settingsButton()};
        for (KindCard* card : screen->kindCards())
            expected.push_back(card);
        for (DesignCard* card : screen->designCards()) {
            expected.push_back(card);
            expected.push_back(card->deleteButton());
        }
        std::vector<QWidget*> visited;
        for (std::size_t i = 0; i < expected.size(); ++i) {
            // Each Tab goes to whichever widget holds focus now, so the walk follows the real
            // focus chain.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            visited.push_back(QApplication::focusWidget());
        }
        QCOMPARE(visited, expected);
        // Enter on a focused kind card starts a design of that kind.
        screen->kindCards()[4]->setFocus(Qt::TabFocusReason);
        QTest::keyClick(screen->kindCards()[4], Qt::Key_Return);
        QVERIFY(app.top<EditorScreen>());
        QCOMPARE(app.top<EditorScreen>()->session().design().kind, DesignKind::fixture);
        // Back on home, the focus returns to where it was.
        QTest::keyClick(app.window.get(), Qt::Key_Escape);
        QVERIFY(app.top<EditorScreen>()->openDialogBox());
        app.top<EditorScreen>()->openDialogBox()->answer(1); // leave without saving
        // Focus goes back to the kind card that started the design, not to the start of the
        // screen.
        QCOMPARE(QApplication::focusWidget(), screen->kindCards()[4]);
    }

    void languageChoiceSurvivesARestart()
    {
        UiHome home;
        {
            UiApp app(home, "en");
            // Settings is pushed over home, so Escape later returns to the same home screen.
            app.top<HomeScreen>()->openSettings();
            auto* settings = app.top<SettingsScreen>();
            std::vector<QString> labels;
            for (const Chip* chip : settings->languages()->chips())
                labels.push_back(chip->text());
            // Each language is named in its own tongue, in this order.
            const std::vector<QString> own{QStringLiteral("Español"), QStringLiteral("English"),
                                           QStringLiteral("Français"), QStringLiteral("Deutsch")};
            QCOMPARE(labels, own);
            // Chip 3 is Deutsch; the title changes at once, with no restart.
            QTest::mouseClick(settings->languages()->chips()[3], Qt::LeftButton);
            QCOMPARE(settings->scaffold()->title(), QStringLiteral("Einstellungen"));
            labels.clear();
            for (const Chip* chip : settings->languages()->chips())
                labels.push_back(chip->text());
            QCOMPARE(labels, own); // never translated
            // The chip already in force changes nothing visible.
            QTest::mouseClick(settings->languages()->chips()[3], Qt::LeftButton);
            QCOMPARE(settings->scaffold()->title(), QStringLiteral("Einstellungen"));
            // The about line begins with the app's name followed by a space.
            QVERIFY(settings->aboutLine()->text().startsWith(QStringLiteral("Vitrelle ")));
            QTest::keyClick(app.window.get(), Qt::Key_Escape);
            // The home screen under settings was updated to German too.
            QCOMPARE(app.top<HomeScreen>()->designsTitle()->text(), QString::fromStdString(Tr("de")("my_designs")));
        }
        // Asked for "en", the new app still starts in German, so the stored choice wins over the
        // requested language.
        UiApp again(home, "en");
        QCOMPARE(again.state->language(), std::string("de"));
        QCOMPARE(again.top<HomeScreen>()->tagline()->text(), QString::fromStdString(Tr("de")("tagline")));
    }
};

// QTEST_MAIN builds the application and runs the private slots in declaration order; the moc
// include is needed because the Q_OBJECT class is defined in this .cpp file.
QTEST_MAIN(HomeTest)
#include "home_test.moc"
