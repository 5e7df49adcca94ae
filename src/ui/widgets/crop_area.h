#pragma once
// The crop screen's photo area: the whole photo fitted into the widget with
// 22 units free on every side for the corner handles, the part outside the
// crop rectangle darkened, the frame with its thirds and four round handles.
// A drag that starts near a corner moves that corner, one that starts in or
// near the frame moves the whole frame; the arrow keys move the frame and,
// with Shift, its bottom-right corner.
//
// The rectangle is the photo's crop rectangle: [left, top, right, bottom] as
// fractions of the whole photo (see core/photo/image_tools.h).
#include <QImage>
#include <QPixmap>
#include <QPointF>
#include <QRectF>
#include <QWidget>

#include "core/photo/image_tools.h"
#include "l10n/strings.h"

namespace vt {

namespace crop {

inline constexpr double kMargin = 22;        // free around the photo, units
inline constexpr double kMinSpan = 0.05;     // a drag keeps the frame this wide and high
inline constexpr double kGrabDistance = 40;  // a press nearer than this to a corner takes it
inline constexpr double kMoveSlack = 8;      // a press this far outside the frame still moves it
inline constexpr double kHandleRadius = 9;
inline constexpr double kKeyStep = 0.01;     // an arrow key moves by 1 % of the photo

// What a drag moves.
enum Handle : int { none = -1, topLeft = 0, topRight = 1, bottomRight = 2, bottomLeft = 3, move = 4 };

// Where a photo of aspect `aspect` (width ÷ height; 1 when not positive) lies
// in an area of size `area`: as wide as the area allows less both margins,
// or as high when that would be too high, centred. Never of negative size.
QRectF fitPhoto(QSizeF area, double aspect);

// The rectangle mapped onto the photo's area.
QRectF frameOn(const QRectF& photoArea, const CropRect& rect);

// The handle a press at `p` takes on `frame`: the nearest corner closer than
// kGrabDistance (the earlier of top-left, top-right, bottom-right,
// bottom-left on a tie), else the move when p lies in the frame grown by
// kMoveSlack (left and top edges included, right and bottom excluded), else none.
Handle handleAt(const QRectF& frame, QPointF p);

// `rect` after its handle moved by (dx, dy), fractions of the photo. A corner
// keeps the frame at least kMinSpan wide and high and inside the photo; the
// move keeps its size and stays inside the photo. An edge of a frame already
// narrower than kMinSpan (a rectangle may be down to 0.04) never jumps: it
// stays where it is rather than shrink the frame further.
CropRect dragRect(const CropRect& rect, Handle handle, double dx, double dy);

} // namespace crop

class CropArea : public QWidget {
    Q_OBJECT
public:
    explicit CropArea(QWidget* parent = nullptr);

    // The photo as decoded for display (any size; drawn stretched into the
    // photo's area). Until one is set, only the frame is drawn.
    void setPhoto(const QImage& photo);
    // Width ÷ height of the whole, uncropped photo; 1 when not positive.
    void setAspect(double aspect);
    double aspect() const { return aspect_; }

    // Replaces the rectangle by normCrop of `rect` (the Automatic button
    // passes the automatic crop here, Whole photo passes kFullFrame).
    void setRectangle(const CropRect& rect);
    const CropRect& rectangle() const { return rect_; }

    // Accessible name, description and frame text in the translator's language.
    void retranslate(const Tr& tr);
    // The frame as read out: "Left 10 %, top 20 %, right 90 %, bottom 80 %".
    QString frameText() const;

    // The photo's area and the crop frame, in widget units.
    QRectF photoArea() const { return crop::fitPhoto(size(), aspect_); }
    QRectF cropFrame() const { return crop::frameOn(photoArea(), rect_); }
    crop::Handle activeHandle() const { return handle_; }
    // The focus ring shows while the frame has the focus from the keyboard:
    // reached by Tab or Shift+Tab, or moved with a key since. Focus given on
    // opening the screen or by a click shows none; a click hides it again.
    bool showsFocusRing() const { return hasFocus() && keyboardFocus_; }

    QSize sizeHint() const override { return {640, 480}; }
    QSize minimumSizeHint() const override { return {160, 120}; }

Q_SIGNALS:
    // The rectangle changed, by a drag, a key or a setter.
    void rectangleChanged(const vt::CropRect& rect);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void setKeyboardFocus(bool keyboard);
    void replaceRectangle(const CropRect& rect);
    void updateCursor(QPointF at);

    QImage photo_;
    QPixmap scaled_; // the photo at its area's size in device pixels
    double aspect_ = 1;
    CropRect rect_ = kFullFrame;
    crop::Handle handle_ = crop::none;
    QPointF lastPointer_;
    bool keyboardFocus_ = false;
    Tr tr_{"en"};
};

} // namespace vt
