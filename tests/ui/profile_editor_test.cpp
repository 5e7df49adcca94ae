// The lamp silhouette control, driven offscreen as a user would: presses,
// drags and keys on a real widget 400 wide, the picture it paints, and what it
// tells the accessibility bus.
#include <QAccessible>
#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <array>
#include <cmath>
#include <memory>
#include <vector>

#include "core/kinds/lamp.h"
#include "ui/widgets/profile_editor.h"

namespace vt {
namespace {

using Profile = std::vector<double>;

// Six values, the shape most tests start from; tests below use indices up to 5 and read it as "of
// 6", and one test asserts it equals the array 0.55, 0.85, 1.0, 0.9, 0.62, 0.5.
const Profile kVase(kProfilePresets[1].factors.begin(), kProfilePresets[1].factors.end());
// Six full-width points: every point sits at x = 382 and its mirror image at x = 18, with heights
// 186 to 14 in steps of 172 / 5 = 34.4.
const Profile kCylinder(6, 1.0);
// Five points: heights 186, 143, 100, 57, 14, all exact in binary.
const Profile kFive(5, 1.0);

// What the lamp panel does with the control: keeps the profile, hears every
// change, and (unless told not to) gives the new list back.
struct Owner {
    // The owner hands its list to the control before connecting, so the control's points and the
    // owner's copy start out equal.
    explicit Owner(ProfileEditor& editor, Profile start, bool feedBack = true) : profile(std::move(start))
    {
        editor.setProfile(profile);
        // The slot runs inside the control's own signal, so with feedBack the control is given the
        // new list back while it is still handling the press, move or key that caused the change.
        // Each later change then starts from that list. Without feedBack the owner only records
        // changes and the control keeps its own copy.
        QObject::connect(&editor, &ProfileEditor::profileChanged, &editor, [this, &editor, feedBack](Profile p) {
            changes.push_back(p);
            if (feedBack) {
                profile = std::move(p);
                editor.setProfile(profile);
            }
        });
    }
    // The owner's current list: replaced on every change when feedBack is on, otherwise left as
    // given.
    Profile profile;
    // Each emitted list, in order, whether or not it was fed back; tests count these to see how
    // many changes a gesture produced.
    std::vector<Profile> changes;
};

// Mouse events at exact fractional positions, as the platform delivers them.
void sendMouse(QWidget& w, QEvent::Type type, QPointF at, Qt::MouseButton button = Qt::LeftButton)
{
    // Only a release reports no buttons held, and any move is sent as a drag with the left button
    // down.
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(Qt::LeftButton);
    // A press names its button and holds it, a move names no button, and a release names its
    // button with nothing left held. The widget therefore sees a normal left-button sequence even
    // when these helpers are mixed.
    QMouseEvent event(type, at, w.mapToGlobal(at), type == QEvent::MouseMove ? Qt::NoButton : button,
                      type == QEvent::MouseMove ? held : (type == QEvent::MouseButtonPress ? Qt::MouseButtons(button) : Qt::NoButton),
                      Qt::NoModifier);
    // sendEvent delivers at once without the window system, so the widget needs no showing and the
    // next assertion already sees the result.
    QApplication::sendEvent(&w, &event);
}
// A press at a fractional position, used where a test must hit an exact distance such as 47.9 or
// 48 units.
void press(QWidget& w, QPointF at) { sendMouse(w, QEvent::MouseButtonPress, at); }
void move(QWidget& w, QPointF at) { sendMouse(w, QEvent::MouseMove, at); }
void release(QWidget& w, QPointF at) { sendMouse(w, QEvent::MouseButtonRelease, at); }

// Whether some pixel within `radius` of `at` is within `tolerance` (per
// channel) of `colour`, so that antialiased edges still count.
bool colourNear(const QImage& image, QPointF at, QColor colour, int radius = 1, int tolerance = 24)
{
    // Scans the square of (2·radius+1)² pixels around the point; a radius of 0 checks only the one
    // pixel that contains it.
    for (int dy = -radius; dy <= radius; ++dy)
        for (int dx = -radius; dx <= radius; ++dx) {
            // floor picks the pixel that contains the point: (227.3, 186.0) becomes pixel (227,
            // 186).
            const QPoint p(int(std::floor(at.x())) + dx, int(std::floor(at.y())) + dy);
            // Offsets that fall outside the image, near its edges, are skipped instead of read.
            if (!image.rect().contains(p))
                continue;
            const QColor c = image.pixelColor(p);
            // Only red, green and blue are compared, each on its own; alpha is ignored.
            if (std::abs(c.red() - colour.red()) <= tolerance && std::abs(c.green() - colour.green()) <= tolerance &&
                std::abs(c.blue() - colour.blue()) <= tolerance)
                return true;
        }
    return false;
}

// The control's picture over a dark ground, as the panel shows it.
QImage picture(ProfileEditor& editor)
{
    // The image has the widget's size, so widget coordinates map one to one onto pixels.
    QImage image(editor.size(), QImage::Format_ARGB32);
    // The dark ground is painted first so the control's picture sits over it as it does in the
    // panel.
    image.fill(QColor(0x04, 0x0C, 0x18));
    // Only DrawChildren is passed, leaving out the window background, so the ground filled above
    // shows wherever the control paints nothing.
    editor.render(&image, {}, {}, QWidget::DrawChildren);
    return image;
}

const QColor kOrange(0xFF, 0x8F, 0x3A);
const QColor kLightOrange(0xFF, 0xC9, 0x8A);
const QColor kCyan(0x6F, 0xD6, 0xF5);
const QColor kLightCyan(0xC4, 0xF1, 0xFF);

} // namespace

// Each test gets a fresh control from init, so no selection, drag or connection carries over from
// an earlier test.
class ProfileEditorTest : public QObject {
    Q_OBJECT

    std::unique_ptr<ProfileEditor> editor;

private Q_SLOTS:
    void init()
    {
        // A new control per test: any Owner connections from the previous test died with the old
        // control.
        editor = std::make_unique<ProfileEditor>();
        // At 400 by 200 the axis is x = 200, a value v lies at x = 200 + 182·v (mirror at 200 −
        // 182·v), and n points run from height 186 up to 14 in steps of 172 / (n − 1). Every
        // expected number below comes from this size.
        editor->resize(400, 200);
    }
    // Destroying the control also drops the connections made to it during the test.
    void cleanup() { editor.reset(); }

    // ---------------------------------------------------------------- geometry

    void geometryAt400_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("index");
        QTest::addColumn<double>("x");
        QTest::addColumn<double>("y");
        // Value 1.0 gives x = 200 + 182 = 382; index 0 is the bottom, y = 186.
        QTest::newRow("full width, bottom point") << 1.0 << 0 << 382.0 << 186.0;
        // 0.15 gives 200 + 0.15·182 = 227.3.
        QTest::newRow("narrowest, bottom point") << 0.15 << 0 << 227.3 << 186.0;
        // Index 5 of six points is the top, at y = 186 − 5·34.4 = 14.
        QTest::newRow("full width, top point") << 1.0 << 5 << 382.0 << 14.0;
        // 0.5 gives 291; index 2 is at y = 186 − 68.8 = 117.2.
        QTest::newRow("half, third point") << 0.5 << 2 << 291.0 << 186.0 - 2 * 172.0 / 5;
    }
    void geometryAt400()
    {
        QFETCH(double, value);
        QFETCH(int, index);
        QFETCH(double, x);
        QFETCH(double, y);
        Profile profile = kVase;
        // The geometry is asked about a changed list that the control does not yet hold, so point
        // positions depend only on the list and the control's size.
        profile[std::size_t(index)] = value;
        const ProfileGeometry g = editor->geometry();
        QCOMPARE(g.width, 400.0);
        QCOMPARE(g.height, 200.0);
        const QPointF p = g.point(profile, std::size_t(index));
        QVERIFY2(std::abs(p.x() - x) < 1e-9 && std::abs(p.y() - y) < 1e-9,
                 qPrintable(QStringLiteral("at (%1, %2)").arg(p.x()).arg(p.y())));
        // The mirror image is the point reflected across the vertical axis: x' = 400 − x, e.g. 382
        // becomes 18.
        QCOMPARE(g.mirror(profile, std::size_t(index)).x(), 400 - p.x());

        // The painted disc sits there too.
        Owner owner(*editor, profile);
        const QImage image = picture(*editor);
        // A tight tolerance of 8 is used so that the resting disc colour, not an outline, is what
        // is found at the computed centre.
        QVERIFY(colourNear(image, p, kOrange, 1, 8));
    }

    // -------------------------------------------------------------- painting

    void outlineFollowsTheGeneratorsCurve()
    {
        // Between the vase's third and fourth points the curve bulges 5 units
        // beyond the straight line between them: the stroke must be on the curve.
        Owner owner(*editor, kVase);
        const QImage image = picture(*editor);
        const ProfileGeometry g = editor->geometry();
        // t = 2.5 / 5 is halfway in height between index 2 (t = 0.4) and index 3 (t = 0.6) of six
        // points.
        const double t = 2.5 / 5;
        // The curve point comes from profileAt at that height; the chord point just below averages
        // the two values.
        const QPointF onCurve = g.at(profileAt(kVase, t), t, +1);
        const QPointF onLine = g.at((kVase[2] + kVase[3]) / 2, t, +1);
        // Guards the test itself: a gap of more than 4 units means the two probes cannot hit the
        // same stroke.
        QVERIFY(onCurve.x() - onLine.x() > 4);
        QVERIFY(colourNear(image, onCurve, kCyan));
        QVERIFY(!colourNear(image, onLine, kCyan));
        // Mirrored on the left.
        QVERIFY(colourNear(image, g.at(profileAt(kVase, t), t, -1), kCyan));
        // Both ends of the silhouette are open: nothing is stroked across the top.
        QVERIFY(!colourNear(image, QPointF(250, 14), kCyan, 0, 40));
    }

    void draggedPointIsDrawnLargerUntilRelease()
    {
        Owner owner(*editor, kCylinder);
        const ProfileGeometry g = editor->geometry();
        // Point 1 of the cylinder, at (382, 151.6).
        const QPointF p = g.point(owner.profile, 1);
        // 7 units from the centre: outside a resting disc (6), inside a dragged one (8).
        const QPointF rim = p + QPointF(0, 7);
        // Before any press the resting disc does not reach 7 units below its centre.
        QVERIFY(!colourNear(picture(*editor), rim, kOrange, 0, 8));

        press(*editor, p);
        // The press lands exactly on point 1, so that point is grabbed.
        QCOMPARE(editor->draggedIndex(), 1);
        QImage image = picture(*editor);
        QVERIFY(colourNear(image, p, kLightOrange, 0, 8));
        QVERIFY(colourNear(image, rim, kLightOrange, 0, 8));
        // Point 0 is not being dragged and keeps the resting colour while point 1 is dragged.
        QVERIFY(colourNear(image, g.point(owner.profile, 0), kOrange, 0, 8));

        release(*editor, p);
        QCOMPARE(editor->draggedIndex(), -1);
        image = picture(*editor);
        QVERIFY(colourNear(image, p, kOrange, 0, 8));
        // A wide tolerance of 40 confirms that no trace of the dragged colour is left at the rim
        // after release.
        QVERIFY(!colourNear(image, rim, kLightOrange, 0, 40));
    }

    // ------------------------------------------------------------ grabbing

    void grabPicksTheNearestPointOrMirror_data()
    {
        QTest::addColumn<Profile>("profile");
        QTest::addColumn<QPointF>("at");
        QTest::addColumn<int>("grabbed");
        // Full-width points: x = 382, mirror images at x = 18.
        QTest::newRow("on a point") << kFive << QPointF(382, 100) << 2;
        // (18, 57) is exactly the mirror image of point 3.
        QTest::newRow("on a mirror image") << kFive << QPointF(18, 57) << 3;
        // 164.5 is exactly halfway between 186 and 143; the tie goes to index 0.
        QTest::newRow("halfway between two points: the earlier wins") << kFive << QPointF(382, 164.5) << 0;
        // At 164.4 the distance to point 1 is 21.4 against 21.6 to point 0.
        QTest::newRow("just nearer the later point") << kFive << QPointF(382, 164.4) << 1;
        // 78.5 is halfway between the mirrors of points 2 (y = 100) and 3 (y = 57); the earlier
        // index wins the tie again.
        QTest::newRow("halfway between two mirror images") << kFive << QPointF(18, 78.5) << 2;
        // Reach is strictly under 48 units: 47.9 grabs and 48.0 does not.
        QTest::newRow("47.9 away") << kFive << QPointF(382 - 47.9, 186) << 0;
        QTest::newRow("exactly 48 away") << kFive << QPointF(382 - 48, 186) << -1;
        // (332, 100) is 50 from point 2 and farther from every other point and mirror.
        QTest::newRow("50 away from everything") << kFive << QPointF(332, 100) << -1;
        // Point 0 lies within reach, but point 1's mirror image is nearer.
        QTest::newRow("a later mirror image nearer than an earlier point")
            << Profile{0.3, 0.3, 1, 1, 1} << QPointF(150, 150) << 1;
    }
    void grabPicksTheNearestPointOrMirror()
    {
        QFETCH(Profile, profile);
        QFETCH(QPointF, at);
        QFETCH(int, grabbed);
        // The pure geometry answer is checked first, then the same press through the widget must
        // agree with it.
        QCOMPARE(editor->geometry().grab(profile, at), grabbed);
        Owner owner(*editor, profile);
        press(*editor, at);
        QCOMPARE(editor->draggedIndex(), grabbed);
        // A successful grab emits one change at once, because the point jumps to the pointer; a
        // miss emits none.
        QCOMPARE(owner.changes.size(), std::size_t(grabbed >= 0 ? 1 : 0));
    }

    void mirrorGrabOfTheThirdPoint()
    {
        Owner owner(*editor, kVase);
        const ProfileGeometry g = editor->geometry();
        // The press is offset (3, −2) from the mirror image, well inside reach, and grabs index 2
        // through its mirror.
        press(*editor, g.mirror(kVase, 2) + QPointF(3, -2));
        QCOMPARE(editor->draggedIndex(), 2);
        // On the left half the value is the distance from the axis: (200 − 170) / 182 = 30 / 182 ≈
        // 0.165, just above the 0.15 floor.
        move(*editor, QPointF(200 - 30, 100));
        const double expected = 30.0 / 182.0;
        QVERIFY(std::abs(owner.profile[2] - expected) < 1e-12);
        QVERIFY(std::abs(owner.profile[2] - 0.165) < 0.001);
        // Release emits nothing further and leaves the value where the last move put it.
        release(*editor, QPointF(170, 100));
        // Only the third value changed, heights and the other values kept.
        Profile rest = owner.profile;
        rest[2] = kVase[2];
        QCOMPARE(rest, kVase);
    }

    void deadPressStartsNoDrag()
    {
        Owner owner(*editor, kCylinder);
        // 50 units left of the bottom point; every other point and mirror is farther.
        const QPointF at(332, 186);
        // A press with nothing in reach sets no dragged point, and the moves after it are ignored.
        press(*editor, at);
        QCOMPARE(editor->draggedIndex(), -1);
        move(*editor, QPointF(250, 186));
        move(*editor, QPointF(382, 186));
        release(*editor, QPointF(382, 186));
        QVERIFY(owner.changes.empty());
        // Neither the control's list nor the owner's was touched.
        QCOMPARE(editor->profile(), kCylinder);
    }

    void pointJumpsToThePointerAtDragStart()
    {
        Owner owner(*editor, kVase);
        const QPointF p = editor->geometry().point(kVase, 4);
        // 20 units right of point 4 is within reach, so point 4 is grabbed.
        press(*editor, p + QPointF(20, 0));
        // Before any movement.
        QCOMPARE(owner.changes.size(), std::size_t(1));
        // The value is taken from the press position itself: (x + 20 − 200) / 182.
        QVERIFY(std::abs(owner.profile[4] - (p.x() + 20 - 200) / 182) < 1e-12);
        QVERIFY(owner.profile[4] > kVase[4] + 0.1);
    }

    void otherButtonsDoNotDrag()
    {
        Owner owner(*editor, kVase);
        // The right button is pressed 10 units from point 0, close enough that a left press would
        // grab it.
        sendMouse(*editor, QEvent::MouseButtonPress, editor->geometry().point(kVase, 0) + QPointF(10, 0),
                  Qt::RightButton);
        QCOMPARE(editor->draggedIndex(), -1);
        QVERIFY(owner.changes.empty());
    }

    // ------------------------------------------------------ dragging and clamps

    void dragClampsToItsRange_data()
    {
        QTest::addColumn<double>("x");
        QTest::addColumn<double>("stored");
        // 0 / 182 = 0 is below the floor and is clamped up to 0.15.
        QTest::newRow("onto the axis") << 200.0 << 0.15;
        // 10 / 182 ≈ 0.055 is also raised to 0.15.
        QTest::newRow("just right of the axis") << 210.0 << 0.15;
        // Crossing the axis does not flip anything: 50 units left of it gives 50 / 182 ≈ 0.275.
        QTest::newRow("beyond the axis, left half") << 150.0 << 50.0 / 182;
        QTest::newRow("just left of the axis") << 195.0 << 0.15;
        // 200 / 182 = 1.0 exactly at the edge.
        QTest::newRow("at the right edge") << 400.0 << 1.0;
        // 280 / 182 ≈ 1.54 is capped at 1.
        QTest::newRow("past the right edge") << 480.0 << 1.0;
        // 260 units left of the axis is also capped at 1.
        QTest::newRow("past the left edge") << -60.0 << 1.0;
        QTest::newRow("exactly the narrowest") << 200 + 0.15 * 182 << 0.15;
        // No snapping: 100 / 182 is kept unrounded.
        QTest::newRow("unrounded in between") << 300.0 << 100.0 / 182;
    }
    void dragClampsToItsRange()
    {
        QFETCH(double, x);
        QFETCH(double, stored);
        Owner owner(*editor, kVase);
        const QPointF p = editor->geometry().point(kVase, 3);
        press(*editor, p);
        // A 30 unit vertical offset that must not change the point's height or its value.
        move(*editor, QPointF(x, p.y() + 30)); // vertical movement counts for nothing
        QVERIFY2(std::abs(owner.profile[3] - stored) < 1e-12, qPrintable(QString::number(owner.profile[3], 'g', 17)));
        release(*editor, QPointF(x, p.y()));
        // The point's height never moves; the next drag finds it at its new place.
        const QPointF after = editor->geometry().point(owner.profile, 3);
        QCOMPARE(after.y(), p.y());
        // After release the point can be grabbed again at its new position.
        QCOMPARE(editor->geometry().grab(owner.profile, after), 3);
    }

    void everyChangeIsAFreshCopy()
    {
        // The owner keeps its own list and does not give the changes back: the
        // control must neither touch the list it was given nor its own copy.
        const std::array<double, 6> given{0.55, 0.85, 1.0, 0.9, 0.62, 0.5};
        // The control is given a std::array, and the test later checks that this array is
        // unchanged.
        editor->setProfile(given);
        std::vector<Profile> changes;
        // This listener keeps each list and never hands it back to the control.
        connect(editor.get(), &ProfileEditor::profileChanged, this, [&](Profile p) { changes.push_back(std::move(p)); });
        const QPointF p = editor->geometry().point(given, 1);
        press(*editor, p);
        move(*editor, p + QPointF(-40, 0));
        move(*editor, p + QPointF(-80, 0));
        release(*editor, p + QPointF(-80, 0));
        // Three changes: the press, then the two moves; the release adds none.
        QCOMPARE(changes.size(), std::size_t(3));
        QCOMPARE(Profile(given.begin(), given.end()), kVase);
        // Without feedback the control's own list stays as it was, even after the changes it
        // emitted.
        QCOMPARE(editor->profile(), kVase);
        for (const Profile& c : changes) {
            QCOMPARE(c.size(), given.size());
            for (std::size_t i = 0; i < c.size(); ++i)
                if (i != 1)
                    QCOMPARE(c[i], given[i]);
        }
        // Each move to the left gives a smaller value: −40 then −80 from the starting point.
        QVERIFY(changes[2][1] < changes[1][1] && changes[1][1] < changes[0][1]);

        // With the panel's feedback, each change starts from the list given back.
        Owner owner(*editor, kVase);
        const QPointF q = editor->geometry().point(kVase, 4);
        press(*editor, q);
        // The press emits change 0 and this move emits change 1.
        move(*editor, q + QPointF(30, 0));
        editor->setFocus();
        // The key is pressed while the drag is still held and emits change 2.
        QTest::keyClick(editor.get(), Qt::Key_Right);
        QCOMPARE(owner.changes.size(), std::size_t(3));
        // The key step of 0.01 is added to the value from change 1, the list given back by the
        // owner.
        QVERIFY(std::abs(owner.changes.back()[4] - (owner.changes[1][4] + 0.01)) < 1e-12);
        release(*editor, q);
    }

    void shorterProfileEndsADragOnAVanishedPoint()
    {
        // feedBack is off, so the three-point list set below is not replaced by the owner's list.
        Owner owner(*editor, kVase, false);
        press(*editor, editor->geometry().point(kVase, 5));
        QCOMPARE(editor->draggedIndex(), 5);
        // Index 5 no longer exists in a three-point list.
        editor->setProfile(Profile{0.5, 0.5, 0.5});
        QCOMPARE(editor->draggedIndex(), -1);
        // The selection is moved to the last remaining index.
        QCOMPARE(editor->selectedIndex(), 2);
        move(*editor, QPointF(300, 50));
        // Only the press's change counts; the move after the drag ended emits nothing.
        QCOMPARE(owner.changes.size(), std::size_t(1));
    }

    void dragThroughTheWindowSystem()
    {
        // The same drag as a user makes it, through the offscreen window.
        Owner owner(*editor, kCylinder);
        editor->show();
        QVERIFY(QTest::qWaitForWindowExposed(editor.get()));
        // (380, 186) is 2 units from point 0 at (382, 186).
        QTest::mousePress(editor.get(), Qt::LeftButton, {}, QPoint(380, 186));
        // (291 − 200) / 182 = 0.5 exactly; the 6 unit vertical move is ignored.
        QTest::mouseMove(editor.get(), QPoint(291, 180));
        QTest::mouseRelease(editor.get(), Qt::LeftButton, {}, QPoint(291, 180));
        QCOMPARE(editor->draggedIndex(), -1);
        QCOMPARE(owner.profile[0], 0.5);
        QCOMPARE(editor->profile()[0], 0.5);
    }

    // ---------------------------------------------------------------- keyboard

    void arrowKeysMoveTheSelectedPoint_data()
    {
        QTest::addColumn<double>("start");
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("shift");
        // Steps are 0.01 plain and 0.05 with Shift, kept within 0.15..1.
        QTest::addColumn<double>("expected"); // −1: no change at all
        QTest::newRow("right") << 0.5 << int(Qt::Key_Right) << false << 0.51;
        QTest::newRow("left") << 0.5 << int(Qt::Key_Left) << false << 0.49;
        QTest::newRow("shift right") << 0.5 << int(Qt::Key_Right) << true << 0.55;
        QTest::newRow("shift left") << 0.5 << int(Qt::Key_Left) << true << 0.45;
        // 0.97 + 0.05 would pass 1 and is capped at 1.
        QTest::newRow("right stops at 1") << 0.97 << int(Qt::Key_Right) << true << 1.0;
        QTest::newRow("left stops at the narrowest") << 0.16 << int(Qt::Key_Left) << true << 0.15;
        QTest::newRow("right at 1 changes nothing") << 1.0 << int(Qt::Key_Right) << false << -1.0;
        // When the value already sits at a limit, no change is emitted at all.
        QTest::newRow("left at the narrowest changes nothing") << 0.15 << int(Qt::Key_Left) << false << -1.0;
    }
    void arrowKeysMoveTheSelectedPoint()
    {
        QFETCH(double, start);
        QFETCH(int, key);
        QFETCH(bool, shift);
        QFETCH(double, expected);
        Profile profile = kVase;
        profile[3] = start;
        Owner owner(*editor, profile);
        // The key goes to the chosen point without any press first.
        editor->setSelectedIndex(3);
        QTest::keyClick(editor.get(), Qt::Key(key), shift ? Qt::ShiftModifier : Qt::NoModifier);
        if (expected < 0) {
            QVERIFY(owner.changes.empty());
            return;
        }
        QCOMPARE(owner.changes.size(), std::size_t(1));
        QVERIFY(std::abs(owner.profile[3] - expected) < 1e-12);
        Profile rest = owner.profile;
        rest[3] = kVase[3];
        QCOMPARE(rest, kVase);
    }

    void tabWalksThePointsThenLeaves()
    {
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        auto* before = new QLineEdit(&window);
        auto* inside = new ProfileEditor(&window);
        auto* after = new QPushButton(QStringLiteral("after"), &window);
        // Lets Tab reach the button after the control, whatever the style's default focus policy.
        after->setFocusPolicy(Qt::StrongFocus);
        layout->addWidget(before);
        layout->addWidget(inside);
        layout->addWidget(after);
        Owner owner(*inside, kVase);
        window.resize(400, 300);
        window.show();
        // Key and focus checks need the window to be active.
        QApplication::setActiveWindow(&window);
        QVERIFY(QTest::qWaitForWindowActive(&window));
        before->setFocus();

        // Tab into the control selects the bottom point first.
        QTest::keyClick(before, Qt::Key_Tab);
        QVERIFY(inside->hasFocus());
        QCOMPARE(inside->selectedIndex(), 0);
        // Tab moves up one point per press while focus stays inside, up to index 5.
        for (int i = 1; i < 6; ++i) {
            QTest::keyClick(inside, Qt::Key_Tab);
            QVERIFY(inside->hasFocus());
            QCOMPARE(inside->selectedIndex(), i);
        }
        // The selected point, and only it, carries the focus ring.
        const QImage image = picture(*inside);
        const ProfileGeometry g = inside->geometry();
        // The ring is checked 11.5 units below the centre, beyond the disc; point 4 must not have
        // it, even with a wider tolerance.
        QVERIFY(colourNear(image, g.point(kVase, 5) + QPointF(0, 11.5), kLightCyan, 1, 30));
        QVERIFY(!colourNear(image, g.point(kVase, 4) + QPointF(0, 11.5), kLightCyan, 1, 60));
        QTest::keyClick(inside, Qt::Key_Right);
        QVERIFY(std::abs(owner.profile[5] - (kVase[5] + 0.01)) < 1e-12);

        // Tab from the top point leaves the control.
        QTest::keyClick(inside, Qt::Key_Tab);
        QVERIFY(after->hasFocus());

        // Back in from behind: the top point first, then down, then out before.
        QTest::keyClick(after, Qt::Key_Backtab);
        QVERIFY(inside->hasFocus());
        QCOMPARE(inside->selectedIndex(), 5);
        for (int i = 4; i >= 0; --i) {
            QTest::keyClick(inside, Qt::Key_Backtab);
            QCOMPARE(inside->selectedIndex(), i);
        }
        QTest::keyClick(inside, Qt::Key_Backtab);
        QVERIFY(before->hasFocus());
    }

    void grabbingSelectsThePointForTheKeys()
    {
        Owner owner(*editor, kVase);
        const QPointF p = editor->geometry().point(kVase, 2);
        // A press and release on point 2 without any movement.
        press(*editor, p);
        release(*editor, p);
        QCOMPARE(editor->selectedIndex(), 2);
        QTest::keyClick(editor.get(), Qt::Key_Left);
        QVERIFY(std::abs(owner.profile[2] - (kVase[2] - 0.01)) < 1e-12);
        // Up selects the next point higher; Down selects the next lower.
        QTest::keyClick(editor.get(), Qt::Key_Up);
        QCOMPARE(editor->selectedIndex(), 3);
        QTest::keyClick(editor.get(), Qt::Key_Down);
        QTest::keyClick(editor.get(), Qt::Key_Down);
        QCOMPARE(editor->selectedIndex(), 1);
    }

    // ----------------------------------------------------------- accessibility

    void accessibleNodeReadsTheSelectedPoint_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("description");
        // The description counts points from 1 at the bottom, so index 2 reads as point 3 of 6.
        QTest::newRow("es") << QStringLiteral("es") << QStringLiteral("Silueta de la lámpara")
                            << QStringLiteral("Punto 3 de 6, contando desde abajo: ancho 85 %");
        QTest::newRow("en") << QStringLiteral("en") << QStringLiteral("Lamp silhouette")
                            << QStringLiteral("Point 3 of 6, counting from the bottom: width 85 %");
        QTest::newRow("fr") << QStringLiteral("fr") << QStringLiteral("Silhouette de la lampe")
                            << QStringLiteral("Point 3 sur 6, en partant du bas\u00A0: largeur 85 %");
        QTest::newRow("de") << QStringLiteral("de") << QStringLiteral("Silhouette der Lampe")
                            << QStringLiteral("Punkt 3 von 6, von unten gezählt: Breite 85 %");
    }
    void accessibleNodeReadsTheSelectedPoint()
    {
        QFETCH(QString, language);
        QFETCH(QString, name);
        QFETCH(QString, description);
        Profile profile = kVase;
        // 0.8512 is shown as 85 %, but currentValue must still report 0.8512.
        profile[2] = 0.8512; // shown rounded, stored unrounded
        Owner owner(*editor, profile);
        // Language is set after the profile; the checks below read texts afterwards.
        editor->setLanguage(language.toStdString());
        editor->setSelectedIndex(2);
        QAccessibleInterface* node = QAccessible::queryAccessibleInterface(editor.get());
        QVERIFY(node);
        // The control presents itself as a focusable slider.
        QCOMPARE(node->role(), QAccessible::Slider);
        QVERIFY(node->state().focusable);
        QCOMPARE(node->text(QAccessible::Name), name);
        QCOMPARE(node->text(QAccessible::Description), description);
        QVERIFY(!node->text(QAccessible::Help).isEmpty());

        // Assistive technology can set the value; it goes through the same change.
        auto* value = node->valueInterface();
        QVERIFY(value);
        QCOMPARE(value->currentValue().toDouble(), 0.8512);
        // 0.05 is below the floor and lands as 0.15, as for a drag; the description follows the
        // new value.
        value->setCurrentValue(0.05);
        QCOMPARE(owner.profile[2], 0.15);
        QVERIFY(node->text(QAccessible::Description).endsWith(QStringLiteral("15 %")));
    }
};

} // namespace vt

// QTEST_MAIN supplies main(); the .moc include is needed because the Q_OBJECT class is declared in
// this .cpp file.
QTEST_MAIN(vt::ProfileEditorTest)
#include "profile_editor_test.moc"
