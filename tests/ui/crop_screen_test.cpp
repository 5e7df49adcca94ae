// The crop screen on the real window: pushed over the home screen with a real
// photo file, driven with mouse, keys and its buttons, and read back through
// what it hands to whoever pushed it.
#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>

#include <cmath>
#include <limits>
#include <optional>

#include "ui/screens/crop_screen.h"
#include "ui/shell/navigator.h"
#include "ui/shell/scaffold.h"
#include "ui/widgets/button.h"
#include "ui/widgets/crop_area.h"
#include "ui_support.h"

using namespace vt;
using namespace vt::test;

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr CropRect kAutomatic{0.1, 0.25, 0.7, 0.9};

QString show(const std::optional<CropRect>& r)
{
    if (!r)
        return QStringLiteral("nothing");
    return QStringLiteral("[%1, %2, %3, %4]").arg((*r)[0]).arg((*r)[1]).arg((*r)[2]).arg((*r)[3]);
}

bool same(const std::optional<CropRect>& a, const std::optional<CropRect>& b)
{
    if (a.has_value() != b.has_value())
        return false;
    for (std::size_t i = 0; a && i < 4; ++i)
        if (std::abs((*a)[i] - (*b)[i]) > 1e-9)
            return false;
    return true;
}

void mouse(QWidget* w, QEvent::Type type, QPointF at, Qt::MouseButtons buttons)
{
    QMouseEvent event(type, at, w->mapToGlobal(at), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                      buttons, Qt::NoModifier);
    QApplication::sendEvent(w, &event);
}

// A press at `from`, a move in four steps by `by`, a release.
void drag(QWidget* w, QPointF from, QPointF by)
{
    mouse(w, QEvent::MouseButtonPress, from, Qt::LeftButton);
    for (int step = 1; step <= 4; ++step)
        mouse(w, QEvent::MouseMove, from + by * step / 4.0, Qt::LeftButton);
    mouse(w, QEvent::MouseButtonRelease, from + by, Qt::NoButton);
}

// The crop screen pushed over home as the editor pushes it, and what it left with.
struct Pushed {
    CropScreen* screen = nullptr;
    bool left = false;
    std::optional<CropRect> result;
    int automaticRuns = 0;
};

void push(UiApp& app, Pushed& pushed, const QString& photo, double aspect, CropRect rect,
          std::optional<CropRect> automatic = kAutomatic)
{
    CropScreen::AutoCrop autoCrop;
    if (automatic)
        autoCrop = [&pushed, automatic] {
            ++pushed.automaticRuns;
            return *automatic;
        };
    pushed.screen = new CropScreen(app.window->scope(), QFileInfo(photo), aspect, rect, autoCrop);
    app.nav()->push(pushed.screen, [&pushed](const QVariant& result) {
        pushed.left = true;
        pushed.result = CropScreen::resultOf(result);
    });
}

// A list of texts written as UTF-8 literals.
QStringList texts(std::initializer_list<const char*> utf8)
{
    QStringList list;
    for (const char* text : utf8)
        list.push_back(QString::fromUtf8(text));
    return list;
}

} // namespace

class CropScreenTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { setUpToolkit(); }

    // A 1800 × 1200 photo: shown decoded at 1400 across, decoded later rather
    // than inside the constructor, stretched exactly into the photo's area.
    void showsThePhotoDecodedForDisplay()
    {
        UiHome home;
        UiApp app(home);
        const QString photo = home.writePhoto(QStringLiteral("foto_a.png"), 1800, 1200, QColor(220, 40, 40));
        Pushed pushed;
        push(app, pushed, photo, 1.5, {0.5, 0.1, 0.9, 0.9});
        QSignalSpy loaded(pushed.screen, &CropScreen::photoLoaded);
        QVERIFY(pushed.screen->photo().isNull());
        QVERIFY(loaded.wait(5000));
        QCOMPARE(pushed.screen->photo().size(), QSize(1400, 933));
        QVERIFY(!pushed.screen->photoFailed());
        // A picture shown once does not push the editor's photos out of the cache.
        QCOMPARE(app.window->scope().files().cachedPictures(), std::size_t(0));

        CropArea* area = pushed.screen->area();
        const QRectF photoArea = area->photoArea();
        QVERIFY(photoArea.width() > 300);
        QCOMPARE(photoArea.width() / photoArea.height(), 1.5);
        const QImage drawn = area->grab().toImage();
        // Inside the frame the photo shows as it is: blue third on the left
        // is dimmed (outside the frame), the red part inside is not.
        const QColor inside = drawn.pixelColor(photoArea.left() + 0.7 * photoArea.width(),
                                               photoArea.top() + 0.5 * photoArea.height());
        QVERIFY2(inside.red() > 200 && inside.green() < 70, qPrintable(inside.name()));
        const QColor dimmed = drawn.pixelColor(photoArea.left() + 0.1 * photoArea.width(),
                                               photoArea.top() + 0.5 * photoArea.height());
        QVERIFY2(dimmed.blue() < 100, qPrintable(dimmed.name()));
    }

    // What the pusher receives after a few actions on the screen.
    void leavesWithTheWorkingRectangleOnlyThroughDone_data()
    {
        QTest::addColumn<CropRect>("opening");
        QTest::addColumn<QStringList>("actions");
        QTest::addColumn<std::optional<CropRect>>("expected");
        QTest::addColumn<int>("automaticRuns");
        const CropRect start{0.2, 0.2, 0.6, 0.6};
        const auto rect = [](CropRect r) { return std::optional<CropRect>(r); };
        // "frame" drags the frame by 0.1 of the photo right and down.
        QTest::newRow("done as opened") << start << texts({"done"}) << rect(start) << 0;
        QTest::newRow("frame dragged, done")
            << start << texts({"frame", "done"}) << rect({0.3, 0.3, 0.7, 0.7}) << 0;
        QTest::newRow("frame dragged against the corner keeps its size")
            << start << texts({"frame", "frame", "frame", "frame", "frame", "done"}) << rect({0.6, 0.6, 1, 1})
            << 0;
        QTest::newRow("whole photo, done") << start << texts({"frame", "whole", "done"}) << rect(kFullFrame) << 0;
        QTest::newRow("automatic, done") << start << texts({"automatic", "done"}) << rect(kAutomatic) << 1;
        QTest::newRow("automatic stays open and can be adjusted")
            << start << texts({"automatic", "frame", "done"}) << rect({0.2, 0.35, 0.8, 1}) << 1;
        QTest::newRow("frame dragged, back button") << start << texts({"frame", "back"})
                                                    << std::optional<CropRect>() << 0;
        QTest::newRow("whole photo, Escape") << start << texts({"whole", "escape"}) << std::optional<CropRect>()
                                             << 0;
        QTest::newRow("invalid rectangle opens as the whole photo")
            << CropRect{kNaN, 0.1, 0.5, 0.5} << texts({"done"}) << rect(kFullFrame) << 0;
        QTest::newRow("too small a rectangle opens as the whole photo")
            << CropRect{0.1, 0.1, 0.13, 0.5} << texts({"done"}) << rect(kFullFrame) << 0;
        // A frame narrower than a drag keeps it (0.045 wide, on the left edge):
        // its left edge has nowhere to go and stays; the top still moves.
        QTest::newRow("narrow frame's left edge stays at the photo's edge")
            << CropRect{0, 0.2, 0.045, 0.6} << texts({"top-left corner", "done"})
            << rect({0, 0.25, 0.045, 0.6}) << 0;
    }

    void leavesWithTheWorkingRectangleOnlyThroughDone()
    {
        QFETCH(CropRect, opening);
        QFETCH(QStringList, actions);
        QFETCH(std::optional<CropRect>, expected);
        QFETCH(int, automaticRuns);

        UiHome home;
        UiApp app(home);
        // 3 : 2, as the aspect the screen is given.
        const QString photo = home.writePhoto(QStringLiteral("foto_a.jpg"), 600, 400);
        Pushed pushed;
        push(app, pushed, photo, 1.5, opening);
        CropScreen* screen = pushed.screen;
        CropArea* area = screen->area();
        QVERIFY(QTest::qWaitForWindowExposed(app.window.get()));
        for (const QString& action : actions) {
            QVERIFY2(!pushed.left, qPrintable(action));
            const QRectF photoArea = area->photoArea();
            const QRectF frame = area->cropFrame();
            if (action == QLatin1String("frame"))
                drag(area, frame.center(), {0.1 * photoArea.width(), 0.1 * photoArea.height()});
            else if (action == QLatin1String("top-left corner"))
                drag(area, frame.topLeft(), {-0.1 * photoArea.width(), 0.05 * photoArea.height()});
            else if (action == QLatin1String("automatic"))
                QTest::mouseClick(screen->automaticButton(), Qt::LeftButton);
            else if (action == QLatin1String("whole"))
                QTest::mouseClick(screen->wholePhotoButton(), Qt::LeftButton);
            else if (action == QLatin1String("done"))
                QTest::mouseClick(screen->doneButton(), Qt::LeftButton);
            else if (action == QLatin1String("back"))
                QTest::mouseClick(screen->scaffold()->backButton(), Qt::LeftButton);
            else if (action == QLatin1String("escape"))
                QTest::keyClick(app.window.get(), Qt::Key_Escape);
            else
                QFAIL(qPrintable(action));
        }
        QVERIFY(pushed.left);
        QVERIFY2(same(pushed.result, expected), qPrintable(show(pushed.result) + QStringLiteral(" for ") +
                                                           show(expected)));
        QCOMPARE(pushed.automaticRuns, automaticRuns);
        QCOMPARE(app.nav()->depth(), 1);
    }

    // Without an automatic crop its button is there but cannot be pressed.
    void withoutAnAutomaticCropItsButtonIsDisabled()
    {
        UiHome home;
        UiApp app(home);
        Pushed pushed;
        push(app, pushed, home.writePhoto(QStringLiteral("foto_a.png")), 1.6, {0.2, 0.2, 0.6, 0.6}, std::nullopt);
        QVERIFY(!pushed.screen->automaticButton()->isEnabled());
        QTest::mouseClick(pushed.screen->automaticButton(), Qt::LeftButton);
        QVERIFY(!pushed.left);
        QVERIFY(same(pushed.screen->rectangle(), CropRect{0.2, 0.2, 0.6, 0.6}));
    }

    // A photo file that is gone or not a picture: the user is told, and the
    // frame still works on the photo's shape.
    void unreadablePhotoIsSaidAndTheFrameStillWorks_data()
    {
        QTest::addColumn<QString>("file");
        QTest::newRow("missing") << QStringLiteral("gone.jpg");
        QTest::newRow("not a picture") << QStringLiteral("notes.jpg");
        QTest::newRow("empty path") << QString();
    }

    void unreadablePhotoIsSaidAndTheFrameStillWorks()
    {
        QFETCH(QString, file);
        UiHome home;
        UiApp app(home);
        QString path;
        if (!file.isEmpty()) {
            path = home.dir.filePath(file);
            if (file == QLatin1String("notes.jpg")) {
                QFile notes(path);
                QVERIFY(notes.open(QIODevice::WriteOnly));
                notes.write("not a picture at all\n");
            }
        }
        Pushed pushed;
        push(app, pushed, path, 2, {0.2, 0.2, 0.6, 0.6});
        QSignalSpy loaded(pushed.screen, &CropScreen::photoLoaded);
        QVERIFY(loaded.wait(5000));
        QVERIFY(pushed.screen->photoFailed());
        QTRY_VERIFY(app.nav()->snackBar()->isVisible());
        QCOMPARE(app.nav()->snackBar()->text(), QStringLiteral("The photo could not be opened."));
        const QRectF photoArea = pushed.screen->area()->photoArea();
        QCOMPARE(photoArea.width() / photoArea.height(), 2.0);
        QTest::mouseClick(pushed.screen->wholePhotoButton(), Qt::LeftButton);
        QTest::mouseClick(pushed.screen->doneButton(), Qt::LeftButton);
        QVERIFY(same(pushed.result, kFullFrame));
    }

    // Leaving before the photo is decoded: the answer finds no screen and
    // nothing is shown or handed back twice.
    void leavingBeforeThePhotoArrivesIsQuiet()
    {
        UiHome home;
        UiApp app(home);
        const QString photo = home.writePhoto(QStringLiteral("foto_big.png"), 3000, 2000);
        for (int round = 0; round < 3; ++round) {
            Pushed pushed;
            push(app, pushed, photo, 1.5, kFullFrame);
            QPointer<CropScreen> screen = pushed.screen;
            QTest::mouseClick(screen->scaffold()->backButton(), Qt::LeftButton);
            QVERIFY(pushed.left);
            QVERIFY(!pushed.result);
            QTRY_VERIFY(screen.isNull());
        }
        // Long enough for every decode to end and its answer to be dropped.
        QTest::qWait(1500);
        QVERIFY(!app.nav()->snackBar()->isVisible());
        QCOMPARE(app.nav()->depth(), 1);
    }

    // Everything is reachable from the keyboard: the frame has the focus when
    // the screen opens, arrows move it, Tab walks to the three buttons, and
    // Space on Done leaves with the moved frame.
    void keyboardAlone()
    {
        UiHome home;
        UiApp app(home);
        Pushed pushed;
        push(app, pushed, home.writePhoto(QStringLiteral("foto_a.png")), 1.5, {0.2, 0.2, 0.6, 0.6});
        CropScreen* screen = pushed.screen;
        QTRY_COMPARE(QApplication::focusWidget(), screen->area());
        // The frame has the focus for the arrow keys; its ring waits for the keyboard.
        QVERIFY(!screen->area()->showsFocusRing());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
        QVERIFY(screen->area()->showsFocusRing());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down, Qt::ShiftModifier);

        std::vector<QWidget*> visited;
        for (int i = 0; i < 6; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            visited.push_back(QApplication::focusWidget());
        }
        const auto reached = [&](QWidget* w) { return std::find(visited.begin(), visited.end(), w) != visited.end(); };
        QVERIFY(reached(screen->automaticButton()));
        QVERIFY(reached(screen->wholePhotoButton()));
        QVERIFY(reached(screen->doneButton()));
        QVERIFY(reached(screen->scaffold()->backButton()));
        // The buttons in reading order, right after the frame.
        QCOMPARE(visited[0], screen->automaticButton());
        QCOMPARE(visited[1], screen->wholePhotoButton());
        QCOMPARE(visited[2], screen->doneButton());

        screen->doneButton()->setFocus(Qt::TabFocusReason);
        QTest::keyClick(screen->doneButton(), Qt::Key_Space);
        QVERIFY(pushed.left);
        QVERIFY2(same(pushed.result, CropRect{0.21, 0.2, 0.61, 0.61}), qPrintable(show(pushed.result)));
    }

    // Names and texts in each language, as a screen reader reads them.
    void textsAndAccessibleNames_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QStringList>("expected"); // title, hint, three buttons, frame name
        QTest::newRow("es") << QStringLiteral("es")
                            << texts({"Recortar la foto",
                                           "Mueve las esquinas o arrastra el marco. Solo se usa lo que queda dentro.",
                                           "Automático", "Foto completa", "Listo", "Marco de recorte"});
        QTest::newRow("en") << QStringLiteral("en")
                            << texts({"Crop the photo",
                                           "Move the corners or drag the frame. Only what is inside is used.",
                                           "Automatic", "Whole photo", "Done", "Crop frame"});
        QTest::newRow("fr") << QStringLiteral("fr")
                            << texts({"Recadrer la photo",
                                           "Déplacez les coins ou faites glisser le cadre. Seul ce "
                                                          "qui est à l’intérieur est utilisé.",
                                           "Automatique", "Photo entière", "Terminé",
                                           "Cadre de recadrage"});
        QTest::newRow("de") << QStringLiteral("de")
                            << texts({"Foto zuschneiden",
                                           "Verschiebe die Ecken oder ziehe den Rahmen. Verwendet wird nur, was innen "
                                           "liegt.",
                                           "Automatisch", "Ganzes Foto", "Fertig", "Zuschneiderahmen"});
    }

    void textsAndAccessibleNames()
    {
        QFETCH(QString, language);
        QFETCH(QStringList, expected);
        UiHome home;
        home.store(Json{{"language", language.toStdString()}, {"designs", Json::array()}});
        UiApp app(home, language.toStdString());
        Pushed pushed;
        push(app, pushed, home.writePhoto(QStringLiteral("foto_a.png")), 1.5, {0.1, 0.2, 0.9, 0.8});
        CropScreen* screen = pushed.screen;
        QCOMPARE(screen->scaffold()->title(), expected[0]);
        QCOMPARE(screen->hint()->text(), expected[1]);
        const VtButton* buttons[] = {screen->automaticButton(), screen->wholePhotoButton(), screen->doneButton()};
        for (int i = 0; i < 3; ++i) {
            QAccessibleInterface* button = accessible(const_cast<VtButton*>(buttons[i]));
            QCOMPARE(button->role(), QAccessible::Button);
            QCOMPARE(button->text(QAccessible::Name), expected[2 + i]);
        }
        QCOMPARE(screen->doneButton()->kind(), VtButton::Kind::primary);
        QCOMPARE(screen->automaticButton()->kind(), VtButton::Kind::secondary);
        QCOMPARE(screen->wholePhotoButton()->kind(), VtButton::Kind::secondary);
        QAccessibleInterface* frame = accessible(screen->area());
        QCOMPARE(frame->text(QAccessible::Name), expected[5]);
        QVERIFY(!frame->text(QAccessible::Description).isEmpty());
        // The frame's place is its value, in the language's numbers.
        QVERIFY2(frame->text(QAccessible::Value).contains(QStringLiteral("10")), qPrintable(frame->text(QAccessible::Value)));
        QVERIFY(frame->text(QAccessible::Value).contains(QStringLiteral("80")));
        QVERIFY(frame->state().focusable);
        QVERIFY(!accessible(screen->scaffold()->backButton())->text(QAccessible::Name).isEmpty());

        // A language chosen while the screen is open (from nowhere else in
        // the program today, but every screen follows the state).
        app.state->setLanguage(language == QLatin1String("en") ? "de" : "en");
        QTRY_VERIFY(screen->doneButton()->text() != expected[4]);
        QVERIFY(frame->text(QAccessible::Name) != expected[5]);
    }

    // The window made narrow and tall: the photo fits by width, the three
    // buttons wrap into centred lines 8 apart, nothing leaves the screen.
    void narrowWindowWrapsTheButtonsInCentredLines()
    {
        UiHome home;
        home.store(Json{{"language", "de"}, {"designs", Json::array()}});
        UiApp app(home, "de");
        Pushed pushed;
        push(app, pushed, home.writePhoto(QStringLiteral("foto_a.png")), 1.5, {0.2, 0.2, 0.6, 0.6});
        CropScreen* screen = pushed.screen;

        app.window->resize(1280, 720);
        QTRY_VERIFY(screen->doneButton()->isVisible());
        QCoreApplication::processEvents();
        const auto top = [](QWidget* w) { return w->mapTo(w->window(), QPoint()).y(); };
        QCOMPARE(top(screen->automaticButton()), top(screen->doneButton()));
        QCOMPARE(screen->wholePhotoButton()->x() - screen->automaticButton()->geometry().right() - 1, 10);
        QVERIFY(screen->area()->photoArea().height() > 300);

        app.window->resize(380, 720);
        QTRY_VERIFY(screen->width() == 380);
        QCoreApplication::processEvents();
        QWidget* row = screen->doneButton()->parentWidget();
        const QRect first = screen->automaticButton()->geometry();
        const QRect last = screen->doneButton()->geometry();
        QVERIFY2(last.top() > first.top(), "the buttons did not wrap");
        QCOMPARE(last.top() - first.bottom() - 1, 8);
        for (QWidget* b : {static_cast<QWidget*>(screen->automaticButton()),
                           static_cast<QWidget*>(screen->wholePhotoButton()),
                           static_cast<QWidget*>(screen->doneButton())}) {
            QVERIFY2(row->rect().contains(b->geometry()), qPrintable(b->objectName()));
            QVERIFY(b->width() >= b->minimumSizeHint().width());
            QVERIFY(b->mapTo(screen, QPoint(0, b->height())).y() <= screen->height());
        }
        // Each line centred within a unit.
        QVERIFY(std::abs((last.left() - row->rect().left()) - (row->rect().right() - last.right())) <= 1);
        const QRectF photoArea = screen->area()->photoArea();
        QCOMPARE(photoArea.width(), screen->area()->width() - 44.0);
        QCOMPARE(photoArea.width() / photoArea.height(), 1.5);
    }
};

QTEST_MAIN(CropScreenTest)
#include "crop_screen_test.moc"
