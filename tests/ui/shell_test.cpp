// The frame every screen sits in: the stack with values handed back, the
// guarded back actions, asynchronous dialogs, snack bars, and the live
// switch of language (texts, decimal separators, Qt's own texts).
#include <QAccessible>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

#include "ui/screens/editor/editor_screen.h"
#include "ui/screens/home/home_screen.h"
#include "ui/screens/settings_screen.h"
#include "ui/shell/dialogs.h"
#include "ui/shell/navigator.h"
#include "ui/shell/scaffold.h"
#include "ui/widgets/button.h"
#include "ui/widgets/chip.h"
#include "ui/widgets/glass_card.h"
#include "ui/widgets/glow_title.h"
#include "ui/widgets/param_slider.h"
#include "ui/widgets/profile_editor.h"
#include "ui/widgets/viewer3d.h"
#include "ui_support.h"

using namespace vt;
using namespace vt::test;

namespace {

// A screen with a title that counts back requests and leaves only when allowed.
class ProbeScreen : public Screen {
public:
    // The plain QWidget body and the title give the scaffold a title bar, which
    // backButtonOnlyWhenTheStackCanGoBack checks with hasTitleBar.
    ProbeScreen(AppScope& scope, bool allowBack) : Screen(scope), allowBack_(allowBack)
    {
        scaffold()->setBody(new QWidget);
        scaffold()->setTitle(QStringLiteral("Probe"));
    }
    // Every request is counted, even a refused one; a probe built with allowBack false stays on
    // top of the stack.
    void requestBack() override
    {
        ++backRequests;
        if (allowBack_)
            leave(QStringLiteral("left by back"));
    }
    void showState() override { ++statesShown; }
    int backRequests = 0;
    int statesShown = 0;

private:
    // Fixed at construction; it decides whether requestBack leaves.
    bool allowBack_;
};

// The names of the enabled controls `screen` shows (buttons, cards, chips,
// switches, sliders, the silhouette, text fields) that `box` (in `host`
// coordinates) overlaps; a control scrolled out of its view counts only for
// the part that shows.
QStringList coveredControls(QWidget* screen, QWidget* host, const QRect& box)
{
    QStringList covered;
    for (QWidget* widget : screen->findChildren<QWidget*>()) {
        // A GlassCard counts as a control only when it is interactive.
        const auto* card = qobject_cast<GlassCard*>(widget);
        const bool control = qobject_cast<QAbstractButton*>(widget) || qobject_cast<ParamSlider*>(widget) ||
                             qobject_cast<ProfileEditor*>(widget) || qobject_cast<QLineEdit*>(widget) ||
                             (card && card->isInteractive());
        // Hidden or disabled widgets cannot be used, so they never count as covered.
        if (!control || !widget->isVisible() || !widget->isEnabled())
            continue;
        QRect shown(widget->mapTo(host, QPoint()), widget->size());
        // Intersecting with each ancestor's rectangle up to host clips the part scrolled out of
        // view. For example, a widget at y 300 with height 100 inside a viewport that ends at y
        // 350 keeps only 300 to 350.
        for (QWidget* p = widget->parentWidget(); p && p != host; p = p->parentWidget())
            shown &= QRect(p->mapTo(host, QPoint()), p->size());
        // Unnamed controls fall back to their class name, so the failure message still lists them.
        if (shown.intersects(box))
            covered << (widget->accessibleName().isEmpty() ? QString::fromLatin1(widget->metaObject()->className())
                                                           : widget->accessibleName());
    }
    return covered;
}

} // namespace

class ShellTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Sets up the toolkit once, before the first test runs.
    void initTestCase() { setUpToolkit(); }

    void pushPopHandsBackAValueOnce()
    {
        UiHome home;
        UiApp app(home);
        auto* probe = new ProbeScreen(app.window->scope(), true);
        std::vector<QVariant> results;
        // The callback receives whatever leave hands back, wrapped in a QVariant.
        app.nav()->push(probe, [&](const QVariant& v) { results.push_back(v); });
        // The depth of 2 is the start screen at the bottom plus the probe.
        QCOMPARE(app.nav()->depth(), 2);
        probe->leave(QRectF(0.1, 0.2, 0.5, 0.5));
        probe->leave(QStringLiteral("second leave")); // already gone: ignored
        QCOMPARE(app.nav()->depth(), 1);
        // The second leave adds no result, so the value is handed back exactly once.
        QCOMPARE(results.size(), std::size_t(1));
        QCOMPARE(results[0].toRectF(), QRectF(0.1, 0.2, 0.5, 0.5));
    }

    void backButtonOnlyWhenTheStackCanGoBack()
    {
        UiHome home;
        UiApp app(home);
        auto* first = app.nav()->top();
        // The bottom screen has nothing to go back to, so its back button stays hidden.
        QVERIFY(!first->scaffold()->backButton()->isVisible());
        auto* probe = new ProbeScreen(app.window->scope(), true);
        app.nav()->push(probe);
        QVERIFY(probe->scaffold()->hasTitleBar());
        QVERIFY(probe->scaffold()->backButton()->isVisible());
        // The title stays centred on the bar with the back button beside it.
        const auto* title = probe->scaffold()->findChild<GlowTitle*>();
        QVERIFY(title);
        // The one-pixel allowance covers the integer halving of the width and of the title's
        // centre.
        QVERIFY(std::abs(title->geometry().center().x() - probe->scaffold()->width() / 2) <= 1);
        // QRect::right() is the last pixel column, so the title may start at the back button's
        // edge but never overlap it.
        QVERIFY(title->geometry().left() >= probe->scaffold()->backButton()->geometry().right());
        QCOMPARE(QAccessible::queryAccessibleInterface(probe->scaffold()->backButton())->text(QAccessible::Name),
                 QStringLiteral("Back"));
        QVERIFY(!first->canGoBack());
    }

    void everyBackActionAsksTheTopScreen()
    {
        UiHome home;
        UiApp app(home);
        // The window has to be shown for the Escape and Alt+Left shortcuts to reach it.
        QVERIFY(QTest::qWaitForWindowExposed(app.window.get()));
        auto* guarded = new ProbeScreen(app.window->scope(), false);
        app.nav()->push(guarded);
        // Four different back paths are tried: the title-bar button, Escape, Alt+Left and the
        // mouse's back button over the body.
        QTest::mouseClick(guarded->scaffold()->backButton(), Qt::LeftButton);
        QTest::keyClick(app.window.get(), Qt::Key_Escape);
        QTest::keyClick(app.window.get(), Qt::Key_Left, Qt::AltModifier);
        QTest::mouseClick(guarded->scaffold()->body(), Qt::BackButton);
        // Each path reaches requestBack exactly once.
        QCOMPARE(guarded->backRequests, 4);
        QCOMPARE(app.nav()->top(), guarded); // it refused every time

        auto* willing = new ProbeScreen(app.window->scope(), true);
        QVariant result;
        app.nav()->push(willing, [&](const QVariant& v) { result = v; });
        QTest::keyClick(app.window.get(), Qt::Key_Escape);
        // The willing probe leaves on the first Escape, so the guarded one is on top again and
        // receives the probe's "left by back" value.
        QCOMPARE(app.nav()->top(), guarded);
        QCOMPARE(result.toString(), QStringLiteral("left by back"));
        // The bottom screen is never asked: there is nothing to go back to.
        guarded->leave();
        QCOMPARE(app.nav()->depth(), 1);
        Screen* bottom = app.nav()->top();
        // Neither Escape nor a direct leave moves the bottom screen off the stack.
        QTest::keyClick(app.window.get(), Qt::Key_Escape);
        bottom->leave();
        QCOMPARE(app.nav()->top(), bottom);
    }

    void dialogAnswersLaterThroughItsCallback()
    {
        UiHome home;
        UiApp app(home);
        // This value is the answer given when the dialog closes without a choice; Escape produces
        // it below.
        const int dismissed = -1;
        std::vector<int> answers;
        VtDialog* dialog = openDialog(app.window.get(), QStringLiteral("Delete this design?"), QStringLiteral("Vase"),
                                      {{QStringLiteral("Cancel"), 0, false}, {QStringLiteral("Delete"), 1, true}},
                                      dismissed, [&](int a) { answers.push_back(a); });
        QVERIFY(answers.empty()); // open() returned without waiting
        QVERIFY(dialog->isModal());
        QCOMPARE(QAccessible::queryAccessibleInterface(dialog)->role(), QAccessible::Dialog);
        QCOMPARE(QAccessible::queryAccessibleInterface(dialog)->text(QAccessible::Name),
                 QStringLiteral("Delete this design?"));
        // Choice buttons are found by object name; choice1 is the Delete button here.
        QTest::mouseClick(dialog->findChild<VtButton*>(QStringLiteral("choice1")), Qt::LeftButton);
        QCOMPARE(answers, std::vector<int>{1});

        // The QPointer turns null once the dialog is deleted, which the QTRY below waits for.
        QPointer<VtDialog> second = openDialog(app.window.get(), QStringLiteral("Q"), {}, {{QStringLiteral("OK"), 1, true}},
                                               dismissed, [&](int a) { answers.push_back(a); });
        QTest::keyClick(second.data(), Qt::Key_Escape);
        QCOMPARE(answers, (std::vector<int>{1, dismissed}));
        QTRY_VERIFY(second.isNull()); // closed dialogs go away

        // An owner that is gone by the answer gets no callback.
        auto* owner = new QWidget(app.window.get());
        VtDialog* orphan = openDialog(owner, QStringLiteral("Q"), {}, {{QStringLiteral("OK"), 1, true}}, dismissed,
                                      [&](int a) { answers.push_back(a); });
        // Deleting the owner before the answer means answer(1) must leave the count at 2.
        delete owner;
        orphan->answer(1);
        QCOMPARE(answers.size(), std::size_t(2));
    }

    void textDialogGivesTheFieldOrNothing()
    {
        UiHome home;
        UiApp app(home);
        std::vector<std::optional<QString>> answers;
        VtDialog* dialog = openTextDialog(app.window.get(), QStringLiteral("Design name"), QStringLiteral("Lamp 3"),
                                          QStringLiteral("Cancel"), QStringLiteral("Save"),
                                          [&](std::optional<QString> t) { answers.push_back(t); });
        // The dialog's field starts with the given text.
        QCOMPARE(dialog->field()->text(), QStringLiteral("Lamp 3"));
        dialog->field()->setText(QStringLiteral("Salón"));
        // Return accepts the dialog and passes on the edited field text.
        QTest::keyClick(dialog->field(), Qt::Key_Return);
        dialog = openTextDialog(app.window.get(), QStringLiteral("Design name"), {}, QStringLiteral("Cancel"),
                                QStringLiteral("Save"), [&](std::optional<QString> t) { answers.push_back(t); });
        // choice0 is the Cancel button here, and it answers std::nullopt.
        QTest::mouseClick(dialog->findChild<VtButton*>(QStringLiteral("choice0")), Qt::LeftButton);
        QCOMPARE(answers, (std::vector<std::optional<QString>>{QStringLiteral("Salón"), std::nullopt}));
    }

    void snackBarFloatsAtTheBottomAndGoesAway()
    {
        UiHome home;
        UiApp app(home);
        // A screen with nothing but its title bar: the message has the bottom to itself.
        app.nav()->push(new ProbeScreen(app.window->scope(), true));
        SnackBar* snack = app.nav()->snackBar();
        // The second argument is how long the message stays, in milliseconds; it is kept short so
        // the final QTRY sees it hide within its default timeout.
        snack->show(QStringLiteral("Design saved"), 150);
        QVERIFY(snack->isVisible());
        QCOMPARE(snack->text(), QStringLiteral("Design saved"));
        // The bottom edge lies within 40 px of the navigator's bottom.
        QVERIFY(snack->geometry().bottom() > app.nav()->height() - 40);
        // The message is centred horizontally to within one pixel.
        QVERIFY(std::abs(snack->geometry().center().x() - app.nav()->rect().center().x()) <= 1);
        // A new message replaces the old one.
        snack->show(QStringLiteral("The photo could not be opened."), 150);
        QCOMPARE(snack->text(), QStringLiteral("The photo could not be opened."));
        QTRY_VERIFY(!snack->isVisible());
    }

    // A message never hides a control: in the editor it lies over the
    // preview, clear of the panel and its export button, wide or stacked; on
    // the home screen it keeps clear of the cards.
    void snackBarCoversNoControl()
    {
        UiHome home;
        // One stored lamp design puts a card on the home screen for the message to keep clear of.
        home.store(Json{{"language", "en"}, {"designs", Json::array({designJson("l1", DesignKind::lamp, "Vase")})}});
        UiApp app(home);
        SnackBar* snack = app.nav()->snackBar();
        // A long translated message checks placement when the text needs more room.
        const QString longMessage = QString::fromStdString(Tr("en")("crop_auto_done"));
        // Sixty seconds keeps the message up for the whole test; it is hidden by hand at the end.
        snack->show(longMessage, 60000);
        // QTRY allows time for the message to place itself after the layouts settle.
        QTRY_VERIFY(coveredControls(app.nav()->top(), app.nav(), snack->geometry()).isEmpty());

        app.top<HomeScreen>()->open("l1");
        auto* editor = app.top<EditorScreen>();
        QVERIFY(editor);
        // The export button only counts as a control once it is enabled, so the test waits up to
        // 30 s for the editor to enable it before measuring.
        QTRY_VERIFY_WITH_TIMEOUT(editor->exportButton()->isEnabled(), 30000);
        // The four sizes cover both editor layouts. Sizes at least kSideBySideWidth wide put panel
        // and preview side by side, and narrower ones stack them.
        for (const QSize size : {QSize(1280, 720), QSize(900, 700), QSize(600, 800), QSize(480, 900)}) {
            app.window->resize(size);
            QTRY_COMPARE(app.nav()->size(), size);
            // Checks that the layout switched before the message is placed.
            QTRY_COMPARE(editor->sideBySide(), size.width() >= EditorScreen::kSideBySideWidth);
            for (const QString& text : {QStringLiteral("Design saved"), longMessage}) {
                snack->show(text, 60000);
                QTest::qWait(20); // layouts settle, the message places itself again
                const QRect box = snack->geometry();
                const QString where = QStringLiteral("%1x%2, %3").arg(size.width()).arg(size.height()).arg(text.left(12));
                // The message must be visible and lie entirely inside the navigator.
                QVERIFY2(snack->isVisible() && app.nav()->rect().contains(box), qPrintable(where));
                // Minimum size, so the message never shrinks below 240 by 40 px to fit.
                QVERIFY2(box.height() >= 40 && box.width() >= 240, qPrintable(where));
                const QStringList covered = coveredControls(editor, app.nav(), box);
                QVERIFY2(covered.isEmpty(), qPrintable(where + QStringLiteral(" covers ") + covered.join(QStringLiteral(", "))));
                // Over the preview: what the user is looking at, not what they work with.
                const QRect preview(editor->viewer()->mapTo(app.nav(), QPoint()), editor->viewer()->size());
                QVERIFY2(preview.contains(box), qPrintable(where));
            }
        }
        // Hidden by hand, since its sixty seconds would outlast the test.
        snack->hide();
    }

    // The glow fades to the background at every corner, whatever the window's
    // shape, and stays blue in the middle.
    void glowEndsAtTheBackgroundInEveryCorner()
    {
        const QColor background = QColor::fromRgba(color::background);
        // Five shapes cover wide, very wide, tall, very tall and square windows.
        for (const QSize size : {QSize(1280, 720), QSize(1920, 600), QSize(600, 800), QSize(400, 1400), QSize(300, 300)}) {
            // A bare scaffold with no app; resize and grab draw it offscreen at each size.
            VtScaffold scaffold;
            scaffold.setBody(new QWidget);
            scaffold.resize(size);
            const QImage picture = scaffold.grab().toImage();
            const QString where = QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
            for (const QPoint corner : {QPoint(0, 0), QPoint(size.width() - 1, 0), QPoint(0, size.height() - 1),
                                        QPoint(size.width() - 1, size.height() - 1)}) {
                const QColor c = picture.pixelColor(corner);
                // Each channel may differ from the background by at most 1.
                QVERIFY2(std::abs(c.red() - background.red()) <= 1 && std::abs(c.green() - background.green()) <= 1 &&
                             std::abs(c.blue() - background.blue()) <= 1,
                         qPrintable(where + QStringLiteral(" corner %1,%2 is %3").arg(corner.x()).arg(corner.y()).arg(c.name())));
            }
            const QColor middle = picture.pixelColor(size.width() / 2, size.height() / 2);
            // The middle must be at least 20 units bluer than the background.
            QVERIFY2(middle.blue() >= background.blue() + 20, qPrintable(where));
        }
    }

    void themeChangeFadesOverTwoHundredMilliseconds()
    {
        UiHome home;
        UiApp app(home);
        QVERIFY(QTest::qWaitForWindowExposed(app.window.get()));
        // Counts the navigator's direct children that are visible and let mouse events pass
        // through, which is how the fade overlay is recognised.
        auto overlays = [&] {
            int n = 0;
            for (QWidget* child : app.nav()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
                n += child->testAttribute(Qt::WA_TransparentForMouseEvents) && child->isVisible();
            return n;
        };
        QCOMPARE(overlays(), 0);
        QPalette changed = VtTheme::palette();
        changed.setColor(QPalette::Window, QColor(0x10, 0x20, 0x30));
        QElapsedTimer clock;
        clock.start();
        // The new palette applies to the application at once, while a single overlay shows the old
        // look fading out.
        app.window->setThemePalette(changed);
        QCOMPARE(QApplication::palette().color(QPalette::Window), QColor(0x10, 0x20, 0x30));
        QCOMPARE(overlays(), 1); // the old look, fading out over the new one
        QTRY_COMPARE(overlays(), 0);
        // The overlay lasted at least the fade time.
        QVERIFY(clock.elapsed() >= VitrelleApp::kThemeFadeMilliseconds);
        // The application palette belongs to the whole process, so it is put back for the tests
        // that follow.
        QApplication::setPalette(VtTheme::palette());
    }

    void languageSwitchRerendersEveryScreenInPlace()
    {
        UiHome home;
        home.store(Json{{"language", "en"}, {"designs", Json::array({designJson("a", DesignKind::lamp, "")})}});
        UiApp app(home);
        auto* homeScreen = app.top<HomeScreen>();
        QVERIFY(homeScreen);
        homeScreen->openSettings();
        auto* settings = app.top<SettingsScreen>();
        QVERIFY(settings);
        auto* slider = new ParamSlider({QStringLiteral("Frame"), 1.5, 0, 10, "mm", 1, 0, app.state->language()});
        // With the slider as the connection's context, the connection ends when the slider is
        // deleted.
        QObject::connect(app.state.get(), &AppState::stateChanged, slider,
                         [&, slider] { slider->setLanguage(app.state->language()); });
        QCOMPARE(slider->valueText(), QStringLiteral("1.5 mm"));
        QCOMPARE(settings->scaffold()->title(), QStringLiteral("Settings"));

        // The German chip, by its own label.
        Chip* deutsch = nullptr;
        // The chip is found by its label, not its position; if more than one matched, the last
        // would win.
        for (Chip* chip : settings->languages()->chips())
            if (chip->text() == QStringLiteral("Deutsch"))
                deutsch = chip;
        QVERIFY(deutsch);
        QTest::mouseClick(deutsch, Qt::LeftButton);

        // The language switch re-renders in place rather than replacing the settings screen.
        QCOMPARE(app.nav()->top(), settings); // still here
        QCOMPARE(settings->scaffold()->title(), QStringLiteral("Einstellungen"));
        QCOMPARE(settings->languages()->selectedChip(), deutsch);
        QCOMPARE(slider->valueText(), QStringLiteral("1,5 mm"));
        // The screen below changed too, and so did Qt's own texts and the locale.
        QCOMPARE(homeScreen->designCards().front()->title(), QStringLiteral("Lampe"));
        QCOMPARE(homeScreen->tagline()->text(), QString::fromStdString(Tr("de")("tagline")));
        QVERIFY(app.window->hasToolkitTranslation());
        QCOMPARE(QCoreApplication::translate("QFileDialog", "Back"), QStringLiteral("Zurück"));
        QCOMPARE(settings->scaffold()->backButton()->toolTip(), QStringLiteral("Zurück"));
        QCOMPARE(QLocale().language(), QLocale::German);
        // Back in English, Qt's texts follow.
        app.state->setLanguage("en");
        QVERIFY(!app.window->hasToolkitTranslation());
        QCOMPARE(settings->scaffold()->backButton()->toolTip(), QStringLiteral("Back"));
        // The slider has no parent, so the test deletes it itself.
        delete slider;
    }
};

// QTEST_MAIN creates the application object and runs every private slot as a test.
QTEST_MAIN(ShellTest)
#include "shell_test.moc"
