// The filament section of the settings, driven offscreen as a user would:
// the light-through slider by keyboard, the step chosen on a printed test
// strip, and the strip itself exported through the real export path.
#include <QFile>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>

#include "core/photo/tone_model.h"
#include "ui/screens/home/home_screen.h"
#include "ui/screens/settings_screen.h"
#include "ui/shell/dialogs.h"
#include "ui/widgets/button.h"
#include "ui/widgets/chip.h"
#include "ui/widgets/chip_selector.h"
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
