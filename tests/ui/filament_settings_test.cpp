// The filament section of the settings, driven offscreen as a user would:
// the light-through slider by keyboard, the step chosen on a printed test
// strip, the strip itself exported through the real export path, the
// colour filaments' list with its edit dialog, their colour card exported the
// same way, and their calibration from a photo of that card drawn by the
// stack model.
#include <QDir>
#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>

#include "core/kinds/colour_card.h"
#include "core/photo/tone_model.h"
#include "support/card_photo.h"
#include "support/image_fixtures.h"
#include "ui/screens/card_calibration.h"
#include "ui/screens/crop_screen.h"
#include "ui/screens/filament_list.h"
#include "ui/screens/home/home_screen.h"
#include "ui/screens/settings_screen.h"
#include "ui/shell/dialogs.h"
#include "ui/shell/navigator.h"
#include "ui/shell/snack_bar.h"
#include "ui/widgets/crop_area.h"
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

// Asks the home screen to open the settings and returns whatever screen is then on top as a
// SettingsScreen; the tests that rely on it go on to use the result, and the slider test checks it
// with QVERIFY first.
SettingsScreen* openSettings(UiApp& app)
{
    app.top<HomeScreen>()->openSettings();
    return app.top<SettingsScreen>();
}

// The stored state as the settings file holds it.
Json storedState(const UiHome& home)
{
    // Reads the settings file that the UiHome keeps, in INI format, and parses the JSON text
    // stored under kStateKey. Parsing is told not to throw, so an entry that is missing or
    // unreadable shows up as a failed comparison in the test rather than as an exception.
    const QSettings settings(home.storePath(), QSettings::IniFormat);
    return Json::parse(settings.value(QString::fromLatin1(kStateKey)).toString().toStdString(), nullptr, false);
}

// Returns the first chip whose value matches, or nullptr when none does. Callers check the result
// with QVERIFY before pressing it.
Chip* chipOf(ChipSelector* chips, const QString& value)
{
    for (Chip* chip : chips->chips())
        if (chip->value() == value)
            return chip;
    return nullptr;
}

// Keeps the filaments' order, so tests can compare the whole ordering of the list with one
// QCOMPARE.
std::vector<std::string> namesOf(const std::vector<Filament>& list)
{
    std::vector<std::string> names;
    for (const Filament& f : list)
        names.push_back(f.name);
    return names;
}

// The defaults as a card's photo shows them truly, the white letting `white`
// through: every value away from the one in force, so a fit that echoed
// those would fail.
constexpr std::array<double, 3> kTrueWhite{0.56, 0.52, 0.47};
// The four rows of `light` are assigned by index to the defaults in their order, White, Cyan,
// Magenta, Yellow, so only White's values depend on the argument. Each value differs from the
// defaults, so a fit that only returned the values already in force would miss the truth.
std::vector<Filament> trueFilaments(const std::array<double, 3>& white = kTrueWhite)
{
    std::vector<Filament> truth = defaultFilaments();
    const std::array<double, 3> light[] = {white, {0.06, 0.53, 0.83}, {0.47, 0.05, 0.41}, {0.91, 0.70, 0.08}};
    for (std::size_t i = 0; i < truth.size(); ++i)
        truth[i].lightPerMm = light[i];
    return truth;
}

// Writes `pixels` as a PNG file at `path`.
void writePng(const Pixels& pixels, const QString& path)
{
    // QImage wraps the Pixels buffer without copying it, with a stride of four bytes a pixel. It
    // is saved while `pixels` is still alive. A failing QVERIFY here returns from this helper
    // only, but the failure is still recorded against the running test.
    QImage image(pixels.rgba().data(), pixels.w(), pixels.h(), pixels.w() * 4, QImage::Format_RGBA8888);
    QVERIFY(image.save(path, "PNG"));
}

// A photo of the default filaments' card held against a lamp brighter on one
// side, blurred and noisy, with the dark room around it, when they truly are
// `truth`; `card` gets where the card lies in it.
QString cardPhoto(const QString& dir, const std::vector<Filament>& truth, CropRect& card)
{
    test::Camera camera;
    // The lamp's brightness falls off linearly across the image: 0.55 + 0.35x − 0.1y, so (0,0)
    // gives 0.55, (1,0) gives 0.90 and (0,1) gives 0.45.
    camera.lamp = [](double x, double y) { return 0.55 + 0.35 * x - 0.1 * y; };
    camera.blur = 2;
    camera.noise = 2;
    // Renders the card laid out for the default filaments as if their real light values were
    // `truth`, so the fit has to recover `truth` from the picture.
    const Pixels shot = test::photograph(colourCard(defaultFilaments()), truth, camera);
    // Pads the shot by 60 pixels on the left and right and 40 on the top and bottom. A 400×300
    // shot, for example, becomes 520×380.
    const int left = 60, top = 40, w = shot.w() + 2 * left, h = shot.h() + 2 * top;
    // The buffer starts at 255 everywhere, and the loop below only writes channels 0 to 2, so
    // every pixel keeps an opaque alpha.
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(w) * h * 4, 255);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            std::uint8_t* at = &rgba[(static_cast<std::size_t>(y) * w + x) * 4];
            // Pixels inside the pad window are copied from the shot at the offset (x − left, y −
            // top); the others become the dark grey 20 that stands for the room.
            const bool inside = x >= left && x < left + shot.w() && y >= top && y < top + shot.h();
            const std::uint8_t* from =
                inside ? &shot.rgba()[(static_cast<std::size_t>(y - top) * shot.w() + (x - left)) * 4] : nullptr;
            for (int c = 0; c < 3; ++c)
                at[c] = from ? from[c] : 20;
        }
    // The card's place is given as fractions of the padded image. With a 400-wide shot, left is
    // 60/520 ≈ 0.115 and right is 460/520 ≈ 0.885; the crop test later feeds exactly this
    // rectangle to the crop area.
    card = {double(left) / w, double(top) / h, double(left + shot.w()) / w, double(top + shot.h()) / h};
    const QString path = dir + QStringLiteral("/card.png");
    writePng(Pixels(w, h, std::move(rgba)), path);
    return path;
}

// The texts of a dialog's paragraphs, one a line.
QString textsOf(VtDialog* dialog)
{
    // Paragraphs with empty text are skipped, so the joined text has no blank lines.
    QStringList texts;
    for (QLabel* paragraph : dialog->paragraphs())
        if (!paragraph->text().isEmpty())
            texts << paragraph->text();
    return texts.join(QLatin1Char('\n'));
}

// The light a calibration dialog shows after "→" for filament `name`, per channel, in percent.
std::vector<int> shownAfter(VtDialog* dialog, const QString& name)
{
    std::vector<int> values;
    // Only the paragraph that starts with "name:" is read, so one filament's numbers never mix
    // with another's.
    for (QLabel* paragraph : dialog->paragraphs()) {
        if (!paragraph->text().startsWith(name + QLatin1Char(':')))
            continue;
        // The pattern is compiled once for all calls. Each "→ n" in the paragraph gives one value
        // in order. A line such as "White: red 50 → 56, green 50 → 52, blue 48 → 47" would give
        // {56, 52, 47}, one per channel.
        static const QRegularExpression after(QStringLiteral("→ (\\d+)"));
        for (auto match = after.globalMatch(paragraph->text()); match.hasNext();)
            values.push_back(match.next().captured(1).toInt());
    }
    return values;
}

// Presses a control as the keyboard does: focus, then Space.
void press(QWidget* control)
{
    // Setting the focus first with the Tab reason puts the control where keyboard use would; the
    // tests then check where the focus moves after the press.
    control->setFocus(Qt::TabFocusReason);
    QTest::keyClick(control, Qt::Key_Space);
}

} // namespace

// A Qt Test class whose private slots QTEST_MAIN runs one after another. Each test builds its own
// UiHome and UiApp, so no stored state carries over from one test to the next.
class FilamentSettingsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs once, before any test slot.
    void initTestCase() { test::setUpToolkit(); }

    void sliderMovesByKeyboardAndIsStoredOnlyAwayFromTheDefault()
    {
        UiHome home;
        home.store({{"language", "de"}, {"designs", Json::array()}});
        UiApp app(home, "de");
        SettingsScreen* settings = openSettings(app);
        QVERIFY(settings);
        // The slider starts at 50 % on a fresh store. Each Left key moves the value by one
        // percent, so two presses give 0.48.
        ParamSlider* slider = settings->lightPerMm();
        QCOMPARE(slider->spec().label, QStringLiteral("Licht durch 1 mm"));
        QCOMPARE(slider->valueText(), QStringLiteral("50 %"));
        QVERIFY(!test::accessible(slider)->text(QAccessible::Name).isEmpty());

        slider->setFocus(Qt::TabFocusReason);
        QTest::keyClick(slider, Qt::Key_Left);
        QTest::keyClick(slider, Qt::Key_Left);
        // The state changes at once, but the label is checked with QTRY, which keeps processing
        // events until the text matches or the wait times out.
        QCOMPARE(app.state->lightPerMm(), 0.48);
        QTRY_COMPARE(slider->valueText(), QStringLiteral("48 %"));
        // Saving happens later than the change, so the test waits for pending saves before reading
        // the file back.
        app.state->waitForSaves();
        QCOMPARE(storedState(home)[kLightPerMmKey].get<double>(), 0.48);

        // End and Home jump to the limits. A Right press at the maximum leaves the value at
        // kMaxLightPerMm, so the range is clamped.
        QTest::keyClick(slider, Qt::Key_End);
        QCOMPARE(app.state->lightPerMm(), kMaxLightPerMm);
        QTest::keyClick(slider, Qt::Key_Right);
        QCOMPARE(app.state->lightPerMm(), kMaxLightPerMm);
        QTest::keyClick(slider, Qt::Key_Home);
        QCOMPARE(app.state->lightPerMm(), kMinLightPerMm);

        // Back at 50 %, the stored text is what it was before the setting existed.
        slider->moveTo(50);
        app.state->waitForSaves();
        // Once the value is back at the default, the key is dropped from the stored state, not
        // written as 0.5.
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
        // No chip is selected at the start, because 50 % is not a value of any step.
        QVERIFY2(steps->current().isEmpty(), "50 % is no step of the strip");

        struct Case {
            const char* step;
            double perMm;
            const char* shown;
        };
        // The cases run one after another on the same screen, so each press changes the value away
        // from the previous step's: 6 gives 0.71, then 3 gives 0.42, then 2 gives 0.2. The
        // slider's label and the chip selection follow each one.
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
        // Each language gets a fresh home and app. The expected names and colours do not depend on
        // the language; only the translated texts do.
        for (const char* language : {"es", "en", "fr", "de"}) {
            UiHome home;
            home.store({{"language", language}, {"designs", Json::array()}});
            UiApp app(home, language);
            const Tr tr(language);
            SettingsScreen* settings = openSettings(app);
            FilamentList* list = settings->filaments();
            // All kMaxFilaments rows exist from the start, but only the first four, one per
            // default filament, are visible.
            QCOMPARE(list->rows().size(), kMaxFilaments);
            for (std::size_t i = 0; i < kMaxFilaments; ++i)
                QCOMPARE(list->rows()[i].widget->isVisibleTo(settings), i < 4);
            const FilamentList::Row& white = list->rows()[0];
            QCOMPARE(white.name->text(), QStringLiteral("White"));
            // The White row shows its light per channel in percent, 50, 50 and 48, and its swatch
            // is #F4F4F0, the same colour the edit test types back in.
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
        // Saving a design forces the state to be written, so `untouched` records the stored text
        // of a user who has never touched the filaments.
        app.state->saveDesign(Design("a", DesignKind::lamp));
        app.state->waitForSaves();
        const std::string untouched = QSettings(home.storePath(), QSettings::IniFormat)
                                          .value(QString::fromLatin1(kStateKey)).toString().toStdString();

        // Moving White down from the top swaps it with Cyan. The focus moves with White to the
        // down button of row 1.
        press(list->rows()[0].down);
        QCOMPARE(namesOf(app.state->filaments()), (std::vector<std::string>{"Cyan", "White", "Magenta", "Yellow"}));
        QTRY_COMPARE(list->rows()[1].name->text(), QStringLiteral("White"));
        QVERIFY2(list->rows()[1].down->hasFocus(), "the focus follows White");
        // These key clicks go to the rows where White now sits, 1 and then 2, which moves it to
        // the end of the list.
        QTest::keyClick(list->rows()[1].down, Qt::Key_Space);
        QTest::keyClick(list->rows()[2].down, Qt::Key_Space);
        QCOMPARE(namesOf(app.state->filaments()), (std::vector<std::string>{"Cyan", "Magenta", "Yellow", "White"}));
        // At the last row the down button is disabled, so the focus goes to that row's up button
        // instead.
        QVERIFY2(list->rows()[3].up->hasFocus(), "at the end of the list the focus goes to the button that still works");
        app.state->waitForSaves();
        // A list that differs from the default order is stored with all four entries.
        QCOMPARE(storedState(home)[kFilamentsKey].size(), std::size_t(4));

        // Pressing up on rows 3, 2 and 1 follows White back to the top: 3→2, 2→1, 1→0.
        for (int i = 3; i > 0; --i)
            press(list->rows()[static_cast<std::size_t>(i)].up);
        QCOMPARE(app.state->filaments(), defaultFilaments());
        app.state->waitForSaves();
        // The whole stored text must match the earlier baseline byte for byte, so restoring the
        // default order also has to remove any trace of the filaments from the store.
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

        // White is the only white filament, so removing it is refused. The list stays as it was
        // and the problem line shows the reason.
        press(list->rows()[0].remove);
        QCOMPARE(app.state->filaments(), defaultFilaments());
        QVERIFY(list->problem()->isVisibleTo(list));
        QCOMPARE(list->problem()->text(), qs(Tr("fr")("filament_last_white")));

        // Row 2 holds Magenta; its removal goes through and Yellow moves up into that row.
        press(list->rows()[2].remove);
        QCOMPARE(namesOf(app.state->filaments()), (std::vector<std::string>{"White", "Cyan", "Yellow"}));
        QVERIFY2(list->problem()->isHidden(), "a change that went through clears the line");
        // The focus lands on the edit button of the row that took the removed filament's place, so
        // it stays inside the list.
        QVERIFY(list->rows()[2].edit->hasFocus());
        // With three filaments left, the fourth row is hidden once the list updates.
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
        // Runs four times, from five to eight filaments. The proposed name carries the count the
        // list will have once the filament is added, for example "Filament 5".
        for (std::size_t n = 5; n <= kMaxFilaments; ++n) {
            // The spy is created before the press, so a close signal is caught even if it is
            // emitted at once.
            QSignalSpy closed(list, &FilamentList::dialogClosed);
            press(list->addButton());
            QVERIFY(list->dialog());
            QCOMPARE(list->dialog()->windowTitle(), qs(Tr("de")("filament_new")));
            QTRY_VERIFY(list->nameField()->hasFocus());
            QCOMPARE(list->nameField()->text(), QStringLiteral("Filament %1").arg(n));
            QTest::keyClick(list->nameField(), Qt::Key_Return);
            // The signal may already have arrived while the key was handled; otherwise the test
            // waits for it.
            QVERIFY(closed.count() == 1 || closed.wait());
            QCOMPARE(app.state->filaments().size(), n);
        }
        QTRY_VERIFY(list->rows()[7].widget->isVisibleTo(list));
        // At kMaxFilaments a further press opens no dialog. The problem line gives the limit
        // instead.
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
        // Each case opens a row's dialog, enters values the dialog must refuse, and then cancels.
        // A name made only of spaces counts as empty, a colour given by name is refused while hex
        // is accepted, and a red of 5 % on the only white filament would stop it counting as
        // white.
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
            // A red of −1 leaves the spin box as the dialog filled it.
            if (c.red >= 0)
                list->lightField(0)->setValue(c.red);
            QTest::keyClick(list->nameField(), Qt::Key_Return);
            // A refused save keeps the dialog open and puts the reason in its body text.
            QVERIFY2(dialog->isVisible(), c.name);
            QCOMPARE(dialog->bodyLabel()->text(), qs(tr(c.reason)));
            // Answer 0 closes the dialog without saving, so the list must still equal the
            // defaults.
            dialog->answer(0);
            QVERIFY(closed.count() == 1 || closed.wait());
            QCOMPARE(app.state->filaments(), defaultFilaments());
        }

        press(list->rows()[1].edit);
        list->nameField()->setText(QStringLiteral("Teal"));
        QSpinBox* green = list->lightField(1);
        green->setFocus(Qt::TabFocusReason);
        QCOMPARE(green->accessibleName(), qs(tr("light_green")));
        // One Down step from Cyan's green value gives 59 %, which is stored as 0.59. Return in the
        // colour field saves the dialog just as it does in the name field.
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
        // The scripted dialogs answer the save chooser with `target`. The export appends ".stl" to
        // it, which is where the test looks for the file.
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
        // The button stays disabled until the export finishes, so only one strip can be made at a
        // time.
        QVERIFY2(!print->isEnabled(), "one strip at a time");
        // Building the strip can take a while; the test waits up to 30 s for the finished signal.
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
        // The done dialog lists each step by its notch, starting with step 1 at 0.4 mm.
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
        // A mouse click starts the export, and the language is switched to German while it runs.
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
        // The German text also uses the German decimal comma, "0,4 mm", so the dialog must be
        // built in the language active when the export finishes, not when it started.
        QVERIFY2(texts.join(QLatin1Char('\n')).contains(QStringLiteral("Stufen, nach ihren Kerben: 1: 0,4 mm")),
                 qPrintable(texts.join(QLatin1Char('\n'))));
        done->answer(3);
    }

    void colourCardIsExportedInEveryFilament()
    {
        UiHome home;
        home.store({{"language", "en"}, {"designs", Json::array()}});
        test::ScriptedDialogs dialogs;
        const QString folder = home.documents() + QStringLiteral("/card");
        QDir().mkpath(folder);
        // The scripted folder chooser returns `folder`, which is created first, and the card is
        // written there as one file per filament.
        dialogs.folders = {folder};
        UiApp app(home, "en", true, &dialogs);
        SettingsScreen* settings = openSettings(app);
        SecondaryButton* print = settings->colourCardButton();
        QCOMPARE(print->accessibleName(), QStringLiteral("Print a colour card"));
        // The colour card reports through the same testStripFinished signal as the strip.
        QSignalSpy finished(settings, &SettingsScreen::testStripFinished);
        press(print);
        // While the card is exported, both export buttons are disabled.
        QVERIFY2(!print->isEnabled() && !settings->testStripButton()->isEnabled(), "one export at a time");
        QVERIFY(finished.wait(60000));
        QVERIFY(print->isEnabled());
        // One solid per filament, each named after the card and its filament.
        for (const Filament& f : defaultFilaments()) {
            const QString file = folder + QStringLiteral("/Colour_card_") + qs(f.name) + QStringLiteral(".stl");
            // A binary STL has an 80-byte header and a 4-byte triangle count, so a file larger
            // than 84 bytes holds at least one triangle.
            QVERIFY2(QFile(file).size() > 84, qPrintable(file));
        }
        VtDialog* done = settings->doneDialog();
        QVERIFY(done);
        QCOMPARE(done->windowTitle(), qs(Tr("en")("export_done")));
        done->answer(3);
    }

    // The photo is chosen, the card framed on the crop screen, and the fit
    // shown; only Save stores it, and a fit that would leave the relief
    // without its white filament is shown but cannot be saved.
    void calibrationShowsTheFitAndStoresItOnlyOnSave()
    {
        struct Case {
            const char* name;
            std::array<double, 3> white;
            bool canSave;
            bool save;
        };
        // Cases one and two use the true white. The third makes the fitted white yellowish, with
        // blue at 0.38 against red at 0.58, which the dialog must show but not allow to be saved.
        const Case cases[] = {
            {"saved", kTrueWhite, true, true},
            {"cancelled", kTrueWhite, true, false},
            {"the white comes out yellow", {0.58, 0.50, 0.38}, false, false},
        };
        for (const Case& c : cases) {
            UiHome home;
            home.store({{"language", "en"}, {"designs", Json::array()}});
            const std::vector<Filament> truth = trueFilaments(c.white);
            CropRect card{};
            test::ScriptedDialogs dialogs;
            // The photo is written into the documents folder, and `card` receives the card's
            // rectangle in that photo.
            dialogs.opens = {cardPhoto(home.documents(), truth, card)};
            UiApp app(home, "en", true, &dialogs);
            SettingsScreen* settings = openSettings(app);
            SecondaryButton* calibrate = settings->calibrateButton();
            QCOMPARE(calibrate->accessibleName(), QStringLiteral("Calibrate from a photo"));
            // The spy is set up before the press, since the fit can finish while the test is still
            // waiting on the crop screen.
            QSignalSpy shown(settings->calibration(), &CardCalibration::dialogOpened);
            press(calibrate);
            QVERIFY2(!calibrate->isEnabled(), c.name);
            QTRY_VERIFY_WITH_TIMEOUT(app.top<CropScreen>(), 20000);
            CropScreen* crop = app.top<CropScreen>();
            // The automatic framing button is disabled, so the test frames the card itself with
            // the rectangle cardPhoto reported.
            QVERIFY2(!crop->automaticButton()->isEnabled(), "the card is framed by hand");
            crop->area()->setRectangle(card);
            press(crop->doneButton());
            QVERIFY(shown.wait(60000));
            // After Done the crop screen closes and the settings screen is on top again.
            QTRY_COMPARE(app.top<SettingsScreen>(), settings);

            VtDialog* dialog = settings->calibration()->dialog();
            QVERIFY(dialog);
            QCOMPARE(dialog->windowTitle(), QStringLiteral("Calibrate the filaments"));
            const QString texts = textsOf(dialog);
            // Each line shows the old value before the arrow: White's red is 50 % today.
            QVERIFY2(texts.contains(QStringLiteral("White: red 50 → ")), qPrintable(texts));
            for (const Filament& f : truth) {
                const std::vector<int> after = shownAfter(dialog, qs(f.name));
                QVERIFY2(after.size() == 3, qPrintable(texts));
                // Each shown value must be within 3 percentage points of the truth. For a true
                // 0.53, that means anything from 50 to 56.
                for (std::size_t ch = 0; ch < 3; ++ch)
                    QVERIFY2(std::abs(after[ch] - f.lightPerMm[ch] * 100) <= 3,
                             qPrintable(qs(f.name) + QStringLiteral(" channel %1: %2").arg(ch).arg(after[ch])));
            }
            QVERIFY2(texts.contains(QStringLiteral("A good fit: the photo strays from it by")), qPrintable(texts));
            // The warning appears only when the fit cannot be saved. The Save choice ("choice1")
            // exists only when it can.
            QCOMPARE(texts.contains(QStringLiteral("White would no longer count as white")), !c.canSave);
            QCOMPARE(dialog->findChild<QWidget*>(QStringLiteral("choice1")) != nullptr, c.canSave);

            // Answer 1 saves the fit; answer 0 closes the dialog and keeps the old values.
            dialog->answer(c.save ? 1 : 0);
            QTRY_VERIFY(calibrate->isEnabled());
            const std::vector<Filament>& stored = app.state->filaments();
            QCOMPARE(namesOf(stored), namesOf(defaultFilaments()));
            for (std::size_t i = 0; i < stored.size(); ++i)
                for (std::size_t ch = 0; ch < 3; ++ch) {
                    // Once saved, the stored values must lie within 0.03 of the truth; otherwise
                    // they must lie within 0.03 of the defaults.
                    const double expected = (c.save ? truth : defaultFilaments())[i].lightPerMm[ch];
                    QVERIFY2(std::abs(stored[i].lightPerMm[ch] - expected) <= 0.03,
                             qPrintable(QStringLiteral("%1: %2 channel %3").arg(QLatin1String(c.name), qs(stored[i].name)).arg(ch)));
                }
            app.state->waitForSaves();
            // The filaments appear in the stored state only after a save, since the defaults are
            // never written.
            QCOMPARE(storedState(home).contains(kFilamentsKey), c.save);
        }
    }

    // Leaving on the way, by the chooser or by the crop screen's back
    // button, ends the run with nothing asked and nothing changed.
    void leavingOnTheWayChangesNothing()
    {
        struct Case {
            const char* name;
            bool choose;
        };
        // With no photo queued, the chooser comes back empty. In the second case the photo opens
        // and the test leaves the crop screen with the navigator's back.
        const Case cases[] = {{"no photo chosen", false}, {"crop screen left", true}};
        for (const Case& c : cases) {
            UiHome home;
            home.store({{"language", "de"}, {"designs", Json::array()}});
            CropRect card{};
            test::ScriptedDialogs dialogs;
            if (c.choose)
                dialogs.opens = {cardPhoto(home.documents(), trueFilaments(), card)};
            UiApp app(home, "de", true, &dialogs);
            SettingsScreen* settings = openSettings(app);
            QSignalSpy finished(settings->calibration(), &CardCalibration::finished);
            QSignalSpy shown(settings->calibration(), &CardCalibration::dialogOpened);
            press(settings->calibrateButton());
            if (c.choose) {
                QTRY_VERIFY_WITH_TIMEOUT(app.top<CropScreen>(), 20000);
                app.nav()->back();
            }
            // Both ways end the run exactly once, open no dialog, make one call to the chooser,
            // and enable the button again.
            QTRY_COMPARE(finished.count(), 1);
            QTRY_COMPARE(app.top<SettingsScreen>(), settings);
            QCOMPARE(dialogs.openCalls, 1);
            QVERIFY2(settings->calibrateButton()->isEnabled(), c.name);
            QCOMPARE(shown.count(), 0);
            QCOMPARE(app.state->filaments(), defaultFilaments());
        }
    }

    // A photo the fit cannot read says why and changes nothing; one that is
    // no picture at all never reaches the crop screen.
    void photosThatCannotBeReadSayWhy()
    {
        struct Case {
            const char* name;
            std::function<void(const QString& path)> write;
            const char* reason; // its key; none: the photo does not open
        };
        // A plain white 600×400 image has nothing the fit can read; a 12×8 image is too small; a
        // text file saved as .png does not open as a picture at all. The last case has no reason
        // key.
        const Case cases[] = {
            {"blown out", [](const QString& path) { writePng(test::plainPixels(600, 400, test::kWhite), path); },
             "calib_unreadable"},
            {"a thumbnail", [](const QString& path) { writePng(test::plainPixels(12, 8, test::kDark), path); },
             "calib_too_small"},
            {"no picture", [](const QString& path) {
                 QFile file(path);
                 QVERIFY(file.open(QIODevice::WriteOnly));
                 file.write("not a picture");
             }, nullptr},
        };
        for (const Case& c : cases) {
            UiHome home;
            home.store({{"language", "fr"}, {"designs", Json::array()}});
            const QString path = home.documents() + QStringLiteral("/photo.png");
            // The file is written before the app starts, so the scripted chooser hands over a path
            // that already exists.
            c.write(path);
            test::ScriptedDialogs dialogs;
            dialogs.opens = {path};
            UiApp app(home, "fr", true, &dialogs);
            SettingsScreen* settings = openSettings(app);
            QSignalSpy finished(settings->calibration(), &CardCalibration::finished);
            press(settings->calibrateButton());
            // A file that is not a picture never reaches the crop screen. The run ends with a
            // snack bar message and the button enabled again.
            if (!c.reason) {
                QVERIFY2(finished.wait(20000), c.name);
                QTRY_COMPARE(app.top<SettingsScreen>(), settings);
                QCOMPARE(app.nav()->snackBar()->text(), qs(Tr("fr")("photo_failed")));
                QVERIFY(settings->calibrateButton()->isEnabled());
                continue;
            }
            QTRY_VERIFY_WITH_TIMEOUT(app.top<CropScreen>(), 20000);
            QSignalSpy shown(settings->calibration(), &CardCalibration::dialogOpened);
            // Done is pressed without framing, so the fit runs on the crop area as the screen
            // first set it.
            press(app.top<CropScreen>()->doneButton());
            QVERIFY2(shown.wait(60000), c.name);
            VtDialog* dialog = settings->calibration()->dialog();
            const QString texts = textsOf(dialog);
            // The failure dialog starts with the general failure text and then gives the case's
            // reason. It shows no "→" values, because no fit is offered.
            QVERIFY2(texts.startsWith(qs(Tr("fr")("calib_failed"))), qPrintable(texts));
            QVERIFY2(texts.contains(qs(Tr("fr")(c.reason))), qPrintable(texts));
            QVERIFY2(!textsOf(dialog).contains(QStringLiteral("→")), c.name);
            dialog->answer(0);
            // The finished signal may already have been counted when the dialog was answered;
            // otherwise the test waits for it, then checks that the filaments are unchanged.
            QVERIFY(finished.count() == 1 || finished.wait(5000));
            QCOMPARE(app.state->filaments(), defaultFilaments());
        }
    }
};

} // namespace vt

// QTEST_MAIN creates the application object and runs the slots. The .moc include is needed because
// the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(vt::FilamentSettingsTest)
#include "filament_settings_test.moc"
