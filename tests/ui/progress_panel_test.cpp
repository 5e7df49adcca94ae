// The progress panel a long export shows: hidden for its first half second,
// the share done as bar and sentence, cancel by mouse or keyboard, reported
// once, and what it tells the accessibility bus.
#include <QAccessible>
#include <QAccessibleValueInterface>
#include <QLabel>
#include <QProgressBar>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include "ui/widgets/accessibility.h"
#include "ui/widgets/button.h"
#include "ui/widgets/progress_panel.h"
#include "ui_support.h"

using namespace vt;
using vt::test::accessible;

// Qt Test runs init before and cleanup after every private slot, so each test function gets its
// own freshly built panel inside the one shared window.
class ProgressPanelTest : public QObject {
    Q_OBJECT

    QWidget window;
    // After init's addWidget the panel is a child of window, so deleting it in cleanup also takes
    // it out of the layout.
    ProgressPanel* panel = nullptr;

    // Each lookup returns the first child of its type, so these helpers assume the panel holds
    // exactly one label, one progress bar and one VtButton.
    QLabel* label() const { return panel->findChild<QLabel*>(); }
    QProgressBar* bar() const { return panel->findChild<QProgressBar*>(); }
    VtButton* cancelButton() const { return panel->findChild<VtButton*>(); }

private Q_SLOTS:
    void init()
    {
        // A new panel per test keeps one test's visible or cancelling state out of the next.
        panel = new ProgressPanel(Tr("en"));
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(panel);
        window.resize(420, 120);
        // The window must be shown and exposed before any test, because panel->isVisible() can
        // only become true once its window is shown.
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
    }
    void cleanup()
    {
        delete panel;
        // Removing the layout lets the next init give the same window a new QVBoxLayout; QWidget
        // will not take a second layout while one is still set.
        delete window.layout();
    }

    void appearsOnlyAfterTheDelayAndGoesAtTheEnd()
    {
        panel->start();
        QVERIFY(!panel->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(panel->isVisible(), 5000);
        panel->finish();
        QVERIFY(!panel->isVisible());
        // A job that ends before the delay never shows it.
        panel->start();
        panel->finish();
        // Waiting 100 ms past the show delay proves that finish dropped the pending show, not that
        // the show was merely late.
        QTest::qWait(kProgressShowDelay + 100);
        QVERIFY(!panel->isVisible());
    }

    void showsTheShareDoneInEveryLanguage()
    {
        // 0.426 becomes 42.6 percent, and the sentence shows 42, so the percentage is cut to whole
        // numbers rather than rounded up; the bar holds 426, so its scale runs in thousandths.
        panel->setFraction(0.426);
        QCOMPARE(label()->text(), QStringLiteral("Creating the file: 42 %"));
        QCOMPARE(bar()->value(), 426);
        // Changing the texts rewrites the sentence for the current fraction without another
        // setFraction call.
        panel->setTexts(Tr("de"));
        QCOMPARE(label()->text(), QStringLiteral("Datei wird erstellt: 42 %"));
        QCOMPARE(cancelButton()->text(), QStringLiteral("Abbrechen"));
        // A NaN fraction puts the bar back to 0.
        panel->setFraction(std::nan(""));
        QCOMPARE(bar()->value(), 0);
    }

    void cancelIsReportedOnceByMouseOrKeyboard_data()
    {
        // The way column picks the action: 0 is a mouse click, 1 is Space on the button and 2 is
        // Escape.
        QTest::addColumn<int>("way");
        QTest::newRow("click") << 0;
        QTest::newRow("space on the button") << 1;
        QTest::newRow("escape") << 2;
    }
    void cancelIsReportedOnceByMouseOrKeyboard()
    {
        QFETCH(int, way);
        panel->start();
        QTRY_VERIFY_WITH_TIMEOUT(panel->isVisible(), 5000);
        QSignalSpy cancels(panel, &ProgressPanel::cancelRequested);
        cancelButton()->setFocus(Qt::TabFocusReason);
        // The same action is done twice, yet only one cancelRequested may come out.
        for (int twice = 0; twice < 2; ++twice) {
            if (way == 0)
                QTest::mouseClick(cancelButton(), Qt::LeftButton);
            else
                QTest::keyClick(cancelButton(), way == 1 ? Qt::Key_Space : Qt::Key_Escape);
        }
        QCOMPARE(cancels.count(), 1);
        QVERIFY(panel->cancelling());
        QCOMPARE(label()->text(), QStringLiteral("Cancelling…"));
        // A new job starts afresh.
        panel->start();
        QVERIFY(!panel->cancelling());
        QVERIFY(cancelButton()->isEnabled());
    }

    void theBarIsNamedAndCarriesItsValue()
    {
        installAccessibility();
        panel->setFraction(0.5);
        QAccessibleInterface* a = accessible(bar());
        QVERIFY(a);
        QCOMPARE(a->role(), QAccessible::ProgressBar);
        QCOMPARE(a->text(QAccessible::Name), QStringLiteral("Export progress"));
        // The value 500 for a fraction of 0.5 is the same thousandths scale the bar itself uses.
        QCOMPARE(a->valueInterface()->currentValue().toInt(), 500);
        QCOMPARE(accessible(cancelButton())->text(QAccessible::Name), QStringLiteral("Cancel"));
    }
};

QTEST_MAIN(ProgressPanelTest)
#include "progress_panel_test.moc"
