// The settings screen's file choices driven offscreen on a real settings file:
// what each language shows, what a screen reader hears, the keyboard way to
// both choices, and the choices surviving a restart.
#include <QLabel>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>

#include "core/params/json.h"
#include "ui/screens/home/home_screen.h"
#include "ui/screens/settings_screen.h"
#include "ui/shell/scaffold.h"
#include "ui/widgets/chip.h"
#include "ui/widgets/chip_selector.h"
#include "ui/widgets/section_title.h"
#include "ui/widgets/toggle_row.h"
#include "ui_support.h"

using namespace vt;
using namespace vt::test;

namespace {

QString text(const Tr& tr, const char* key)
{
    return QString::fromStdString(tr(key));
}

SettingsScreen* openSettings(UiApp& app)
{
    app.top<HomeScreen>()->openSettings();
    return app.top<SettingsScreen>();
}

// The stored state as the next start reads it.
Json storedState(const UiHome& home)
{
    const QString stored = QSettings(home.storePath(), QSettings::IniFormat).value(QLatin1String(kStateKey)).toString();
    return Json::parse(stored.toStdString(), nullptr, false);
}

QStringList chipLabels(const ChipSelector* chips)
{
    QStringList labels;
    for (const Chip* chip : chips->chips())
        labels << chip->text();
    return labels;
}

} // namespace

class SettingsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { setUpToolkit(); }

    // Every language shows its own words for the files section, the
    // tolerance as that language writes numbers, and the same format names.
    void fileSectionInEveryLanguage_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("tolerance");
        QTest::newRow("es") << QStringLiteral("es") << QStringLiteral("0,02 mm");
        QTest::newRow("en") << QStringLiteral("en") << QStringLiteral("0.02 mm");
        QTest::newRow("fr") << QStringLiteral("fr") << QStringLiteral("0,02 mm");
        QTest::newRow("de") << QStringLiteral("de") << QStringLiteral("0,02 mm");
    }
    void fileSectionInEveryLanguage()
    {
        QFETCH(QString, language);
        QFETCH(QString, tolerance);
        UiHome home;
        home.store(Json{{"language", language.toStdString()}, {"designs", Json::array()}});
        UiApp app(home);
        SettingsScreen* settings = openSettings(app);
        QVERIFY(settings);
        const Tr tr(language.toStdString());
        const Tr english("en");

        // The heading right under the language chips.
        QCOMPARE(settings->sections().at(1)->text(), text(tr, "files_heading"));
        ToggleRow* smaller = settings->smallerFiles();
        QCOMPARE(smaller->title(), text(tr, "smaller_files"));
        QVERIFY2(smaller->subtitle().contains(tolerance), qPrintable(smaller->subtitle()));
        QVERIFY(!smaller->value());
        QCOMPARE(chipLabels(settings->fileFormats()), (QStringList{QStringLiteral("STL"), QStringLiteral("3MF")}));
        QCOMPARE(settings->fileFormats()->selectedChip()->text(), QStringLiteral("STL"));
        QCOMPARE(settings->fileFormatHint()->text(), text(tr, "file_format_hint"));
        for (QWidget* widget : std::initializer_list<QWidget*>{smaller, settings->fileFormats(), settings->fileFormatHint()})
            QVERIFY(widget->isVisible());
        if (language != QLatin1String("en")) {
            QVERIFY(smaller->title() != text(english, "smaller_files"));
            QVERIFY(settings->fileFormatHint()->text() != text(english, "file_format_hint"));
        }

        // What a screen reader hears: a check box named by its title with the
        // explanation, and each chip as a button of the file format.
        QAccessibleInterface* row = accessible(smaller);
        QCOMPARE(row->role(), QAccessible::CheckBox);
        QCOMPARE(row->text(QAccessible::Name), text(tr, "smaller_files"));
        QCOMPARE(row->text(QAccessible::Description), smaller->subtitle());
        QVERIFY(!row->state().checked);
        for (Chip* chip : settings->fileFormats()->chips()) {
            QAccessibleInterface* node = accessible(chip);
            QCOMPARE(node->role(), QAccessible::Button);
            QCOMPARE(node->text(QAccessible::Name), chip->text());
            QCOMPARE(node->text(QAccessible::Description), text(tr, "file_format"));
        }
        QCOMPARE(accessible(settings->fileFormats())->text(QAccessible::Name), text(tr, "file_format"));

        // The printers paragraph names both formats a file may be written in.
        const QString printersText = text(tr, "printers_text");
        const QList<QLabel*> labels = settings->findChildren<QLabel*>();
        QVERIFY(std::any_of(labels.begin(), labels.end(),
                            [&](const QLabel* label) { return label->text() == printersText && label->isVisible(); }));
        QVERIFY2(printersText.contains(QStringLiteral("STL")) && printersText.contains(QStringLiteral("3MF")),
                 qPrintable(printersText));
    }

    // Keyboard only: Tab from the language chips reaches the switch, Space
    // turns it on, Tab and Right reach the 3MF chip, Space chooses it. Both
    // are stored at once and come back after a restart.
    void keyboardChoicesAreStoredAndComeBack()
    {
        UiHome home;
        home.store(Json{{"language", "en"}, {"designs", Json::array()}});
        {
            UiApp app(home);
            SettingsScreen* settings = openSettings(app);
            QVERIFY(settings);
            QSignalSpy changed(app.state.get(), &AppState::stateChanged);
            Chip* lastLanguage = settings->languages()->chips().back();
            lastLanguage->setFocus(Qt::TabFocusReason);
            QTest::keyClick(lastLanguage, Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), settings->smallerFiles());
            QTest::keyClick(settings->smallerFiles(), Qt::Key_Space);
            QVERIFY(app.state->smallerFiles());
            QVERIFY(settings->smallerFiles()->value());
            QVERIFY(accessible(settings->smallerFiles())->state().checked);
            QCOMPARE(changed.count(), 1);

            QTest::keyClick(settings->smallerFiles(), Qt::Key_Tab);
            const std::vector<Chip*>& formats = settings->fileFormats()->chips();
            QCOMPARE(QApplication::focusWidget(), formats.front());
            QTest::keyClick(formats.front(), Qt::Key_Right);
            QCOMPARE(QApplication::focusWidget(), formats.back());
            QTest::keyClick(formats.back(), Qt::Key_Space);
            QVERIFY(app.state->fileFormat() == FileFormat::threeMf);
            QCOMPARE(settings->fileFormats()->selectedChip(), formats.back());
            QCOMPARE(changed.count(), 2);
            app.state->waitForSaves();
            const Json stored = storedState(home);
            QCOMPARE(stored.value("smallerFiles", false), true);
            QCOMPARE(stored.value("fileFormat", std::string()), std::string("3mf"));
        }
        {
            UiApp again(home);
            SettingsScreen* settings = openSettings(again);
            QVERIFY(settings->smallerFiles()->value());
            QCOMPARE(settings->fileFormats()->selectedChip()->text(), QStringLiteral("3MF"));
            // Back to the defaults with the mouse: nothing of them stays stored.
            QTest::mouseClick(settings->smallerFiles(), Qt::LeftButton);
            QTest::mouseClick(settings->fileFormats()->chips().front(), Qt::LeftButton);
            QVERIFY(!again.state->smallerFiles());
            QVERIFY(again.state->fileFormat() == FileFormat::stl);
            QVERIFY(!settings->smallerFiles()->value());
            QCOMPARE(settings->fileFormats()->selectedChip()->text(), QStringLiteral("STL"));
            again.state->waitForSaves();
            const Json stored = storedState(home);
            QVERIFY(stored.is_object());
            QVERIFY(!stored.contains("smallerFiles"));
            QVERIFY(!stored.contains("fileFormat"));
        }
    }

    // Choosing a language keeps the file choices as they were, shown in the
    // new language.
    void languageChangeKeepsTheFileChoices()
    {
        UiHome home;
        home.store(Json{{"language", "en"}, {"smallerFiles", true}, {"fileFormat", "3mf"}, {"designs", Json::array()}});
        UiApp app(home);
        SettingsScreen* settings = openSettings(app);
        QVERIFY(settings->smallerFiles()->value());
        QTest::mouseClick(settings->languages()->chips().front(), Qt::LeftButton); // Español
        QCOMPARE(settings->smallerFiles()->title(), text(Tr("es"), "smaller_files"));
        QVERIFY(settings->smallerFiles()->value());
        QCOMPARE(settings->fileFormats()->selectedChip()->text(), QStringLiteral("3MF"));
        QVERIFY(app.state->smallerFiles());
        QVERIFY(app.state->fileFormat() == FileFormat::threeMf);
    }
};

QTEST_MAIN(SettingsTest)
#include "settings_test.moc"
