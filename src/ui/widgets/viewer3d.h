#pragma once
// The 3D preview: draws a preview job's mesh with the project's software
// renderer (core/render/render.h) and rasteriser (core/render/raster.h) into an image at the
// widget's device pixel ratio, so the model is sharp on a 2× screen, over the
// radial background of the normal or the lit view.
//
// Turning and zooming:
// - drag (mouse, or one or more fingers): yaw += 0.011 rad per pixel across,
//   pitch += 0.011 rad per pixel down, pitch kept within ±1.45 rad;
// - mouse wheel: zoom × 1.0015^−dy for a scroll of dy pixels (one notch of a
//   wheel counts 120), zoom kept within [0.3, 6];
// - pinch on a touch screen or a touchpad: zoom = zoom at the pinch's start ×
//   the pinch's scale, within the same range;
// - double click or double tap: back to the caller's starting orientation
//   and zoom 1;
// - keyboard: the arrow keys turn as a drag of kKeyStepPixels would, + and −
//   zoom as one wheel notch does, Home resets.
// Orientation and zoom survive new data, a new look and a new colour.
//
// The model's frame is drawn again only when the data, yaw, pitch, zoom,
// look or colour changed (or the widget's size in device pixels); the busy
// spinner and other repaints reuse the last frame.
#include <QElapsedTimer>
#include <QImage>
#include <QWidget>

#include <array>
#include <memory>
#include <optional>

#include "core/build/build_job.h"
#include "core/render/raster.h"
#include "core/render/render.h"

class QNativeGestureEvent;
class QPainter;
class QTimer;
class QTouchEvent;

namespace vt {

class Tr;

class Viewer3D : public QWidget {
    Q_OBJECT
public:
    static constexpr double kTurnPerPixel = 0.011; // radians
    static constexpr double kPitchLimit = 1.45;    // radians, either way
    static constexpr double kMinZoom = 0.3, kMaxZoom = 6.0;
    static constexpr double kWheelBase = 1.0015;   // zoom factor per pixel of scroll
    static constexpr double kWheelNotch = 120;     // pixels of scroll per wheel notch
    static constexpr int kKeyStepPixels = 12;      // an arrow key turns like a drag this long
    static constexpr int kSpinnerSize = 22;        // the busy spinner, its margin from the top right
    static constexpr int kSpinnerMargin = 12;
    static constexpr double kDoubleTapSlop = 24;   // a tap moving less is a tap; two this close, a double tap

    explicit Viewer3D(QWidget* parent = nullptr);
    ~Viewer3D() override;

    // What to draw; nothing draws only the background. A different object
    // redraws even when it holds the same mesh; the same one does not.
    void setData(std::shared_ptr<const PreviewData> data);
    const std::shared_ptr<const PreviewData>& data() const { return data_; }
    void setLit(bool lit);
    bool lit() const { return view_.lit; }
    // The model colour of the normal view (opaque).
    void setColor(Argb color);
    Argb color() const { return view_.color; }
    // A preview is being computed: shows the spinner.
    void setBusy(bool busy);
    bool busy() const { return busy_; }
    // The starting orientation, restored by reset(). Before the user has
    // turned the model, a new starting orientation also turns it there.
    void setInitialOrientation(double yaw, double pitch);
    // Accessible name and description in the translator's language.
    void retranslate(const Tr& tr);

    double yaw() const { return view_.yaw; }
    double pitch() const { return view_.pitch; }
    double zoom() const { return view_.zoom; }
    // Back to the starting orientation and zoom 1.
    void reset();

    // The model's last frame, in device pixels, and how many frames have been
    // rendered so far (each is one projection and rasterisation).
    const QImage& frame() const { return frame_; }
    quint64 renderedFrames() const { return renderedFrames_; }
    // Whether a drag, a pinch or a touchpad scroll is under way (the frame
    // may then be drawn at 1×, see below).
    bool dragging() const { return dragging_; }
    // When true (the default), frames drawn while a drag is under way use a
    // device pixel ratio of 1, and the first frame after it the full ratio:
    // a 2× frame of the largest preview fills four times the pixels, and on a
    // busy or slower machine that leaves no room in the 16 ms of a 60 Hz drag.
    void setReducedWhileDragging(bool reduced);
    // A control elsewhere is held with the pointer (a slider being dragged)
    // while new data may arrive: frames are drawn as during a drag of the
    // view itself, and in full once it is let go.
    void setHeldElsewhere(bool held);
    bool heldElsewhere() const { return heldElsewhere_; }
    // Rounds the view's corners by this radius in units (0: square), over
    // whatever the parent paints behind it.
    void setCornerRadius(double radius);
    double cornerRadius() const { return cornerRadius_; }

    QSize sizeHint() const override { return {480, 360}; }
    QSize minimumSizeHint() const override { return {120, 90}; }

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    // Turns by a pointer movement in logical pixels.
    void turnBy(double dx, double dy);
    void setZoom(double zoom);
    void beginDrag();
    void endDrag();
    void frameChanged();
    void updateSpinnerTimer();
    QRect spinnerRect() const;
    // Renders the model's frame when it is out of date for the ratio.
    void renderFrameIfNeeded(double ratio);
    void drawFrame(QPainter& painter);
    // The four corner squares of side `radius` (rounded up).
    std::array<QRect, 4> cornerSquares(double radius) const;
    // Paints what the parents show behind the corner squares, when the view
    // moved or changed size since.
    void refreshBackdrops();
    bool touchEvent(QTouchEvent* event);
    bool nativeGestureEvent(QNativeGestureEvent* event);
    void beginNativePinch();

    std::shared_ptr<const PreviewData> data_;
    // What is drawn, and the orientation reset() comes back to (at zoom 1).
    ViewDescription view_;
    ViewDescription start_;
    bool busy_ = false;
    double zoomAtStart_ = 1;
    bool turnedByUser_ = false;

    bool dragging_ = false;
    bool reducedWhileDragging_ = true;
    bool heldElsewhere_ = false;
    double cornerRadius_ = 0;
    struct BackdropKey {
        QPoint at;
        QSize size, window;
        double radius = 0;
        bool operator==(const BackdropKey&) const = default;
    };
    BackdropKey backdropKey() const;
    BackdropKey backdropKey_;
    std::array<QImage, 4> backdrops_;
    bool backdropQueued_ = false;
    QPointF lastPointer_;
    // The fingers of the touch gesture under way.
    struct Touch {
        int fingers = 0, most = 0;
        QPointF centre, startCentre;
        double startSpread = 0; // mean distance of the fingers from their centre
        bool moved = false;
    } touch_;
    QElapsedTimer lastTap_;
    QPointF lastTapAt_;
    double nativeScale_ = 1; // a touchpad pinch's scale since it began
    bool nativePinch_ = false;

    Renderer renderer_;
    FramePainter painter_;
    QImage frame_;
    bool frameStale_ = true;
    double frameRatio_ = 0;
    quint64 renderedFrames_ = 0;

    QTimer* spinner_;
    int spinnerStep_ = 0;
};

} // namespace vt
