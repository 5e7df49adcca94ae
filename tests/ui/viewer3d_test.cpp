// The viewer widget driven offscreen with real mouse, wheel, gesture and key
// events, drawn into window images at device pixel ratio 1 and 2.
#include <QAccessible>
#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QPointingDevice>
#include <QTest>
#include <QWheelEvent>

#include <cmath>
#include <memory>
#include <utility>

#include "l10n/strings.h"
#include "ui/widgets/viewer3d.h"

namespace vt {
namespace {

// The widget's size in logical pixels; the drag, wheel and gesture helpers all aim at its centre,
// (kW / 2, kH / 2) = (100, 75).
constexpr int kW = 200, kH = 150;

// A 2 × 2 mm square standing upright across the view at yaw 0 and pitch 0,
// facing the eye, with every vertex's light value `light`.
std::shared_ptr<const PreviewData> facingSquare(float light = kNoLight)
{
    // The four corners lie in the plane y = 0 with x and z from −1 to 1, so at yaw 0 and pitch 0
    // the eye looks straight along y onto it; triangles 0-1-2 and 0-2-3 cover it.
    auto data = std::make_shared<PreviewData>();
    data->positions = {-1, 0, -1, 1, 0, -1, 1, 0, 1, -1, 0, 1};
    data->triangles = {0, 1, 2, 0, 2, 3};
    data->light = {light, light, light, light};
    // The bounds give the three minima, then the three maxima, matching the positions above: the
    // square is flat in y.
    data->bounds = {-1, 0, -1, 1, 0, 1};
    return data;
}

// What the viewer shows in a window of ratio `ratio`.
QImage windowImage(Viewer3D& viewer, int ratio = 1)
{
    // The image is sized in device pixels, while its ratio keeps the widget's logical coordinates,
    // so render() draws kW × kH units at either ratio.
    QImage image(viewer.width() * ratio, viewer.height() * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    // Magenta marks any pixel the viewer leaves unpainted, which the rounded-corner test relies
    // on.
    image.fill(Qt::magenta);
    viewer.render(&image);
    return image;
}

QRgb rgbAt(const QImage& image, int x, int y)
{
    // Drops the alpha byte so colours compare by RGB alone; expected qRgb values carry alpha 0xFF
    // and are masked the same way where they are used.
    return image.pixel(x, y) & 0xFFFFFF;
}

bool near(QRgb a, QRgb b, int tolerance)
{
    // Each channel must lie within the tolerance on its own; for example, (40, 34, 28) is near
    // (42, 33, 28) at tolerance 2.
    return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance &&
           std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

void mouse(Viewer3D& viewer, QEvent::Type type, QPointF at, Qt::MouseButtons buttons,
           Qt::MouseButton button = Qt::LeftButton)
{
    // A move event in Qt has no triggering button, only the held ones in buttons, so the button
    // argument matters only for press, release and double click.
    QMouseEvent event(type, at, viewer.mapToGlobal(at), type == QEvent::MouseMove ? Qt::NoButton : button, buttons,
                      Qt::NoModifier);
    QApplication::sendEvent(&viewer, &event);
}

// A drag by the given movements, each one mouse move.
void drag(Viewer3D& viewer, const QList<QPointF>& moves)
{
    // Every drag starts at the widget's centre; only the relative moves set the turn that the
    // tests check.
    QPointF at(kW / 2.0, kH / 2.0);
    mouse(viewer, QEvent::MouseButtonPress, at, Qt::LeftButton);
    for (const QPointF& d : moves) {
        at += d;
        mouse(viewer, QEvent::MouseMove, at, Qt::LeftButton);
    }
    // The release carries no held buttons, as after a real release; the tests expect dragging() to
    // be false afterwards.
    mouse(viewer, QEvent::MouseButtonRelease, at, Qt::NoButton);
}

void key(Viewer3D& viewer, int k, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QKeyEvent event(QEvent::KeyPress, k, modifiers);
    QApplication::sendEvent(&viewer, &event);
}

void wheel(Viewer3D& viewer, QPoint pixels, QPoint angle)
{
    const QPointF at(kW / 2.0, kH / 2.0);
    // Both the pixel and the angle deltas are passed, so a test can check which one the viewer
    // prefers; there is no scroll phase and no inversion.
    QWheelEvent event(at, viewer.mapToGlobal(at), pixels, angle, Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                      false);
    QApplication::sendEvent(&viewer, &event);
}

void nativeGesture(Viewer3D& viewer, Qt::NativeGestureType type, double value)
{
    const QPointF at(kW / 2.0, kH / 2.0);
    // Two fingers at the centre, as from a touchpad; value is the amount of this one update.
    QNativeGestureEvent event(type, QPointingDevice::primaryPointingDevice(), 2, at, at, viewer.mapToGlobal(at),
                              value, QPointF());
    QApplication::sendEvent(&viewer, &event);
}

// The starting orientation that init() gives every test; the expected yaw and pitch below are
// written as offsets from it.
constexpr double kYaw0 = -0.3, kPitch0 = 0.3;

} // namespace

class Viewer3DTest : public QObject {
    Q_OBJECT

    std::unique_ptr<Viewer3D> viewer;

private Q_SLOTS:
    void init()
    {
        // Each test function gets a fresh viewer, so orientation, zoom, data and the frame counter
        // never carry over between tests.
        viewer = std::make_unique<Viewer3D>();
        viewer->resize(kW, kH);
        viewer->setInitialOrientation(kYaw0, kPitch0);
    }
    void cleanup() { viewer.reset(); }

    // ------------------------------------------------------------ drawing

    void drawsTheModelAsTheRendererShadesIt_data()
    {
        QTest::addColumn<bool>("lit");
        QTest::addColumn<uint>("color");
        QTest::addColumn<float>("light");
        QTest::addColumn<uint>("expected");
        // Facing the eye, the light falls at 0.72: k = 0.68 · 0.72 + 0.32 in the
        // normal view, a brown of 30 · 0.72 + 18 for an opaque part in the lit one.
        QTest::newRow("normal view, editor's ivory") << false << uint(kModelColor) << kNoLight << uint(qRgb(192, 186, 175));
        // Worked for the caller's colour: k = 0.68 · 0.72 + 0.32 = 0.8096, and (200, 100, 0) ·
        // 0.8096 = (161.9, 81.0, 0), which rounds to (162, 81, 0).
        QTest::newRow("normal view, caller's colour") << false << uint(argb(200, 100, 0)) << kNoLight << uint(qRgb(162, 81, 0));
        QTest::newRow("lit view, full light") << true << uint(kModelColor) << 1.0f << uint(qRgb(255, 205, 140));
        QTest::newRow("lit view, no light") << true << uint(kModelColor) << 0.0f << uint(qRgb(16, 10, 4));
        QTest::newRow("lit view, opaque part") << true << uint(kModelColor) << kNoLight << uint(qRgb(40, 34, 28));
    }
    void drawsTheModelAsTheRendererShadesIt()
    {
        QFETCH(bool, lit);
        QFETCH(uint, color);
        QFETCH(float, light);
        QFETCH(uint, expected);
        // Yaw and pitch 0 turn the square's face to the eye, so it covers the centre pixel.
        viewer->setInitialOrientation(0, 0);
        viewer->setData(facingSquare(light));
        viewer->setLit(lit);
        viewer->setColor(color);
        const QImage image = windowImage(*viewer);
        // The fetched colour holds an alpha byte; masking it compares RGB alone, as rgbAt does.
        QCOMPARE(rgbAt(image, kW / 2, kH / 2), QRgb(expected & 0xFFFFFF));
        // The background's rim shows in the corners.
        QVERIFY(near(rgbAt(image, 0, 0), lit ? qRgb(5, 3, 2) : qRgb(4, 12, 24), 3));
    }

    void withoutDataOnlyTheBackgroundAndTheSpinner_data()
    {
        QTest::addColumn<bool>("lit");
        QTest::addColumn<uint>("centre");
        QTest::newRow("normal view: deep blue") << false << uint(qRgb(20, 54, 90));
        QTest::newRow("lit view: dark room") << true << uint(qRgb(26, 18, 8));
    }
    void withoutDataOnlyTheBackgroundAndTheSpinner()
    {
        QFETCH(bool, lit);
        QFETCH(uint, centre);
        viewer->setLit(lit);
        // A 22 × 22 square inset 12 px from the top and right edges: x 166 to 187, y 12 to 33.
        const QRect spinner(kW - 12 - 22, 12, 22, 22);
        // Pixels of the cyan spinner (the background is dark), and how many
        // of them lie outside its square.
        const auto spinnerInk = [&](const QImage& image) {
            int ink = 0, stray = 0;
            for (int y = 0; y < kH; ++y)
                for (int x = 0; x < kW; ++x)
                    if (qBlue(image.pixel(x, y)) > 150) {
                        ++ink;
                        stray += spinner.contains(x, y) ? 0 : 1;
                    }
            return std::pair{ink, stray};
        };
        QImage idle = windowImage(*viewer);
        QVERIFY(near(rgbAt(idle, kW / 2, kH / 2), centre, 2));
        QCOMPARE(spinnerInk(idle).first, 0);

        // Busy alone draws the spinner even with no data; turning busy off must remove every ink
        // pixel again.
        viewer->setBusy(true);
        const auto [ink, stray] = spinnerInk(windowImage(*viewer));
        // Only a lower bound: some ink must appear, and the count is printed on failure.
        QVERIFY2(ink > 10, qPrintable(QString::number(ink)));
        QCOMPARE(stray, 0);
        viewer->setBusy(false);
        QCOMPARE(spinnerInk(windowImage(*viewer)).first, 0);
    }

    void sharpAtTwiceTheDevicePixels()
    {
        viewer->setData(facingSquare());
        const QImage window = windowImage(*viewer, 2);
        // The frame is rendered at the window's device pixel ratio, 400 × 300 for a 200 × 150
        // widget at ratio 2.
        QCOMPARE(viewer->frame().size(), QSize(2 * kW, 2 * kH));
        // The window shows the frame's device pixels one to one, not a
        // scaled-up half-resolution frame.
        QCOMPARE(window.convertToFormat(QImage::Format_RGB32), viewer->frame().convertToFormat(QImage::Format_RGB32));
    }

    // With rounded corners the frame is shown one to one everywhere but past
    // the rounded outline, where what the parent paints (magenta) shows.
    void roundedCornersShowTheParentBeyondTheOutline_data()
    {
        QTest::addColumn<int>("ratio");
        QTest::newRow("1x") << 1;
        QTest::newRow("2x") << 2;
    }
    void roundedCornersShowTheParentBeyondTheOutline()
    {
        QFETCH(int, ratio);
        // The radius is in logical units; the loop below divides device-pixel centres by ratio to
        // compare in the same units.
        constexpr double radius = 16;
        QWidget parent;
        QPalette palette = parent.palette();
        palette.setColor(QPalette::Window, Qt::magenta);
        parent.setPalette(palette);
        parent.setAutoFillBackground(true);
        parent.resize(kW + 20, kH + 20);
        // Reparenting gives ownership to parent, a local variable; it must be undone before parent
        // is destroyed, or the viewer would be deleted twice.
        viewer->setParent(&parent);
        viewer->move(10, 10);
        viewer->setData(facingSquare());
        viewer->setCornerRadius(radius);
        QImage window((kW + 20) * ratio, (kH + 20) * ratio, QImage::Format_ARGB32_Premultiplied);
        window.setDevicePixelRatio(ratio);
        // The parents' painting round the corners is made after the first paint.
        parent.render(&window);
        QCoreApplication::processEvents();
        // Black replaces the first pass, so any magenta found later comes from the second render
        // only.
        window.fill(Qt::black);
        parent.render(&window);
        viewer->setParent(nullptr); // owned by the test
        const QImage frame = viewer->frame().convertToFormat(QImage::Format_RGB32);
        QCOMPARE(frame.size(), QSize(kW * ratio, kH * ratio));
        int cut = 0;
        for (int y = 0; y < frame.height(); ++y)
            for (int x = 0; x < frame.width(); ++x) {
                // How far the pixel's centre lies outside the outline, in units.
                const double px = (x + 0.5) / ratio, py = (y + 0.5) / ratio;
                // Clamping to the rectangle inset by the radius gives the nearest corner-circle
                // centre; along the straight edges the distance is 0, so outside = −radius.
                // Example: device pixel (0, 0) at ratio 1 has centre (0.5, 0.5) and nearest point
                // (16, 16), at distance 21.9, so outside = 5.9.
                const double cx = std::clamp(px, radius, kW - radius), cy = std::clamp(py, radius, kH - radius);
                const double outside = std::hypot(px - cx, py - cy) - radius;
                // The viewer sits at (10, 10) in the parent, hence the offset in device pixels.
                const QRgb got = rgbAt(window, x + 10 * ratio, y + 10 * ratio);
                // The smoothed rim, 1.5 units either side of the outline, is not looked at.
                if (outside > 1.5) {
                    // rgbAt has dropped the alpha, so the parent's magenta reads exactly 0xFF00FF.
                    QVERIFY2(got == 0xFF00FF, qPrintable(QStringLiteral("(%1, %2) is not the parent's: %3")
                                                             .arg(x)
                                                             .arg(y)
                                                             .arg(got, 0, 16)));
                    ++cut;
                } else if (outside < -1.5) {
                    // Within the outline, the window must match the frame to within 1 per channel,
                    // so the rounding changes nothing but the corners.
                    QVERIFY2(near(got, rgbAt(frame, x, y), 1), qPrintable(QStringLiteral("(%1, %2) differs").arg(x).arg(y)));
                }
            }
        // Four corners of r² − π (r + 1.5)² / 4 units each, about 15.
        QVERIFY2(cut > 4 * 10 * ratio * ratio, qPrintable(QString::number(cut)));
    }

    void dragsAtOneTimesAndRedrawsInFullWhenTheDragEnds()
    {
        viewer->setData(facingSquare());
        // A first render at ratio 2 gives the full-resolution frame that the later checks return
        // to.
        windowImage(*viewer, 2);
        QPointF at(50, 50);
        mouse(*viewer, QEvent::MouseButtonPress, at, Qt::LeftButton);
        mouse(*viewer, QEvent::MouseMove, at += QPointF(10, 0), Qt::LeftButton);
        windowImage(*viewer, 2);
        // Once the button is down and the mouse has moved, the viewer is dragging and renders at
        // ratio 1, so the frame is 200 × 150.
        QVERIFY(viewer->dragging());
        QCOMPARE(viewer->frame().size(), QSize(kW, kH));
        mouse(*viewer, QEvent::MouseButtonRelease, at, Qt::NoButton);
        windowImage(*viewer, 2);
        QCOMPARE(viewer->frame().size(), QSize(2 * kW, 2 * kH));

        // A touchpad pinch, too.
        nativeGesture(*viewer, Qt::BeginNativeGesture, 0);
        // A pinch renders reduced from its begin until its end, as a mouse drag does.
        nativeGesture(*viewer, Qt::ZoomNativeGesture, 0.1);
        windowImage(*viewer, 2);
        QCOMPARE(viewer->frame().size(), QSize(kW, kH));
        nativeGesture(*viewer, Qt::EndNativeGesture, 0);
        windowImage(*viewer, 2);
        QCOMPARE(viewer->frame().size(), QSize(2 * kW, 2 * kH));

        // A slider held elsewhere while new data arrives.
        viewer->setHeldElsewhere(true);
        viewer->setData(facingSquare(0.5f));
        windowImage(*viewer, 2);
        QCOMPARE(viewer->frame().size(), QSize(kW, kH));
        viewer->setHeldElsewhere(false);
        windowImage(*viewer, 2);
        QCOMPARE(viewer->frame().size(), QSize(2 * kW, 2 * kH));

        // With reduction off, a drag keeps the full-resolution frame; the button is left pressed
        // here, and cleanup discards the viewer.
        viewer->setReducedWhileDragging(false);
        mouse(*viewer, QEvent::MouseButtonPress, at, Qt::LeftButton);
        mouse(*viewer, QEvent::MouseMove, at += QPointF(10, 0), Qt::LeftButton);
        windowImage(*viewer, 2);
        QCOMPARE(viewer->frame().size(), QSize(2 * kW, 2 * kH));
    }

    void rendersAgainOnlyWhenWhatItShowsChanged()
    {
        const auto data = facingSquare();
        viewer->setData(data);
        // The viewer is shown and exposed so that its timers and paints run on screen during
        // qWait.
        viewer->show();
        QVERIFY(QTest::qWaitForWindowExposed(viewer.get()));
        windowImage(*viewer);
        // Renders once more and reads the counter, so each call shows whether that render made a
        // new frame.
        const auto frames = [&] {
            windowImage(*viewer);
            return viewer->renderedFrames();
        };
        const quint64 first = frames();

        // The same values again, and the spinner turning on screen, reuse the frame.
        viewer->setData(data);
        viewer->setLit(false);
        viewer->setColor(kModelColor);
        viewer->setBusy(true);
        QTest::qWait(60);
        QCOMPARE(frames(), first);

        struct Change {
            const char* what;
            std::function<void()> apply;
        };
        // Each change must make exactly one new frame; a fresh preview pointer counts even when
        // its mesh equals the old one, and so does losing the data.
        const Change changes[] = {
            {"a new preview holding the same mesh", [&] { viewer->setData(facingSquare()); }},
            {"lit view", [&] { viewer->setLit(true); }},
            {"colour", [&] { viewer->setColor(argb(10, 20, 30)); }},
            {"yaw", [&] { key(*viewer, Qt::Key_Left); }},
            {"pitch", [&] { key(*viewer, Qt::Key_Up); }},
            {"zoom", [&] { key(*viewer, Qt::Key_Plus); }},
            {"reset", [&] { key(*viewer, Qt::Key_Home); }},
            {"no data", [&] { viewer->setData(nullptr); }},
        };
        quint64 before = frames();
        for (const Change& change : changes) {
            change.apply();
            const quint64 after = frames();
            // The count must be exactly before + 1, so a change that fails to render fails the
            // test, and so does one that renders twice.
            QVERIFY2(after == before + 1, change.what);
            before = after;
        }
    }

    // ------------------------------------------------------------ gestures

    void dragTurnsByThePixel_data()
    {
        QTest::addColumn<QList<QPointF>>("moves");
        QTest::addColumn<double>("yaw");
        QTest::addColumn<double>("pitch");
        // Turning is 0.011 rad per pixel: 40 + 60 = 100 px to the right gives +1.1 yaw.
        QTest::newRow("100 px right") << QList<QPointF>{{40, 0}, {60, 0}} << kYaw0 + 1.1 << kPitch0;
        // −50 px gives −0.55 yaw, and 20 px down gives +0.22 pitch; dragging down raises the
        // pitch.
        QTest::newRow("50 px left and 20 down")
            << QList<QPointF>{{-25, 10}, {-25, 10}} << kYaw0 - 0.55 << kPitch0 + 0.22;
        // 600 px would add 6.6, but pitch is clamped to ±1.45.
        QTest::newRow("far down stops at 1.45") << QList<QPointF>{{0, 300}, {0, 300}} << kYaw0 << 1.45;
        QTest::newRow("far up stops at -1.45") << QList<QPointF>{{0, -900}} << kYaw0 << -1.45;
        // The excess past the clamp is not kept: from 1.45, the 10 px back up subtracts 0.11 at
        // once.
        QTest::newRow("past the limit and back") << QList<QPointF>{{0, 900}, {0, -10}} << kYaw0 << 1.45 - 0.11;
        // 2000 px · 0.011 = 22 rad, more than three full turns, and yaw stays unwrapped.
        QTest::newRow("yaw has no limit") << QList<QPointF>{{2000, 0}} << kYaw0 + 22.0 << kPitch0;
    }
    void dragTurnsByThePixel()
    {
        QFETCH(QList<QPointF>, moves);
        QFETCH(double, yaw);
        QFETCH(double, pitch);
        viewer->setData(facingSquare());
        drag(*viewer, moves);
        // The expected values are sums of doubles, hence the 1e-9 tolerance instead of an exact
        // compare.
        QVERIFY(std::abs(viewer->yaw() - yaw) < 1e-9);
        QVERIFY(std::abs(viewer->pitch() - pitch) < 1e-9);
        QCOMPARE(viewer->zoom(), 1.0);
        QVERIFY(!viewer->dragging());
    }

    void movingWithoutAPressedButtonDoesNotTurn()
    {
        mouse(*viewer, QEvent::MouseMove, QPointF(20, 20), Qt::NoButton);
        mouse(*viewer, QEvent::MouseMove, QPointF(80, 90), Qt::NoButton);
        // A right-button press and move; only the left button turns the view.
        mouse(*viewer, QEvent::MouseButtonPress, QPointF(80, 90), Qt::RightButton, Qt::RightButton);
        mouse(*viewer, QEvent::MouseMove, QPointF(10, 10), Qt::RightButton);
        QCOMPARE(viewer->yaw(), kYaw0);
        QCOMPARE(viewer->pitch(), kPitch0);
    }

    void wheelZooms_data()
    {
        QTest::addColumn<QList<QPoint>>("pixels");
        QTest::addColumn<QList<QPoint>>("angles");
        QTest::addColumn<double>("zoom");
        // Each wheel unit scales the zoom by 1.0015, so a 120-unit notch gives about 1.197.
        const double notch = std::pow(1.0015, 120);
        QTest::newRow("one notch up zooms in") << QList<QPoint>{{}} << QList<QPoint>{{0, 120}} << notch;
        QTest::newRow("one notch down zooms out") << QList<QPoint>{{}} << QList<QPoint>{{0, -120}} << 1 / notch;
        QTest::newRow("touchpad pixels win over angles")
            << QList<QPoint>{{0, 40}} << QList<QPoint>{{0, 120}} << std::pow(1.0015, 40);
        // Zoom is clamped to 0.3 to 6; 2400 units would go far beyond 6.
        QTest::newRow("far in stops at 6") << QList<QPoint>{{}, {}} << QList<QPoint>{{0, 1200}, {0, 1200}} << 6.0;
        QTest::newRow("far out stops at 0.3") << QList<QPoint>{{}} << QList<QPoint>{{0, -5000}} << 0.3;
        // As with pitch, the clamp is not remembered: one notch in from 0.3 gives 0.3 · 1.197.
        QTest::newRow("out to the limit and back in")
            << QList<QPoint>{{}, {}} << QList<QPoint>{{0, -5000}, {0, 120}} << 0.3 * notch;
        QTest::newRow("sideways scrolling does nothing") << QList<QPoint>{{}} << QList<QPoint>{{120, 0}} << 1.0;
    }
    void wheelZooms()
    {
        QFETCH(QList<QPoint>, pixels);
        QFETCH(QList<QPoint>, angles);
        QFETCH(double, zoom);
        // pixels and angles are paired by index, and every row gives both lists the same length.
        for (qsizetype i = 0; i < angles.size(); ++i)
            wheel(*viewer, pixels[i], angles[i]);
        QVERIFY2(std::abs(viewer->zoom() - zoom) < 1e-9, qPrintable(QString::number(viewer->zoom())));
        QCOMPARE(viewer->yaw(), kYaw0);
    }

    void touchpadPinchScalesFromTheZoomAtItsStart()
    {
        nativeGesture(*viewer, Qt::BeginNativeGesture, 0);
        // The numbers fit each update scaling the zoom by 1 + value: 1 · 1.5 · 1.2 = 1.8.
        nativeGesture(*viewer, Qt::ZoomNativeGesture, 0.5);
        nativeGesture(*viewer, Qt::ZoomNativeGesture, 0.2);
        nativeGesture(*viewer, Qt::EndNativeGesture, 0);
        QVERIFY(std::abs(viewer->zoom() - 1.8) < 1e-9);
        // The next pinch starts from where the last one left the zoom.
        nativeGesture(*viewer, Qt::BeginNativeGesture, 0);
        // From 1.8, the factor 1 − 0.5 halves the zoom to 0.9; the −0.9 update then drops below
        // 0.3 and is clamped.
        nativeGesture(*viewer, Qt::ZoomNativeGesture, -0.5);
        QVERIFY(std::abs(viewer->zoom() - 0.9) < 1e-9);
        nativeGesture(*viewer, Qt::ZoomNativeGesture, -0.9);
        QCOMPARE(viewer->zoom(), 0.3);
        nativeGesture(*viewer, Qt::EndNativeGesture, 0);
        // A zoom update without a begin (some touchpads send none) starts one.
        nativeGesture(*viewer, Qt::ZoomNativeGesture, 100);
        // 0.3 · 101 is far above the upper clamp of 6.
        QCOMPARE(viewer->zoom(), 6.0);
    }

    void touchScreenFingersTurnPinchAndDoubleTap()
    {
        viewer->show();
        QVERIFY(QTest::qWaitForWindowExposed(viewer.get()));
        // QTest creates this touch device, which every touch sequence below uses.
        QPointingDevice* screen = QTest::createTouchDevice();

        // One finger drags.
        QTest::touchEvent(viewer.get(), screen).press(0, {50, 50});
        // 30 px to the right, at the same 0.011 rad per pixel as the mouse, gives +0.33 yaw.
        QTest::touchEvent(viewer.get(), screen).move(0, {80, 50});
        QTest::touchEvent(viewer.get(), screen).release(0, {80, 50});
        QVERIFY(std::abs(viewer->yaw() - (kYaw0 + 0.33)) < 1e-6);

        // Two fingers: their distance goes from 80 to 160 while their centre
        // moves 10 px down; lifting them one by one changes nothing more.
        QTest::touchEvent(viewer.get(), screen).press(0, {60, 75}).press(1, {140, 75});
        QTest::touchEvent(viewer.get(), screen).move(0, {50, 75}).move(1, {150, 75});
        QTest::touchEvent(viewer.get(), screen).move(0, {20, 85}).move(1, {180, 85});
        QTest::touchEvent(viewer.get(), screen).stationary(0).release(1, {180, 85});
        QTest::touchEvent(viewer.get(), screen).release(0, {20, 85});
        QVERIFY2(std::abs(viewer->zoom() - 2.0) < 1e-6, qPrintable(QString::number(viewer->zoom())));
        QVERIFY(std::abs(viewer->pitch() - (kPitch0 + 0.11)) < 1e-6);
        QVERIFY(std::abs(viewer->yaw() - (kYaw0 + 0.33)) < 1e-6);

        // A second pinch starts from the zoom the first one left.
        QTest::touchEvent(viewer.get(), screen).press(0, {60, 75}).press(1, {140, 75});
        // Going from 80 apart to 40 halves the zoom of 2 left by the first pinch, back to 1.
        QTest::touchEvent(viewer.get(), screen).move(0, {80, 75}).move(1, {120, 75});
        QTest::touchEvent(viewer.get(), screen).release(0, {80, 75}).release(1, {120, 75});
        QVERIFY(std::abs(viewer->zoom() - 1.0) < 1e-6);

        // Two quick taps reset.
        for (int tap = 0; tap < 2; ++tap) {
            // Two press and release pairs at the same spot, sent without delay, count as a double
            // tap and restore the starting orientation.
            QTest::touchEvent(viewer.get(), screen).press(0, {100, 100});
            QTest::touchEvent(viewer.get(), screen).release(0, {100, 100});
        }
        QCOMPARE(viewer->yaw(), kYaw0);
        QCOMPARE(viewer->pitch(), kPitch0);
    }

    void doubleClickAndHomeRestoreTheStart_data()
    {
        QTest::addColumn<bool>("byKey");
        QTest::newRow("double click") << false;
        QTest::newRow("Home") << true;
    }
    void doubleClickAndHomeRestoreTheStart()
    {
        QFETCH(bool, byKey);
        // Turn and zoom away first (480 units is four notches), so the reset has something to
        // undo.
        drag(*viewer, {{70, -40}});
        wheel(*viewer, {}, {0, 480});
        QVERIFY(viewer->zoom() > 1);
        if (byKey) {
            key(*viewer, Qt::Key_Home);
        } else {
            // Press, release, double click, release is the order Qt delivers for a real double
            // click.
            mouse(*viewer, QEvent::MouseButtonPress, {10, 10}, Qt::LeftButton);
            mouse(*viewer, QEvent::MouseButtonRelease, {10, 10}, Qt::NoButton);
            mouse(*viewer, QEvent::MouseButtonDblClick, {10, 10}, Qt::LeftButton);
            mouse(*viewer, QEvent::MouseButtonRelease, {10, 10}, Qt::NoButton);
        }
        QCOMPARE(viewer->yaw(), kYaw0);
        QCOMPARE(viewer->pitch(), kPitch0);
        QCOMPARE(viewer->zoom(), 1.0);
    }

    void keysTurnAndZoom_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("presses");
        QTest::addColumn<double>("yaw");
        QTest::addColumn<double>("pitch");
        QTest::addColumn<double>("zoom");
        // A key step turns like a drag of kKeyStepPixels pixels at 0.011 rad each; + and − act as
        // one 120-unit wheel notch.
        const double step = 0.011 * Viewer3D::kKeyStepPixels, notch = std::pow(1.0015, 120);
        QTest::newRow("Right turns like a drag right") << int(Qt::Key_Right) << 2 << kYaw0 + 2 * step << kPitch0 << 1.0;
        QTest::newRow("Left") << int(Qt::Key_Left) << 1 << kYaw0 - step << kPitch0 << 1.0;
        QTest::newRow("Down shows more from above") << int(Qt::Key_Down) << 1 << kYaw0 << kPitch0 + step << 1.0;
        QTest::newRow("Up stops at -1.45") << int(Qt::Key_Up) << 40 << kYaw0 << -1.45 << 1.0;
        QTest::newRow("+ zooms in a notch") << int(Qt::Key_Plus) << 1 << kYaw0 << kPitch0 << notch;
        // The unshifted = key zooms in like +.
        QTest::newRow("= (+ without Shift)") << int(Qt::Key_Equal) << 1 << kYaw0 << kPitch0 << notch;
        QTest::newRow("- zooms out, stops at 0.3") << int(Qt::Key_Minus) << 30 << kYaw0 << kPitch0 << 0.3;
    }
    void keysTurnAndZoom()
    {
        QFETCH(int, key);
        QFETCH(int, presses);
        QFETCH(double, yaw);
        QFETCH(double, pitch);
        QFETCH(double, zoom);
        for (int i = 0; i < presses; ++i)
            vt::key(*viewer, key);
        QVERIFY(std::abs(viewer->yaw() - yaw) < 1e-9);
        QVERIFY(std::abs(viewer->pitch() - pitch) < 1e-9);
        QVERIFY(std::abs(viewer->zoom() - zoom) < 1e-9);
    }

    // ------------------------------------------------------------ state

    void newDataKeepsTheViewAndStartingOrientationApplies()
    {
        viewer->setData(facingSquare());
        drag(*viewer, {{30, 20}});
        wheel(*viewer, {}, {0, 120});
        const double yaw = viewer->yaw(), pitch = viewer->pitch(), zoom = viewer->zoom();
        viewer->setData(facingSquare(0.5f));
        // Neither new data nor switching to the lit view moves the orientation or the zoom.
        viewer->setLit(true);
        QCOMPARE(viewer->yaw(), yaw);
        QCOMPARE(viewer->pitch(), pitch);
        QCOMPARE(viewer->zoom(), zoom);

        // Once turned by the user, a new starting orientation waits for a reset.
        viewer->setInitialOrientation(-0.5, 0.9);
        QCOMPARE(viewer->yaw(), yaw);
        // reset() applies the waiting orientation and leaves the view untouched, so the next
        // starting orientation applies at once.
        viewer->reset();
        QCOMPARE(viewer->yaw(), -0.5);
        QCOMPARE(viewer->pitch(), 0.9);
        // Untouched since, it follows the starting orientation at once.
        viewer->setInitialOrientation(-0.3, 0.15);
        QCOMPARE(viewer->yaw(), -0.3);
        QCOMPARE(viewer->pitch(), 0.15);
    }

    void focusableNamedNode_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("keyWord");
        QTest::newRow("en") << "en" << "3D preview" << "Home";
        QTest::newRow("de") << "de" << "3D-Vorschau" << "Pos1";
        QTest::newRow("es") << "es" << "Vista previa 3D" << "Inicio";
        QTest::newRow("fr") << "fr" << "Aperçu 3D" << "Origine";
    }
    void focusableNamedNode()
    {
        QFETCH(QString, language);
        QFETCH(QString, name);
        QFETCH(QString, keyWord);
        // Tr is built from the language code; retranslate must update the accessible name and
        // description.
        viewer->retranslate(Tr(language.toStdString()));
        QAccessibleInterface* node = QAccessible::queryAccessibleInterface(viewer.get());
        QVERIFY(node);
        // The node has the Graphic role, and its description names the reset key as that language
        // labels it, for example "Pos1" in German.
        QCOMPARE(node->role(), QAccessible::Graphic);
        QCOMPARE(node->text(QAccessible::Name), name);
        QVERIFY(node->text(QAccessible::Description).contains(keyWord));
        QVERIFY(node->state().focusable);
        // Strong focus means both tab and click give the viewer focus, which the key controls
        // need.
        QCOMPARE(viewer->focusPolicy(), Qt::StrongFocus);
    }
};

} // namespace vt

// QTEST_MAIN creates the QApplication the widgets need and runs each private slot, with init()
// before it and cleanup() after it.
QTEST_MAIN(vt::Viewer3DTest)
#include "viewer3d_test.moc"
