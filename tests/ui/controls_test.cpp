// The shared controls: the number a slider shows, snapping, chips, switch
// rows, buttons and cards, driven with the mouse and the keyboard, and what
// each tells the accessibility bus.
#include <QAccessible>
#include <QAccessibleValueInterface>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <cmath>
#include <limits>

#include "ui/widgets/accessibility.h"
#include "ui/widgets/button.h"
#include "ui/widgets/chip.h"
#include "ui/widgets/chip_selector.h"
#include "ui/widgets/flow_layout.h"
#include "ui/widgets/glass_card.h"
#include "ui/widgets/icon_button.h"
#include "ui/widgets/param_slider.h"
#include "ui/widgets/section_title.h"
#include "ui/widgets/toggle_row.h"
#include "ui_support.h"

using namespace vt;
using vt::test::accessible;

namespace {

// One row of the slider table: the range, start value, decimals, unit and language passed to
// ParamSlider, followed by the text valueText must produce and the number shownValue must return.
struct SliderCase {
    const char* name;
    double minimum, maximum, value;
    int decimals;
    const char* unit;
    const char* language;
    const char* shown;
    double thumb;
};

// A window holding `widget` at a usable size, shown offscreen.
struct Host {
    // Puts widget in a layout on a top-level window, which takes ownership, so tests can create
    // widgets with new and leave their deletion to Host. The height is heightForWidth plus 20, at
    // least 80; widgets without height-for-width return -1 and get 80.
    explicit Host(QWidget* widget, int width = 420)
    {
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(widget);
        window.resize(width, std::max(80, widget->heightForWidth(width) + 20));
        window.show();
        // Waiting for exposure lets the window finish showing and laying out before a test clicks
        // or measures.
        QVERIFY(QTest::qWaitForWindowExposed(&window));
    }
    QWidget window;
};

// Maps a fraction of the track to a pixel on its vertical centre line; toPoint rounds to whole
// pixels, so 0.31 lands within a pixel of 31 % of the way along.
QPoint trackPoint(const ParamSlider& slider, double fraction)
{
    const QRectF track = slider.trackRect();
    return QPointF(track.left() + fraction * track.width(), track.center().y()).toPoint();
}

} // namespace

class ControlsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        // Runs once before any test, so every widget built later finds the toolkit and
        // accessibility already set up.
        test::setUpToolkit();
        installAccessibility();
    }

    void sliderShowsClampedNumberInTheLanguage()
    {
        // The cases cover clamping in both directions, the decimal separator for each language,
        // rounding at exactly one half, NaN and digit grouping. The thumb keeps the clamped but
        // unrounded value, so 0.25 with one decimal reads "0.3" while shownValue stays 0.25.
        const SliderCase cases[] = {
            {"below range, Spanish", 0.4, 2, 0.25, 1, "mm", "es", "0,4 mm", 0.4},
            {"below range, English", 0.4, 2, 0.25, 1, "mm", "en", "0.4 mm", 0.4},
            {"no unit, no trailing blank", 0, 1, 0, 2, "", "es", "0,00", 0},
            {"above range", 0, 10, 12.5, 1, "mm", "de", "10,0 mm", 10},
            {"half rounds away from zero", 0, 1, 0.25, 1, "", "en", "0.3", 0.25},
            {"negative half", -5, 5, -2.5, 0, "°", "fr", "-3 °", -2.5},
            {"percent", 0, 100, 18, 0, "%", "de", "18 %", 18},
            {"not a number reads as the minimum", 1, 3, std::numeric_limits<double>::quiet_NaN(), 1, "mm", "en",
             "1.0 mm", 1},
            {"no thousands separator", 0, 5000, 1500, 0, "mm", "es", "1500 mm", 1500},
        };
        for (const SliderCase& c : cases) {
            ParamSlider slider({QStringLiteral("Width"), c.value, c.minimum, c.maximum, c.unit, c.decimals, 0, c.language},
                               {});
            // Putting the case name and the actual text in the message identifies the failing row.
            QVERIFY2(slider.valueText() == QString::fromUtf8(c.shown),
                     qPrintable(QStringLiteral("%1: %2").arg(QString::fromLatin1(c.name), slider.valueText())));
            QVERIFY2(slider.shownValue() == c.thumb, c.name);
        }
    }

    void sliderFollowsALanguageSwitch()
    {
        ParamSlider slider({QStringLiteral("Frame"), 1.5, 0, 10, "mm", 1, 0, "en"}, {});
        QCOMPARE(slider.valueText(), QStringLiteral("1.5 mm"));
        // Switching the language reformats both the visible text and the accessible description;
        // the value stays the same.
        slider.setLanguage("de");
        QCOMPARE(slider.valueText(), QStringLiteral("1,5 mm"));
        QCOMPARE(slider.accessibleDescription(), QStringLiteral("1,5 mm"));
    }

    void sliderSnapsToDivisionsAndReportsRawValues()
    {
        std::vector<double> reported;
        // With four divisions over 0 to 10, the steps are 2.5 apart: a click at 31 % is 3.1, which
        // snaps to 2.5; Right then moves one step to 5, End moves to 10 and Home to 0.
        auto* slider = new ParamSlider({QStringLiteral("Frame"), 0, 0, 10, "mm", 1, 4, "en"});
        QObject::connect(slider, &ParamSlider::moved, [&](double v) { reported.push_back(v); });
        Host host(slider);
        QTest::mouseClick(slider, Qt::LeftButton, {}, trackPoint(*slider, 0.31));
        QCOMPARE(reported, std::vector<double>{2.5});
        slider->setFocus();
        QTest::keyClick(slider, Qt::Key_Right);
        QTest::keyClick(slider, Qt::Key_End);
        QTest::keyClick(slider, Qt::Key_End); // already there: no report
        QTest::keyClick(slider, Qt::Key_Home);
        // Five inputs give four reports, because the second End finds the value already at the
        // maximum.
        QCOMPARE(reported, (std::vector<double>{2.5, 5, 10, 0}));
    }

    void sliderThumbNeverLeavesTheRange()
    {
        std::vector<double> reported;
        // The start value 500 lies above the maximum of 300, so the slider is already clamped to
        // 300 before any drag.
        auto* slider = new ParamSlider({QStringLiteral("Width"), 500, 40, 300, "mm", 0, 0, "en"});
        QObject::connect(slider, &ParamSlider::moved, [&](double v) { reported.push_back(v); });
        Host host(slider);
        QCOMPARE(slider->shownValue(), 300.0);
        const QPoint start = trackPoint(*slider, 0.5);
        QTest::mousePress(slider, Qt::LeftButton, {}, start);
        // Dragging 4000 px past either end of the track must keep every reported value within
        // 40..300, and the leftward drag must end on the minimum.
        QTest::mouseMove(slider, start + QPoint(4000, 0));
        QTest::mouseRelease(slider, Qt::LeftButton, {}, start + QPoint(4000, 0));
        QTest::mousePress(slider, Qt::LeftButton, {}, start);
        QTest::mouseMove(slider, start - QPoint(4000, 0));
        QTest::mouseRelease(slider, Qt::LeftButton, {}, start - QPoint(4000, 0));
        QVERIFY(!reported.empty());
        for (const double v : reported)
            QVERIFY(v >= 40 && v <= 300);
        QCOMPARE(reported.back(), 40.0);
        QCOMPARE(slider->valueText(), QStringLiteral("40 mm"));
    }

    void chipsSelectByValueAndReportEveryTap()
    {
        std::vector<QString> reported;
        // "round" matches no option, so no chip starts selected.
        auto* chips = new ChipSelector({{QStringLiteral("flat"), QStringLiteral("Flat")},
                                        {QStringLiteral("curved"), QStringLiteral("Curved")},
                                        {QStringLiteral("heart"), QStringLiteral("Heart")}},
                                       QStringLiteral("round"));
        QObject::connect(chips, &ChipSelector::chosen, [&](const QString& v) { reported.push_back(v); });
        Host host(chips);
        QCOMPARE(chips->selectedChip(), nullptr);
        QTest::mouseClick(chips->chips()[0], Qt::LeftButton);
        QCOMPARE(reported, std::vector<QString>{QStringLiteral("flat")});
        // The selector shows what the caller gives it, not what was tapped.
        QCOMPARE(chips->selectedChip(), nullptr);
        chips->setCurrent(QStringLiteral("curved"));
        QCOMPARE(chips->selectedChip(), chips->chips()[1]);
        // Tapping the chip that is already selected still reports, which is the "every tap" in the
        // test's name.
        QTest::mouseClick(chips->chips()[1], Qt::LeftButton);
        QCOMPARE(reported.back(), QStringLiteral("curved"));
        QCOMPARE(chips->selectedChip(), chips->chips()[1]);
        // Keyboard: arrows move between chips, Space and Enter choose.
        chips->chips()[1]->setFocus(Qt::TabFocusReason);
        QTest::keyClick(chips->chips()[1], Qt::Key_Right);
        QVERIFY(chips->chips()[2]->hasFocus());
        // Space and Return on the same chip each report, so "heart" appears twice.
        QTest::keyClick(chips->chips()[2], Qt::Key_Space);
        QTest::keyClick(chips->chips()[2], Qt::Key_Return);
        QCOMPARE(reported, (std::vector<QString>{QStringLiteral("flat"), QStringLiteral("curved"),
                                                 QStringLiteral("heart"), QStringLiteral("heart")}));
    }

    void chipsWrapEightApart()
    {
        ChipSelector::Options options;
        for (int i = 0; i < 12; ++i)
            options.emplace_back(QString::number(i), QStringLiteral("Option %1").arg(i));
        auto* chips = new ChipSelector(options, {});
        Host host(chips, 300);
        const Chip* first = chips->chips()[0];
        const Chip* second = chips->chips()[1];
        // QRect::right() is left + width - 1, hence the -1 in each gap measurement; the gap is 8
        // both between chips in a row and between rows.
        QCOMPARE(second->geometry().left() - first->geometry().right() - 1, 8);
        const auto wrapped = std::find_if(chips->chips().begin(), chips->chips().end(),
                                          [&](const Chip* c) { return c->y() > first->y(); });
        QVERIFY(wrapped != chips->chips().end());
        QCOMPARE((*wrapped)->x(), first->x());
        QCOMPARE((*wrapped)->y() - first->geometry().bottom() - 1, 8);
        // The same twelve chips need more rows at 300 px than at 3000 px, so the height for a
        // given width must grow as the width shrinks.
        QVERIFY(chips->heightForWidth(300) > chips->heightForWidth(3000));
    }

    // A filled row of buttons spans its width: equal where the labels allow,
    // the wider label keeping its width, and one under the other when the
    // two do not fit side by side.
    void filledRowSharesTheWidthOrStacks_data()
    {
        // The first button is always "Crop"; each row says whether a second label of the given
        // length shares the line or drops below it at that window width.
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("second");
        QTest::addColumn<QString>("layout"); // equal, uneven or stacked
        QTest::newRow("equal") << 420 << QStringLiteral("Crop") << QStringLiteral("equal");
        QTest::newRow("uneven") << 420 << QStringLiteral("Change the side photo now") << QStringLiteral("uneven");
        QTest::newRow("stacked") << 300 << QStringLiteral("Change the side photo now") << QStringLiteral("stacked");
    }
    void filledRowSharesTheWidthOrStacks()
    {
        QFETCH(int, width);
        QFETCH(QString, second);
        QFETCH(QString, layout);
        auto* row = new QWidget;
        auto* flow = new FlowLayout(row, 8);
        flow->setContentsMargins(0, 4, 0, 0);
        flow->setFilled(true);
        auto* a = new SecondaryButton(QStringLiteral("Crop"), icon::crop, true, row);
        auto* b = new SecondaryButton(second, icon::photo, true, row);
        flow->addWidget(a);
        flow->addWidget(b);
        Host host(row, width);
        // The row is narrower than the window because the host layout's margins take up part of
        // the width.
        const int w = row->width();
        QVERIFY(w < width);
        QCOMPARE(a->x(), 0);
        QCOMPARE(a->y(), 4);
        if (layout == QStringLiteral("stacked")) {
            QCOMPARE(b->x(), 0);
            // When stacked, b starts 8 px below a's bottom, and the row's height for its width is
            // the top margin 4 plus both heights and the spacing.
            QCOMPARE(b->y(), a->geometry().bottom() + 1 + 8);
            QCOMPARE(a->width(), w);
            QCOMPARE(b->width(), w);
            QCOMPARE(row->heightForWidth(w), 4 + a->height() + 8 + b->height());
            return;
        }
        QCOMPARE(b->y(), a->y());
        // Side by side, b starts 8 px after a, and the two widths plus the gap fill w to within
        // one pixel.
        QCOMPARE(b->x(), a->geometry().right() + 1 + 8);
        QVERIFY(std::abs(b->geometry().right() + 1 - w) <= 1); // the remainder of an odd split
        if (layout == QStringLiteral("equal")) {
            QVERIFY(std::abs(a->width() - b->width()) <= 1);
        } else {
            // In the uneven case the long label keeps its size hint and the short one takes the
            // remaining width.
            QCOMPARE(b->width(), b->sizeHint().width());
            QVERIFY(a->width() > a->sizeHint().width());
        }
    }

    void toggleRowFlipsFromAnywhereOnTheRow()
    {
        std::vector<bool> reported;
        auto* row = new ToggleRow(QStringLiteral("Negative"), QStringLiteral("Swaps light and dark."), false);
        QObject::connect(row, &QAbstractButton::clicked, [&](bool v) { reported.push_back(v); });
        Host host(row);
        // A click 10 px from the left edge flips the value; clicked carries the new state, which
        // is true after starting from false.
        QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(10, row->height() / 2));
        QCOMPARE(reported, std::vector<bool>{true});
        row->setFocus(Qt::TabFocusReason);
        QTest::keyClick(row, Qt::Key_Space);
        QCOMPARE(reported, (std::vector<bool>{true, false}));
        row->setValue(true); // the caller's value, not a flip
        QCOMPARE(reported, (std::vector<bool>{true, false}));
    }

    void buttonsReportPressesOnlyWhileEnabled()
    {
        int pressed = 0;
        auto* button = new PrimaryButton(QStringLiteral("Export"), icon::download);
        QObject::connect(button, &QAbstractButton::clicked, [&] { ++pressed; });
        Host host(button);
        button->setEnabled(false);
        // The click while disabled must not count; the Return key and the click after enabling
        // give the expected 2.
        QTest::mouseClick(button, Qt::LeftButton);
        button->setEnabled(true);
        button->setFocus(Qt::TabFocusReason);
        QTest::keyClick(button, Qt::Key_Return);
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(pressed, 2);
    }

    void cardTapsAndLongPresses()
    {
        auto* card = new GlassCard;
        card->setMinimumSize(300, 80);
        Host host(card);
        QSignalSpy taps(card, &GlassCard::tapped);
        QSignalSpy longPresses(card, &GlassCard::longPressed);
        QTest::mouseClick(card, Qt::LeftButton, {}, QPoint(40, 40));
        QCOMPARE(taps.count(), 1);
        QTest::mousePress(card, Qt::LeftButton, {}, QPoint(40, 40));
        // QTRY keeps polling, for up to 3 s, until the long-press signal arrives while the button
        // is still held.
        QTRY_COMPARE_WITH_TIMEOUT(longPresses.count(), 1, 3000);
        QTest::mouseRelease(card, Qt::LeftButton, {}, QPoint(40, 40));
        QCOMPARE(taps.count(), 1); // the release after a long press is no tap
        card->setFocus(Qt::TabFocusReason);
        // Enter taps and the Menu key long-presses, which brings each count to 2.
        QTest::keyClick(card, Qt::Key_Enter);
        QTest::keyClick(card, Qt::Key_Menu);
        QCOMPARE(taps.count(), 2);
        QCOMPARE(longPresses.count(), 2);
    }

    void accessibleRolesNamesAndValues()
    {
        auto* panel = new QWidget;
        auto* layout = new QVBoxLayout(panel);
        auto* slider = new ParamSlider({QStringLiteral("Minimum thickness"), 0.8, 0.4, 2, "mm", 1, 0, "es"});
        // Passing "de" as the current value makes the second chip the checked one, which the chip
        // checks below rely on.
        auto* chips = new ChipSelector({{QStringLiteral("es"), QStringLiteral("Español")},
                                        {QStringLiteral("de"), QStringLiteral("Deutsch")}},
                                       QStringLiteral("de"));
        auto* toggle = new ToggleRow(QStringLiteral("Negative"), QStringLiteral("Swaps light and dark."), true);
        auto* card = new GlassCard;
        card->setAccessibleName(QStringLiteral("Lamp"));
        card->setMinimumHeight(60);
        auto* bin = new IconButton(icon::bin);
        // The icon button's accessible name is expected to come from its tooltip text.
        bin->setToolTipText(QStringLiteral("Delete"));
        auto* section = new SectionTitle(QStringLiteral("Photo"));
        for (QWidget* w : std::initializer_list<QWidget*>{slider, chips, toggle, card, bin, section})
            layout->addWidget(w);
        Host host(panel, 500);

        QAccessibleInterface* s = accessible(slider);
        QCOMPARE(s->role(), QAccessible::Slider);
        QCOMPARE(s->text(QAccessible::Name), QStringLiteral("Minimum thickness"));
        QCOMPARE(s->text(QAccessible::Description), QStringLiteral("0,8 mm"));
        QAccessibleValueInterface* value = s->valueInterface();
        QVERIFY(value);
        QCOMPARE(value->currentValue().toDouble(), 0.8);
        QCOMPARE(value->minimumValue().toDouble(), 0.4);
        QCOMPARE(value->maximumValue().toDouble(), 2.0);
        QVERIFY(s->state().focusable);

        QAccessibleInterface* chip = accessible(chips->chips()[1]);
        QCOMPARE(chip->role(), QAccessible::Button);
        QCOMPARE(chip->text(QAccessible::Name), QStringLiteral("Deutsch"));
        QVERIFY(chip->state().checkable);
        QVERIFY(chip->state().checked);
        QVERIFY(!accessible(chips->chips()[0])->state().checked);

        QAccessibleInterface* row = accessible(toggle);
        QCOMPARE(row->role(), QAccessible::CheckBox);
        QCOMPARE(row->text(QAccessible::Name), QStringLiteral("Negative"));
        QVERIFY(row->state().checked);
        // The toggle started true, so the toggle action sent through the bus leaves it false.
        row->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
        QVERIFY(!toggle->value());

        QAccessibleInterface* c = accessible(card);
        QCOMPARE(c->role(), QAccessible::Button);
        QCOMPARE(c->text(QAccessible::Name), QStringLiteral("Lamp"));
        QSignalSpy taps(card, &GlassCard::tapped);
        // The press action emits tapped, just as a click would.
        c->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QCOMPARE(taps.count(), 1);

        QAccessibleInterface* b = accessible(bin);
        QCOMPARE(b->role(), QAccessible::Button);
        QCOMPARE(b->text(QAccessible::Name), QStringLiteral("Delete"));
        QCOMPARE(accessible(section)->text(QAccessible::Name), QStringLiteral("Photo"));

        // Moving the slider through the bus moves it as a user would.
        value->setCurrentValue(1.23);
        // In Spanish with one decimal, 1.23 reads "1,2 mm".
        QCOMPARE(slider->valueText(), QStringLiteral("1,2 mm"));
    }

    void tabReachesEveryControlInOrder()
    {
        auto* panel = new QWidget;
        auto* layout = new QVBoxLayout(panel);
        auto* slider = new ParamSlider({QStringLiteral("Width"), 100, 40, 300, "mm", 0, 0, "en"});
        auto* chips = new ChipSelector({{QStringLiteral("a"), QStringLiteral("A")}, {QStringLiteral("b"), QStringLiteral("B")}},
                                       {});
        auto* toggle = new ToggleRow(QStringLiteral("Foot"), {}, false);
        auto* button = new SecondaryButton(QStringLiteral("Crop"), icon::crop);
        for (QWidget* w : std::initializer_list<QWidget*>{slider, chips, toggle, button})
            layout->addWidget(w);
        Host host(panel, 500);
        slider->setFocus(Qt::TabFocusReason);
        // Four Tab presses starting from the slider record each focus owner in turn; each chip is
        // its own stop, so four controls yield five widgets.
        std::vector<QWidget*> order{slider};
        for (int i = 0; i < 4; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            order.push_back(QApplication::focusWidget());
        }
        QCOMPARE(order, (std::vector<QWidget*>{slider, chips->chips()[0], chips->chips()[1], toggle, button}));
    }
};

// QTEST_MAIN supplies main, and the moc include is needed because ControlsTest declares Q_OBJECT
// inside this .cpp.
QTEST_MAIN(ControlsTest)
#include "controls_test.moc"
