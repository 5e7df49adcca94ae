// The crop screen's photo area: the fitting, handle and drag rules as tables,
// then the widget driven offscreen with real mouse and key events and drawn
// into an image.
#include <QAccessible>
#include <QApplication>
#include <QFocusEvent>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>

#include <cmath>
#include <memory>

#include "l10n/strings.h"
#include "ui/widgets/crop_area.h"

// Registers CropRect with Qt's meta-type system, so it can be a QTest data column and can be read
// back with value<CropRect>() from the QVariant arguments a QSignalSpy records.
Q_DECLARE_METATYPE(vt::CropRect)

namespace vt {
namespace {

// Compares the four components with a 1e-9 tolerance, because sums such as 0.2 + 0.05 are not
// exact in binary floating point. Components are ordered left, top, right, bottom as fractions of
// the photo: kStart {0.2, 0.2, 0.6, 0.6} becomes the frame (142, 102) to (382, 262).
bool same(const CropRect& a, const CropRect& b)
{
    for (std::size_t i = 0; i < 4; ++i)
        if (std::abs(a[i] - b[i]) > 1e-9)
            return false;
    return true;
}

// Prints a rectangle for QVERIFY2 failure messages, so a failing row shows the rectangle it
// actually got.
QString show(const CropRect& r)
{
    return QStringLiteral("[%1, %2, %3, %4]").arg(r[0]).arg(r[1]).arg(r[2]).arg(r[3]);
}

// Compares rectangles by left, top, width and height, each within 1e-9, so layout results built
// from divisions such as (444 - 200) / 2 match the table values.
bool sameRect(const QRectF& a, const QRectF& b)
{
    return std::abs(a.left() - b.left()) < 1e-9 && std::abs(a.top() - b.top()) < 1e-9 &&
           std::abs(a.width() - b.width()) < 1e-9 && std::abs(a.height() - b.height()) < 1e-9;
}

// Builds a mouse event with a mapped global position. For a move, the changed button is NoButton
// and buttons carries what is held; press and release name LeftButton. sendEvent delivers it
// synchronously, so the widget's state can be checked on the next line.
void mouse(QWidget& w, QEvent::Type type, QPointF at, Qt::MouseButtons buttons)
{
    QMouseEvent event(type, at, w.mapToGlobal(at), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons,
                      Qt::NoModifier);
    QApplication::sendEvent(&w, &event);
}

// Sends only a key press, with no release. Each call is one step of the frame.
void key(QWidget& w, int k, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QKeyEvent event(QEvent::KeyPress, k, modifiers);
    QApplication::sendEvent(&w, &event);
}

} // namespace

// QtTest calls init before each test function (and before each data row) and cleanup after it.
// Every case therefore starts from a new 644 × 444 area at aspect 1.5 holding kStart.
class CropAreaTest : public QObject {
    Q_OBJECT

    // A 3 : 2 photo in a 644 × 444 area: the photo's area is exactly
    // (22, 22) to (622, 422), 600 × 400 units, so 0.1 of the photo is 60
    // units across and 40 down.
    std::unique_ptr<CropArea> area;
    // The frame from 0.2 to 0.6 on both axes. In the widget's layout it is the 240 × 160 frame at
    // (142, 102).
    static constexpr CropRect kStart{0.2, 0.2, 0.6, 0.6};

private Q_SLOTS:
    // Builds a new widget per case, so focus, drag and signal state never carry over between rows.
    void init()
    {
        area = std::make_unique<CropArea>();
        area->setAspect(1.5);
        area->resize(644, 444);
        area->setRectangle(kStart);
    }
    // Destroying the widget also removes the window that the focus test shows.
    void cleanup() { area.reset(); }

    // ------------------------------------------------------------ rules

    void fitsThePhotoWithin22UnitMargins_data()
    {
        // Each row gives the widget size, the photo aspect and the expected photo rectangle. For
        // aspect 3, the 600 × 400 space left by the margins fits 600 × 200, centred at y = (444 −
        // 200) / 2 = 122.
        QTest::addColumn<QSizeF>("size");
        QTest::addColumn<double>("aspect");
        QTest::addColumn<QRectF>("expected");
        QTest::newRow("wider than the area: fitted by width")
            << QSizeF(644, 444) << 3.0 << QRectF(22, (444 - 200) / 2.0, 600, 200);
        QTest::newRow("taller than the area: fitted by height")
            << QSizeF(644, 444) << 0.5 << QRectF((644 - 200) / 2.0, 22, 200, 400);
        QTest::newRow("exactly the area's shape") << QSizeF(644, 444) << 1.5 << QRectF(22, 22, 600, 400);
        QTest::newRow("no aspect counts as square") << QSizeF(644, 444) << 0.0 << QRectF(122, 22, 400, 400);
        QTest::newRow("negative aspect counts as square") << QSizeF(444, 644) << -2.0 << QRectF(22, 122, 400, 400);
        // 30 − 44 leaves no width, so the result is an empty rectangle at the area's centre (15,
        // 50) instead of a negative one.
        QTest::newRow("area smaller than the margins: nothing")
            << QSizeF(30, 100) << 1.0 << QRectF(15, 50, 0, 0);
    }
    void fitsThePhotoWithin22UnitMargins()
    {
        QFETCH(QSizeF, size);
        QFETCH(double, aspect);
        QFETCH(QRectF, expected);
        const QRectF fitted = crop::fitPhoto(size, aspect);
        // The message prints the fitted rectangle's x, y, width and height, so a failing row shows
        // the numbers.
        QVERIFY2(sameRect(fitted, expected), qPrintable(QStringLiteral("%1 %2 %3 %4")
                                                            .arg(fitted.x())
                                                            .arg(fitted.y())
                                                            .arg(fitted.width())
                                                            .arg(fitted.height())));
    }

    void pressTakesAHandle_data()
    {
        QTest::addColumn<QRectF>("frame");
        QTest::addColumn<QPointF>("press");
        QTest::addColumn<int>("handle");
        // Corners are taken within a reach of under 40 units. A press near the frame but far from
        // the corners takes the whole frame.
        const QRectF frame(100, 100, 200, 160); // corners (100, 100), (300, 100), (300, 260), (100, 260)
        // 30 from the top-left corner and 35 from the top-right one of a frame 60 wide.
        const double x = (30.0 * 30 - 35.0 * 35 + 60.0 * 60) / 120;
        // x solves the intersection of two circles, (r1² − r2² + d²) / 2d = (900 − 1225 + 3600) /
        // 120 ≈ 27.3. The point is 30 from (100, 100) and 35 from (160, 100), so both corners are
        // in reach and the nearer one wins.
        QTest::newRow("nearest corner of two in reach")
            << QRectF(100, 100, 60, 160) << QPointF(100 + x, 100 + std::sqrt(900 - x * x)) << int(crop::topLeft);
        QTest::newRow("top-right") << frame << QPointF(290, 120) << int(crop::topRight);
        QTest::newRow("bottom-right, outside the frame") << frame << QPointF(320, 280) << int(crop::bottomRight);
        QTest::newRow("bottom-left") << frame << QPointF(95, 255) << int(crop::bottomLeft);
        // (120, 110) is √500 from both (100, 100) and (140, 100). On a tie, topLeft wins over
        // topRight.
        QTest::newRow("tie: the earlier corner") << QRectF(100, 100, 40, 160) << QPointF(120, 110) << int(crop::topLeft);
        // (310, 120) is √500 from both (300, 100) and (300, 140), so topRight wins over
        // bottomRight.
        QTest::newRow("tie of top-right and bottom-right")
            << QRectF(100, 100, 200, 40) << QPointF(310, 120) << int(crop::topRight);
        // (100, 140) is exactly 40 below the top-left corner. Reach is strict, so it falls through
        // to the move band.
        QTest::newRow("exactly 40 from a corner: not a corner") << frame << QPointF(100, 140) << int(crop::move);
        QTest::newRow("inside, far from corners") << frame << QPointF(200, 180) << int(crop::move);
        QTest::newRow("5 outside the top edge") << frame << QPointF(200, 95) << int(crop::move);
        QTest::newRow("8 left of the left edge") << frame << QPointF(92, 180) << int(crop::move);
        QTest::newRow("8 right of the right edge") << frame << QPointF(308, 180) << int(crop::none);
        QTest::newRow("8 below the bottom edge") << frame << QPointF(200, 268) << int(crop::none);
        // 20 units above the top edge is outside every band, so nothing is taken.
        QTest::newRow("20 outside an edge") << frame << QPointF(200, 80) << int(crop::none);
    }
    void pressTakesAHandle()
    {
        QFETCH(QRectF, frame);
        QFETCH(QPointF, press);
        QFETCH(int, handle);
        QCOMPARE(int(crop::handleAt(frame, press)), handle);
    }

    // Rows give the handle, a drag in photo fractions and the expected result. Dragged edges stay
    // inside [0, 1] and at least 0.05 from the opposite edge. A move shifts all four edges and
    // then stops at the photo's border without changing the size.
    void dragKeepsTheFrameInsideAndLargeEnough_data()
    {
        QTest::addColumn<CropRect>("start");
        QTest::addColumn<int>("handle");
        QTest::addColumn<double>("dx");
        QTest::addColumn<double>("dy");
        QTest::addColumn<CropRect>("expected");
        const CropRect r = kStart;
        QTest::newRow("top-left by a little") << r << int(crop::topLeft) << 0.05 << -0.1 << CropRect{0.25, 0.1, 0.6, 0.6};
        // The left edge is limited to 0.6 − 0.05 = 0.55 and the top to 0.55. The right and bottom
        // stay put.
        QTest::newRow("top-left far right and down: 0.05 short of the others")
            << r << int(crop::topLeft) << 5.0 << 5.0 << CropRect{0.55, 0.55, 0.6, 0.6};
        QTest::newRow("top-left past the photo's edges") << r << int(crop::topLeft) << -5.0 << -5.0 << CropRect{0, 0, 0.6, 0.6};
        // The right edge may not go below 0.2 + 0.05 = 0.25. The top clamps at 0.
        QTest::newRow("top-right far left and up") << r << int(crop::topRight) << -5.0 << -5.0 << CropRect{0.2, 0, 0.25, 0.6};
        QTest::newRow("top-right far right and down")
            << r << int(crop::topRight) << 5.0 << 5.0 << CropRect{0.2, 0.55, 1, 0.6};
        QTest::newRow("bottom-right far left and up")
            << r << int(crop::bottomRight) << -5.0 << -5.0 << CropRect{0.2, 0.2, 0.25, 0.25};
        QTest::newRow("bottom-right past the photo") << r << int(crop::bottomRight) << 5.0 << 5.0 << CropRect{0.2, 0.2, 1, 1};
        QTest::newRow("bottom-left far right and up")
            << r << int(crop::bottomLeft) << 5.0 << -5.0 << CropRect{0.55, 0.2, 0.6, 0.25};
        QTest::newRow("move by a little") << r << int(crop::move) << 0.1 << -0.05 << CropRect{0.3, 0.15, 0.7, 0.55};
        // A move of +5 is clamped so the right and bottom reach 1. The width stays 0.4, which puts
        // the left edge at 0.6.
        QTest::newRow("move against the bottom-right keeps the size")
            << r << int(crop::move) << 5.0 << 5.0 << CropRect{0.6, 0.6, 1, 1};
        QTest::newRow("move against the top-left keeps the size")
            << r << int(crop::move) << -5.0 << -5.0 << CropRect{0, 0, 0.4, 0.4};
        QTest::newRow("no handle") << r << int(crop::none) << 0.3 << 0.3 << r;

        // A frame 0.045 wide (valid, but under the drag's 0.05) never jumps.
        const CropRect atLeft{0, 0.2, 0.045, 0.6}, inMiddle{0.5, 0.2, 0.545, 0.6};
        // Moving the left edge right would shrink a frame that is already under 0.05, so the edge
        // stays. It does not snap outwards to reach 0.05.
        QTest::newRow("narrow at the photo's left: left edge stays")
            << atLeft << int(crop::topLeft) << 0.01 << 0.0 << atLeft;
        QTest::newRow("narrow at the photo's left: dragged further left")
            << atLeft << int(crop::bottomLeft) << -0.01 << 0.0 << atLeft;
        QTest::newRow("narrow: right edge cannot shrink it")
            << atLeft << int(crop::bottomRight) << -0.01 << 0.0 << atLeft;
        // Growing is allowed: 0.045 + 0.01 gives a right edge of 0.055.
        QTest::newRow("narrow: right edge can grow it")
            << atLeft << int(crop::topRight) << 0.01 << 0.0 << CropRect{0, 0.2, 0.055, 0.6};
        QTest::newRow("narrow in the middle: left edge does not jump left")
            << inMiddle << int(crop::topLeft) << 0.01 << 0.0 << inMiddle;
        QTest::newRow("narrow in the middle: left edge grows it")
            << inMiddle << int(crop::topLeft) << -0.01 << 0.0 << CropRect{0.49, 0.2, 0.545, 0.6};
        // Each axis is limited on its own. The blocked horizontal shrink leaves left at 0.5, while
        // the bottom still moves 0.6 + 0.1 = 0.7.
        QTest::newRow("narrow: its height still follows")
            << inMiddle << int(crop::bottomLeft) << 0.02 << 0.1 << CropRect{0.5, 0.2, 0.545, 0.7};
        // A move by 0.6 would put the right edge at 1.145. It is held at 1, keeping the width of
        // 0.045, so left = 0.955.
        QTest::newRow("narrow: moved whole") << inMiddle << int(crop::move) << 0.6 << 0.0 << CropRect{0.955, 0.2, 1, 0.6};
    }
    void dragKeepsTheFrameInsideAndLargeEnough()
    {
        QFETCH(CropRect, start);
        QFETCH(int, handle);
        QFETCH(double, dx);
        QFETCH(double, dy);
        QFETCH(CropRect, expected);
        const CropRect got = crop::dragRect(start, static_cast<crop::Handle>(handle), dx, dy);
        QVERIFY2(same(got, expected), qPrintable(show(got)));
        // Checks for every row that the result stays within the photo, whatever the expected
        // value.
        QVERIFY(got[2] <= 1 && got[3] <= 1 && got[0] >= 0 && got[1] >= 0);
    }

    // ------------------------------------------------------------ widget

    void opensWithNormCropOfTheGivenRectangle_data()
    {
        // setRectangle clamps the input into the photo. If the result is swapped, not a number, or
        // narrower than 0.04 on an axis, it becomes kFullFrame.
        QTest::addColumn<CropRect>("given");
        QTest::addColumn<CropRect>("expected");
        QTest::newRow("valid") << CropRect{0.1, 0.2, 0.9, 0.8} << CropRect{0.1, 0.2, 0.9, 0.8};
        // Clamping {−0.5, 0, 1.5, 1} into the photo gives the same rectangle as kFullFrame.
        QTest::newRow("past the photo: clamped") << CropRect{-0.5, 0, 1.5, 1} << kFullFrame;
        // 0.52 − 0.5 = 0.02 is under the 0.04 minimum. The exactly-4 % row shows 0.04 itself is
        // kept.
        QTest::newRow("2 % wide: whole photo") << CropRect{0.5, 0, 0.52, 1} << kFullFrame;
        QTest::newRow("swapped: whole photo") << CropRect{0.9, 0, 0.1, 1} << kFullFrame;
        QTest::newRow("not a number: whole photo") << CropRect{0.1, NAN, 0.9, 0.8} << kFullFrame;
        QTest::newRow("exactly 4 %") << CropRect{0, 0, 0.04, 1} << CropRect{0, 0, 0.04, 1};
    }
    void opensWithNormCropOfTheGivenRectangle()
    {
        QFETCH(CropRect, given);
        QFETCH(CropRect, expected);
        // Uses a new, unsized widget, which shows that this normalising needs no aspect or layout.
        CropArea fresh;
        fresh.setRectangle(given);
        QVERIFY2(same(fresh.rectangle(), expected), qPrintable(show(fresh.rectangle())));
    }

    // rectangleChanged fires only when the stored rectangle actually changes.
    // changed.front().front() is the first argument of the first emission.
    void wholePhotoAndAutomaticReplaceTheRectangle()
    {
        QSignalSpy changed(area.get(), &CropArea::rectangleChanged);
        area->setRectangle(kFullFrame);
        QCOMPARE(changed.size(), 1);
        QVERIFY(same(changed.front().front().value<CropRect>(), kFullFrame));
        area->setRectangle(kFullFrame); // no change, no signal
        QCOMPARE(changed.size(), 1);
        // 0.31 − 0.3 = 0.01 normalises to kFullFrame, which equals the current rectangle. So
        // nothing is emitted and the rectangle is unchanged.
        area->setRectangle({0.3, 0.1, 0.31, 0.9}); // an unusable automatic result
        QCOMPARE(changed.size(), 1);
        QVERIFY(same(area->rectangle(), kFullFrame));
    }

    void laysOutThePhotoAndFrame()
    {
        QVERIFY(sameRect(area->photoArea(), QRectF(22, 22, 600, 400)));
        // The frame maps the fractions onto the photo's area: 22 + 0.2 × 600 = 142, 22 + 0.2 × 400
        // = 102, 0.4 × 600 = 240 and 0.4 × 400 = 160.
        QVERIFY(sameRect(area->cropFrame(), QRectF(142, 102, 240, 160)));
        area->setAspect(0.75); // tall: fitted by height, centred
        // At aspect 0.75, the 400 units of height give a width of 300, centred at x = (644 − 300)
        // / 2 = 172.
        QVERIFY(sameRect(area->photoArea(), QRectF(172, 22, 300, 400)));
        area->resize(344, 544); // now narrower than the photo's shape: fitted by width
        // 344 − 44 = 300 units across limits the width to 300 and the height to 400, centred at y
        // = (544 − 400) / 2 = 72. The frame follows: 22 + 0.2 × 300 = 82 and 72 + 0.2 × 400 = 152.
        QVERIFY(sameRect(area->photoArea(), QRectF(22, 72, 300, 400)));
        QVERIFY(sameRect(area->cropFrame(), QRectF(82, 152, 120, 160)));
    }

    void mouseDragsMoveTheTakenHandle_data()
    {
        QTest::addColumn<QPointF>("press");
        QTest::addColumn<QList<QPointF>>("moves");
        QTest::addColumn<CropRect>("expected");
        // (150, 95) is about 10.6 from the corner (142, 102). Two moves of (30, 20) total (60,
        // 40), which is 0.1 of the photo on each axis.
        QTest::newRow("top-left corner") << QPointF(150, 95) << QList<QPointF>{{30, 20}, {30, 20}}
                                         << CropRect{0.3, 0.3, 0.6, 0.6};
        QTest::newRow("bottom-right corner") << QPointF(382, 262) << QList<QPointF>{{60, -40}}
                                             << CropRect{0.2, 0.2, 0.7, 0.5};
        QTest::newRow("whole frame") << QPointF(260, 180) << QList<QPointF>{{-60, 40}}
                                     << CropRect{0.1, 0.3, 0.5, 0.7};
        // +600 units is +1.0, which pins the right edge at 1 (left 0.6). The −60 then brings it
        // straight to 0.5. The overshoot is not remembered, so each move's delta is applied to the
        // current frame.
        QTest::newRow("frame against the edge stops, then comes back at once")
            << QPointF(260, 180) << QList<QPointF>{{600, 0}, {-60, 0}} << CropRect{0.5, 0.2, 0.9, 0.6};
        // (600, 400) lies far beyond the frame (142–382, 102–262), so no handle is taken and the
        // rectangle keeps kStart.
        QTest::newRow("far outside the frame: nothing") << QPointF(600, 400) << QList<QPointF>{{-100, -100}} << kStart;
    }
    void mouseDragsMoveTheTakenHandle()
    {
        QFETCH(QPointF, press);
        QFETCH(QList<QPointF>, moves);
        QFETCH(CropRect, expected);
        QSignalSpy changed(area.get(), &CropArea::rectangleChanged);
        // Press, each move with the button held, then release: the same order a real drag
        // delivers.
        mouse(*area, QEvent::MouseButtonPress, press, Qt::LeftButton);
        QPointF at = press;
        for (const QPointF& d : moves)
            mouse(*area, QEvent::MouseMove, at += d, Qt::LeftButton);
        mouse(*area, QEvent::MouseButtonRelease, at, Qt::NoButton);
        QVERIFY2(same(area->rectangle(), expected), qPrintable(show(area->rectangle())));
        // The release drops the taken handle. The later move without buttons relies on this.
        QCOMPARE(area->activeHandle(), crop::none);
        // A signal is expected exactly when the rectangle ends different from kStart.
        QCOMPARE(changed.isEmpty(), expected == kStart);
        // After the release, moving the pointer drags nothing.
        mouse(*area, QEvent::MouseMove, at + QPointF(30, 30), Qt::NoButton);
        QVERIFY(same(area->rectangle(), expected));
    }

    void withoutAPhotoAreaADragDoesNothing()
    {
        // 40 − 44 units leaves a photo area of zero width, so no drag can be converted into photo
        // fractions.
        area->resize(40, 40);
        QCOMPARE(area->photoArea().width(), 0.0);
        mouse(*area, QEvent::MouseButtonPress, {20, 20}, Qt::LeftButton);
        mouse(*area, QEvent::MouseMove, {30, 30}, Qt::LeftButton);
        mouse(*area, QEvent::MouseButtonRelease, {30, 30}, Qt::NoButton);
        QVERIFY(same(area->rectangle(), kStart));
    }

    void arrowKeysMoveTheFrameAndShiftTheCorner_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("shift");
        QTest::addColumn<int>("presses");
        QTest::addColumn<CropRect>("expected");
        // Each arrow press is a 0.01 step. Without Shift the whole frame moves, and with Shift
        // only the right or bottom edge moves.
        QTest::newRow("Right moves the frame 1 %") << int(Qt::Key_Right) << false << 1 << CropRect{0.21, 0.2, 0.61, 0.6};
        QTest::newRow("Up") << int(Qt::Key_Up) << false << 3 << CropRect{0.2, 0.17, 0.6, 0.57};
        // Fifty steps left would reach −0.3. The move stops at 0 and keeps the width of 0.4.
        QTest::newRow("Left stops at the photo's edge") << int(Qt::Key_Left) << false << 50 << CropRect{0, 0.2, 0.4, 0.6};
        QTest::newRow("Down stops at the photo's edge") << int(Qt::Key_Down) << false << 50 << CropRect{0.2, 0.6, 0.6, 1};
        QTest::newRow("Shift+Right widens") << int(Qt::Key_Right) << true << 2 << CropRect{0.2, 0.2, 0.62, 0.6};
        QTest::newRow("Shift+Down lowers the bottom") << int(Qt::Key_Down) << true << 1 << CropRect{0.2, 0.2, 0.6, 0.61};
        // Shift+Left moves the right edge down to 0.2 + 0.05 = 0.25 at most, the same minimum the
        // drag keeps.
        QTest::newRow("Shift+Left stops 0.05 from the left edge")
            << int(Qt::Key_Left) << true << 50 << CropRect{0.2, 0.2, 0.25, 0.6};
        QTest::newRow("Shift+Up stops 0.05 below the top") << int(Qt::Key_Up) << true << 50 << CropRect{0.2, 0.2, 0.6, 0.25};
    }
    void arrowKeysMoveTheFrameAndShiftTheCorner()
    {
        QFETCH(int, key);
        QFETCH(bool, shift);
        QFETCH(int, presses);
        QFETCH(CropRect, expected);
        for (int i = 0; i < presses; ++i)
            vt::key(*area, key, shift ? Qt::ShiftModifier : Qt::NoModifier);
        QVERIFY2(same(area->rectangle(), expected), qPrintable(show(area->rectangle())));
    }

    void paintsDimFrameThirdsAndHandles()
    {
        // A white photo of 300 × 200 matches the 1.5 aspect, so the painted photo fills (22, 22)
        // to (622, 422).
        QImage white(300, 200, QImage::Format_RGB32);
        white.fill(Qt::white);
        area->setPhoto(white);
        QImage shot(area->size(), QImage::Format_ARGB32_Premultiplied);
        // The black fill shows where the widget paints nothing, as at (10, 10) inside the 22-unit
        // margin.
        shot.fill(Qt::black);
        area->render(&shot, {}, {}, QWidget::DrawChildren);
        const auto at = [&](double x, double y) { return shot.pixel(int(x), int(y)); };
        const auto near = [](QRgb got, QRgb want) {
            // A tolerance of 2 per channel absorbs rounding in blending and antialiasing.
            return std::abs(qRed(got) - qRed(want)) <= 2 && std::abs(qGreen(got) - qGreen(want)) <= 2 &&
                   std::abs(qBlue(got) - qBlue(want)) <= 2;
        };
        // Outside the frame: white under the background colour at 0xB0.
        const auto dimmed = [](int channel, int background) {
            // Blends a channel toward the background at alpha 0xB0 = 176. For red: (255 × 79 + 4 ×
            // 176) / 255 ≈ 81.8, which rounds to 82.
            return qRound((channel * (255 - 0xB0) + background * 0xB0) / 255.0);
        };
        const QRgb dim = qRgb(dimmed(255, 0x04), dimmed(255, 0x0C), dimmed(255, 0x18));
        QVERIFY(near(at(60, 60), dim));   // above-left of the frame
        QVERIFY(near(at(500, 380), dim)); // below-right
        // The thirds of the frame lie at x = 222 and 302 and at y ≈ 155 and 209, so (200, 130)
        // misses them.
        QVERIFY(near(at(200, 130), qRgb(255, 255, 255))); // inside, between the thirds
        QVERIFY(near(at(10, 10), qRgb(0, 0, 0)));         // the margin stays unpainted
        // (142, 102) is the frame's top-left corner, where a handle is centred.
        QVERIFY(near(at(142, 102), qRgb(0xFF, 0x8F, 0x3A))); // a handle's centre
        QVERIFY(near(at(382, 262), qRgb(0xFF, 0x8F, 0x3A)));
        // The frame's edge in cyan, half-way between two handles.
        QVERIFY(near(at(300, 102), qRgb(0x6F, 0xD6, 0xF5)));
        // The thirds: faint cyan lines across the white inside.
        const QRgb third = at(142 + 80, 130);
        // Only red is checked, because a faint cyan line over white lowers red but leaves blue
        // near 255.
        QVERIFY(qRed(third) < 245 && qBlue(third) > 240);
        QVERIFY(qRed(at(142 + 160, 130)) < 245);
        QVERIFY(qRed(at(200, 102 + 160.0 / 3)) < 245);
    }

    // The ring around the frame follows the keyboard: none when the screen
    // gives the frame the focus on opening or a click takes it, shown after
    // Tab, Shift+Tab or a key, kept while another window has the focus.
    void focusRingOnlyFromTheKeyboard_data()
    {
        // Each row is a list of step names run in order, plus whether the ring must show at the
        // end.
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<bool>("ring");
        const auto steps = [](std::initializer_list<const char*> list) {
            QStringList out;
            for (const char* s : list)
                out << QString::fromLatin1(s);
            return out;
        };
        QTest::newRow("focus given on opening") << steps({"given"}) << false;
        QTest::newRow("reached by Tab") << steps({"tab"}) << true;
        QTest::newRow("reached by Shift+Tab") << steps({"backtab"}) << true;
        QTest::newRow("clicked") << steps({"click"}) << false;
        QTest::newRow("given, then an arrow key") << steps({"given", "key"}) << true;
        QTest::newRow("arrow key, then a click") << steps({"given", "key", "click"}) << false;
        QTest::newRow("tabbed in, another window and back") << steps({"tab", "window out", "window in"}) << true;
        QTest::newRow("given, another window and back") << steps({"given", "window out", "window in"}) << false;
        QTest::newRow("tabbed in, focus lost and given again") << steps({"tab", "lost", "given"}) << false;
        QTest::newRow("tabbed in, focus lost") << steps({"tab", "lost"}) << false;
    }
    void focusRingOnlyFromTheKeyboard()
    {
        QFETCH(QStringList, steps);
        QFETCH(bool, ring);
        QImage white(300, 200, QImage::Format_RGB32);
        white.fill(Qt::white);
        area->setPhoto(white);
        // A real, active window is needed for setFocus and hasFocus to take effect.
        area->show();
        QVERIFY(QTest::qWaitForWindowActive(area.get()));
        // Activating the window gave the widget focus. Clearing it lets each row start from no
        // focus.
        area->clearFocus(); // the window's activation handed it over
        for (const QString& step : steps) {
            if (step == QLatin1String("given"))
                area->setFocus(Qt::OtherFocusReason);
            else if (step == QLatin1String("tab"))
                area->setFocus(Qt::TabFocusReason);
            else if (step == QLatin1String("backtab"))
                area->setFocus(Qt::BacktabFocusReason);
            else if (step == QLatin1String("click"))
                QTest::mouseClick(area.get(), Qt::LeftButton, {}, area->cropFrame().center().toPoint());
            else if (step == QLatin1String("key"))
                QTest::keyClick(area.get(), Qt::Key_Down);
            else if (step == QLatin1String("lost"))
                area->clearFocus();
            else if (step.startsWith(QLatin1String("window"))) {
                // Sends a focus event of the window-change kind directly. The widget still holds
                // the real focus, which is why only "lost" rows expect hasFocus to be false.
                QFocusEvent event(step.endsWith(QLatin1String("out")) ? QEvent::FocusOut : QEvent::FocusIn,
                                  Qt::ActiveWindowFocusReason);
                QApplication::sendEvent(area.get(), &event);
            } else {
                // An unknown step name fails the row instead of being skipped silently.
                QFAIL(qPrintable(step));
            }
        }
        // Checks the step list really ended in the expected focus state before the ring itself is
        // checked.
        QCOMPARE(area->hasFocus(), steps.last() != QLatin1String("lost"));
        QCOMPARE(area->showsFocusRing(), ring);
        // Drawn 13 units outside the frame; the frame itself and its handles
        // reach no further than 10.
        QImage shot(area->size(), QImage::Format_ARGB32_Premultiplied);
        shot.fill(Qt::black);
        area->render(&shot, {}, {}, QWidget::DrawChildren);
        const QRectF frame = area->cropFrame();
        // Samples 12 units above the top edge at its centre, inside the dimmed photo. The dim
        // blend (about 82, 87, 96) fails these thresholds, so only the ring's light cyan passes
        // them.
        const QRgb above = shot.pixel(int(frame.center().x()), int(frame.top() - 12));
        const bool lightCyan = qRed(above) > 170 && qGreen(above) > 220 && qBlue(above) > 240;
        QCOMPARE(lightCyan, ring);
    }

    void focusableNodeReadsTheFrame_data()
    {
        // Each row gives a language code and the strings the accessible node must read in that
        // language.
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("shiftWord");
        QTest::newRow("en") << "en" << "Crop frame" << "Left 20 %, top 20 %, right 60 %, bottom 60 %" << "Shift";
        QTest::newRow("de") << "de" << "Zuschneiderahmen" << "Links 20 %, oben 20 %, rechts 60 %, unten 60 %"
                            << "Umschalt";
        QTest::newRow("es") << "es" << "Marco de recorte"
                            << "Izquierda 20 %, arriba 20 %, derecha 60 %, abajo 60 %" << "Mayús";
        QTest::newRow("fr") << "fr" << "Cadre de recadrage" << "Gauche 20 %, haut 20 %, droite 60 %, bas 60 %"
                            << "Maj";
    }
    void focusableNodeReadsTheFrame()
    {
        QFETCH(QString, language);
        QFETCH(QString, name);
        QFETCH(QString, value);
        QFETCH(QString, shiftWord);
        // Switches the widget's strings to the row's language before the node is queried.
        area->retranslate(Tr(language.toStdString()));
        QAccessibleInterface* node = QAccessible::queryAccessibleInterface(area.get());
        QVERIFY(node);
        QCOMPARE(node->role(), QAccessible::Graphic);
        QCOMPARE(node->text(QAccessible::Name), name);
        QCOMPARE(node->text(QAccessible::Value), value);
        // The description must name the Shift key in the row's language.
        QVERIFY(node->text(QAccessible::Description).contains(shiftWord));
        QVERIFY(node->state().focusable);
        // The value follows the frame.
        key(*area, Qt::Key_Right, Qt::ShiftModifier);
        QVERIFY(node->text(QAccessible::Value).contains(QStringLiteral("61 %")));
    }
};

} // namespace vt

// Creates the QApplication that widget tests need and runs every test function. The moc include
// supplies the Q_OBJECT code for a class declared in this .cpp.
QTEST_MAIN(vt::CropAreaTest)
#include "crop_area_test.moc"
