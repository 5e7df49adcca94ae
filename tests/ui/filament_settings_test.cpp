// The filament section of the settings, driven offscreen as a user would:
// the light-through slider by keyboard, the step chosen on a printed test
// strip, the strip itself exported through the real export path, and the
// colour filaments' list with its edit dialog.
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>

#include "core/photo/tone_model.h"
#include "ui/screens/filament_list.h"
#include "ui/screens/home/home_screen.h"
#include "ui/screens/settings_screen.h"
#include "ui/shell/dialogs.h"
#include "ui/widgets/button.h"
#include "ui/widgets/chip.h"
#include "ui/widgets/chip_selector.h"
#include "ui/widgets/icon_button.h"
#include "ui/widgets/param_slider.h"
#include "ui/string_conversion.h"
#include "ui_support.h"

namespace vt {

using test::UiApp;
using test::UiHome;

namespace {

SettingsScreen* openSettings(UiApp& app)
{
    app.top<HomeScreen>()->openSettings();
    return app.top<SettingsScreen>();
}

// The stored state as the settings file holds it.
Json storedState(const UiHome& home)
{
    const QSettings settings(home.storePath(), QSettings::IniFormat);
    return Json::parse(settings.value(QString::fromLatin1(kStateKey)).toString().toStdString(), nullptr, false);
}

Chip* chipOf(ChipSelector* chips, const QString& value)
{
    for (Chip* chip : chips->chips())
        if (chip->value() == value)
            return chip;
    return nullptr;
}

std::vector<std::string> namesOf(const std::vector<Filament>& list)
{
    std::vector<std::string> names;
    for (const Filament& f : list)
        names.push_back(f.name);
    return names;
}

// Presses a control as the keyboard does: focus, then Space.
void press(QWidget* control)
{
    control->setFocus(Qt::TabFocusReason);
    QTest::keyClick(control, Qt::Key_Space);
}

} // namespace

class FilamentSettingsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { test::setUpToolkit(); }

    void sliderMovesByKeyboardAndIsStoredOnlyAwayFromTheDefault()
    {
        UiHome home;
        home.store({{"language", "de"}, {"designs", Json::array()}});
        UiApp app(home, "de");
        SettingsScreen* settings = openSettings(app);
        QVERIFY(settings);
        ParamSlider* slider = settings->lightPerMm();
        QCOMPARE(slider->spec().label, QStringLiteral("Licht durch 1 mm"));
        QCOMPARE(slider->valueText(), QStringLiteral("50 %"));
        QVERIFY(!test::accessible(slider)->text(QAccessible::Name).isEmpty());

        slider->setFocus(Qt::TabFocusReason);
        QTest::keyClick(slider, Qt::Key_Left);
        QTest::keyClick(slider, Qt::Key_Left);
        QCOMPARE(app.state->lightPerMm(), 0.48);
        QTRY_COMPARE(slider->valueText(), QStringLiteral("48 %"));
        app.state->waitForSaves();
        QCOMPARE(storedState(home)[kLightPerMmKey].get<double>(), 0.48);

        QTest::keyClick(slider, Qt::Key_End);
        QCOMPARE(app.state->lightPerMm(), kMaxLightPerMm);
        QTest::keyClick(slider, Qt::Key_Right);
        QCOMPARE(app.state->lightPerMm(), kMaxLightPerMm);
        QTest::keyClick(slider, Qt::Key_Home);
        QCOMPARE(app.state->lightPerMm(), kMinLightPerMm);

        // Back at 50 %, the stored text is what it was before the setting existed.
        slider->moveTo(50);
        app.state->waitForSaves();
        QVERIFY(!storedState(home).contains(kLightPerMmKey));
    }

    void stepChosenOnTheStripSetsTheLightPerMm()
    {
        UiHome home;
        home.store({{"language", "es"}, {"designs", Json::array()}});
        UiApp app(home, "es");
        SettingsScreen* settings = openSettings(app);
        ChipSelector* steps = settings->wedgeSteps();
        QCOMPARE(steps->accessibleName(), qs(Tr("es")("wedge_choose")));
        // Steps 2 to 8: step 1 is the reference the others are compared with.
        QCOMPARE(steps->chips().size(), std::size_t(7));
        QCOMPARE(steps->chips().front()->text(), QStringLiteral("2 · 0,8 mm"));
        QVERIFY2(steps->current().isEmpty(), "50 % is no step of the strip");

        struct Case {
            const char* step;
            double perMm;
            const char* shown;
        };
        for (const Case c : {Case{"6", 0.71, "71 %"}, Case{"3", 0.42, "42 %"}, Case{"2", 0.2, "20 %"}}) {
            Chip* chip = chipOf(steps, QString::fromLatin1(c.step));
            QVERIFY(chip);
            chip->setFocus(Qt::TabFocusReason);
            QTest::keyClick(chip, Qt::Key_Space);
            QCOMPARE(app.state->lightPerMm(), c.perMm);
            QTRY_COMPARE(settings->lightPerMm()->valueText(), QString::fromUtf8(c.shown));
            QTRY_COMPARE(steps->current(), QString::fromLatin1(c.step));
        }
    }

    // The list shows the defaults in every language, each button named for a
    // screen reader; moving a filament by keyboard reorders and stores the
    // list, the focus following the filament; back in the default order the
    // stored text is the one of a user who never touched it.
    void colourFilamentsAreListedAndReorderedByKeyboard()
    {
        for (const char* language : {"es", "en", "fr", "de"}) {
            UiHome home;
            home.store({{"language", language}, {"designs", Json::array()}});
            UiApp app(home, language);
            const Tr tr(language);
            SettingsScreen* settings = openSettings(app);
            FilamentList* list = settings->filaments();
            QCOMPARE(list->rows().size(), kMaxFilaments);
            for (std::size_t i = 0; i < kMaxFilaments; ++i)
                QCOMPARE(list->rows()[i].widget->isVisibleTo(settings), i < 4);
            const FilamentList::Row& white = list->rows()[0];
            QCOMPARE(white.name->text(), QStringLiteral("White"));
            QCOMPARE(white.light->text(), qs(tr("filament_light", {{"r", "50"}, {"g", "50"}, {"b", "48"}})));
            QCOMPARE(white.swatch->colour(), QColor(0xF4, 0xF4, 0xF0));
            QCOMPARE(white.down->accessibleName(), qs(tr("filament_down", {{"name", "White"}})));
            QCOMPARE(white.remove->accessibleName(), qs(tr("filament_remove", {{"name", "White"}})));
            QVERIFY2(!white.up->isEnabled(), "the first cannot go higher");
            QVERIFY(!list->rows()[3].down->isEnabled());
            QCOMPARE(list->addButton()->accessibleName(), qs(tr("filament_add")));
        }

        UiHome home;
        home.store({{"language", "en"}, {"designs", Json::array()}});
        UiApp app(home, "en");
        FilamentList* list = openSettings(app)->filaments();
        app.state->saveDesign(Design("a", DesignKind::lamp));
        app.state->waitForSaves();
        const std::string untouched = QSettings(home.storePath(), QSettings::IniFormat)
                                          .value(QString::fromLatin1(kStateKey)).toString().toStdString();

        press(list->rows()[0].down);
        QCOMPARE(namesOf(app.state->filaments()), (std::vector<std::string>{"Cyan", "White", "Magenta", "Yellow"}));
        QTRY_COMPARE(list->rows()[1].name->text(), QStringLiteral("White"));
        QVERIFY2(list->rows()[1].down->hasFocus(), "the focus follows White");
        QTest::keyClick(list->rows()[1].down, Qt::Key_Space);
        QTest::keyClick(list->rows()[2].down, Qt::Key_Space);
        QCOMPARE(namesOf(app.state->filaments()), (std::vector<std::string>{"Cyan", "Magenta", "Yellow", "White"}));
        QVERIFY2(list->rows()[3].up->hasFocus(), "at the end of the list the focus goes to the button that still works");
        app.state->waitForSaves();
        QCOMPARE(storedState(home)[kFilamentsKey].size(), std::size_t(4));

        for (int i = 3; i > 0; --i)
            press(list->rows()[static_cast<std::size_t>(i)].up);
        QCOMPARE(app.state->filaments(), defaultFilaments());
        app.state->waitForSaves();
        QCOMPARE(QSettings(home.storePath(), QSettings::IniFormat)
                     .value(QString::fromLatin1(kStateKey)).toString().toStdString(),
                 untouched);
    }

    // Removing goes as far as the last white filament, which stays with a
    // line saying why; the focus stays in the list.
    void theLastWhiteFilamentIsKept()
    {
        UiHome home;
        home.store({{"language", "fr"}, {"designs", Json::array()}});
        UiApp app(home, "fr");
        FilamentList* list = openSettings(app)->filaments();
        QVERIFY(list->problem()->isHidden());

        press(list->rows()[0].remove);
        QCOMPARE(app.state->filaments(), defaultFilaments());
        QVERIFY(list->problem()->isVisibleTo(list));
        QCOMPARE(list->problem()->text(), qs(Tr("fr")("filament_last_white")));

        press(list->rows()[2].remove);
        QCOMPARE(namesOf(app.state->filaments()), (std::vector<std::string>{"White", "Cyan", "Yellow"}));
        QVERIFY2(list->problem()->isHidden(), "a change that went through clears the line");
        QVERIFY(list->rows()[2].edit->hasFocus());
        QTRY_VERIFY(!list->rows()[3].widget->isVisibleTo(list));
    }

    // Adding opens the dialog with a free name; Enter saves. At eight the
    // list is full and says so instead of opening the dialog.
    void filamentsAreAddedUpToEight()
    {
        UiHome home;
        home.store({{"language", "de"}, {"designs", Json::array()}});
        UiApp app(home, "de");
        FilamentList* list = openSettings(app)->filaments();
        for (std::size_t n = 5; n <= kMaxFilaments; ++n) {
            QSignalSpy closed(list, &FilamentList::dialogClosed);
            press(list->addButton());
            QVERIFY(list->dialog());
            QCOMPARE(list->dialog()->windowTitle(), qs(Tr("de")("filament_new")));
            QTRY_VERIFY(list->nameField()->hasFocus());
            QCOMPARE(list->nameField()->text(), QStringLiteral("Filament %1").arg(n));
            QTest::keyClick(list->nameField(), Qt::Key_Return);
            QVERIFY(closed.count() == 1 || closed.wait());
            QCOMPARE(app.state->filaments().size(), n);
        }
        QTRY_VERIFY(list->rows()[7].widget->isVisibleTo(list));
        press(list->addButton());
        QVERIFY(!list->dialog());
        QCOMPARE(list->problem()->text(), qs(Tr("de")("filament_full", {{"n", "8"}})));
        QCOMPARE(app.state->filaments().size(), kMaxFilaments);
    }

    // The dialog keeps what it cannot save open with the reason, and saves
    // what the keyboard changed.
    void theEditDialogRefusesWhatCannotBeSaved()
    {
        UiHome home;
        home.store({{"language", "en"}, {"designs", Json::array()}});
        UiApp app(home, "en");
        FilamentList* list = openSettings(app)->filaments();
        const Tr tr("en");
        struct Case {
            const char* name;
            int row;
            QString filamentName, colour;
            int red; // percent, or -1 to keep
            const char* reason;
        };
        const Case cases[] = {
            {"empty name", 1, QStringLiteral("  "), QStringLiteral("#009FDF"), -1, "filament_name_empty"},
            {"name of another", 1, QStringLiteral("Magenta"), QStringLiteral("#009FDF"), -1, "filament_name_taken"},
            {"colour by name", 1, QStringLiteral("Cyan"), QStringLiteral("cyan"), -1, "filament_colour_bad"},
            {"the only white dyed", 0, QStringLiteral("White"), QStringLiteral("#F4F4F0"), 5, "filament_last_white"},
        };
        for (const Case& c : cases) {
            QSignalSpy closed(list, &FilamentList::dialogClosed);
            press(list->rows()[static_cast<std::size_t>(c.row)].edit);
            VtDialog* dialog = list->dialog();
            QVERIFY2(dialog, c.name);
            list->nameField()->setText(c.filamentName);
            list->colourField()->setText(c.colour);
            if (c.red >= 0)
                list->lightField(0)->setValue(c.red);
            QTest::keyClick(list->nameField(), Qt::Key_Return);
            QVERIFY2(dialog->isVisible(), c.name);
            QCOMPARE(dialog->bodyLabel()->text(), qs(tr(c.reason)));
            dialog->answer(0);
            QVERIFY(closed.count() == 1 || closed.wait());
            QCOMPARE(app.state->filaments(), defaultFilaments());
        }

        press(list->rows()[1].edit);
        list->nameField()->setText(QStringLiteral("Teal"));
        QSpinBox* green = list->lightField(1);
        green->setFocus(Qt::TabFocusReason);
        QCOMPARE(green->accessibleName(), qs(tr("light_green")));
        QTest::keyClick(green, Qt::Key_Down);
        QTest::keyClick(list->colourField(), Qt::Key_Return);
        QTRY_VERIFY(!list->dialog());
        const Filament& teal = app.state->filaments()[1];
        QCOMPARE(teal.name, std::string("Teal"));
        QCOMPARE(teal.lightPerMm[1], 0.59);
        QTRY_COMPARE(list->rows()[1].name->text(), QStringLiteral("Teal"));
    }

    void testStripIsExportedHandedOverAndExplained()
    {
        UiHome home;
        home.store({{"language", "en"}, {"designs", Json::array()}});
        test::ScriptedDialogs dialogs;
        const QString target = home.documents() + QStringLiteral("/strip");
        dialogs.saves = {target};
        UiApp app(home, "en", true, &dialogs);
        SettingsScreen* settings = openSettings(app);
        SecondaryButton* print = settings->testStripButton();
        QCOMPARE(print->accessibleName(), QStringLiteral("Print a test strip"));
        QSignalSpy finished(settings, &SettingsScreen::testStripFinished);
        print->setFocus(Qt::TabFocusReason);
        QTest::keyClick(print, Qt::Key_Space);
        QVERIFY2(!print->isEnabled(), "one strip at a time");
        QVERIFY(finished.wait(30000));
        QVERIFY(print->isEnabled());
        QCOMPARE(dialogs.suggestedName, QStringLiteral("Test_strip.stl"));
        QVERIFY(QFile(target + QStringLiteral(".stl")).size() > 0);

        VtDialog* done = settings->doneDialog();
        QVERIFY(done);
        QStringList texts;
        for (QLabel* paragraph : done->paragraphs())
            texts << paragraph->text();
        QVERIFY2(texts.contains(qs(Tr("en")("tips_wedge"))), qPrintable(texts.join(QLatin1Char('\n'))));
        QVERIFY(texts.join(QLatin1Char('\n')).contains(QStringLiteral("Steps, by their notches: 1: 0.4 mm")));
        done->answer(3);
    }

    // The language is changed on this very screen while the strip is being
    // made: the dialog made once it is done speaks the new one throughout.
    void testStripDoneDialogSpeaksTheLanguageOfTheMoment()
    {
        UiHome home;
        home.store({{"language", "en"}, {"designs", Json::array()}});
        test::ScriptedDialogs dialogs;
        dialogs.saves = {home.documents() + QStringLiteral("/strip")};
        UiApp app(home, "en", true, &dialogs);
        SettingsScreen* settings = openSettings(app);
        QSignalSpy finished(settings, &SettingsScreen::testStripFinished);
        QTest::mouseClick(settings->testStripButton(), Qt::LeftButton);
        QVERIFY(!settings->testStripButton()->isEnabled());
        Chip* deutsch = chipOf(settings->languages(), QStringLiteral("de"));
        QVERIFY(deutsch);
        deutsch->setFocus(Qt::TabFocusReason);
        QTest::keyClick(deutsch, Qt::Key_Space);
        QCOMPARE(app.state->language(), std::string("de"));
        QVERIFY(finished.wait(30000));

        VtDialog* done = settings->doneDialog();
        QVERIFY(done);
        const Tr de("de");
        QCOMPARE(done->windowTitle(), qs(de("export_done")));
        QStringList texts;
        for (QLabel* paragraph : done->paragraphs())
            texts << paragraph->text();
        QVERIFY2(texts.contains(qs(de("tips_wedge"))), qPrintable(texts.join(QLatin1Char('\n'))));
        QVERIFY2(texts.join(QLatin1Char('\n')).contains(QStringLiteral("Stufen, nach ihren Kerben: 1: 0,4 mm")),
                 qPrintable(texts.join(QLatin1Char('\n'))));
        done->answer(3);
    }
};

} // namespace vt

QTEST_MAIN(vt::FilamentSettingsTest)
#include "filament_settings_test.moc"
