#pragma once
// The lamp shade's silhouette as the user draws it: the outline the lamp
// generator will turn around its axis, bottom of the control to top, with one
// orange point per radius factor on the right-hand side. Dragging a point (or
// its mirror image on the left) sideways makes the shade wider or narrower at
// that height; the heights never change.
//
// The control never changes the profile it was given: every edit builds a
// fresh copy with one value replaced and emits it; the owner stores it and
// gives it back with setProfile.
//
// Keyboard: Tab and Shift+Tab step through the points (past the last or the
// first the focus leaves the control as usual), Up and Down do the same within
// the control, Left and Right make the selected point 0.01 narrower or wider
// (0.05 with Shift). For assistive technology the control is a slider named
// by the table's "profile_editor" whose description reads the selected point
// and its width.
#include <QPointF>
#include <QSizeF>
#include <QWidget>

#include <span>
#include <string>
#include <vector>

#include "core/kinds/lamp.h"

class QPainter;

namespace vt {

// Where things sit on a W × H control, in widget units: mid = W / 2 is the
// shade's axis, reach = W / 2 − 18 the distance from it at which a factor of 1
// is drawn, and heights run from 14 above the bottom (t = 0) to 14 below the
// top (t = 1).
struct ProfileGeometry {
    static constexpr double kHeight = 200;     // the control's height
    static constexpr double kEndMargin = 14;   // above the bottom point, below the top point
    static constexpr double kSideMargin = 18;  // beyond a factor of 1 on either side
    static constexpr double kGrabRadius = 48;  // a press this near a point (or its mirror) grabs it
    static constexpr double kMinValue = kProfileMin; // the factors a drag or a key can set
    static constexpr double kMaxValue = kProfileMax;

    double width = 0;
    double height = kHeight;

    double mid() const { return width / 2; }
    double reach() const { return width / 2 - kSideMargin; }

    // Factor r at height fraction t (0 bottom, 1 top) on side +1 (right) or −1 (left).
    QPointF at(double r, double t, int side) const;
    // Control point i of the profile (on the right) and its mirror image on the left.
    QPointF point(std::span<const double> profile, std::size_t i) const;
    QPointF mirror(std::span<const double> profile, std::size_t i) const;
    // The point a press at p grabs: the nearest of the points and their mirror
    // images (the earlier point on a tie), or −1 when none lies nearer than
    // kGrabRadius, or when the control is too narrow to drag in.
    int grab(std::span<const double> profile, QPointF p) const;
    // The factor the pointer at x stands for: the left half reflected onto the
    // right, then clamped to [kMinValue, kMaxValue]. Needs reach() > 0.
    double valueAt(double x) const;
};

// Draws the control: the outline sampled from the lamp generator's own
// profile curve at 61 heights, filled with an orange-to-cyan gradient and
// stroked in cyan, the axis, and each point as a halo and a disc (larger and
// lighter while dragged). `focused`, when not −1, gets a focus ring.
struct ProfilePainter {
    std::span<const double> profile;
    int dragged = -1;
    int focused = -1;

    static constexpr int kSamples = 61;

    void paint(QPainter& painter, QSizeF size) const;
};

class ProfileEditor : public QWidget {
    Q_OBJECT
public:
    explicit ProfileEditor(QWidget* parent = nullptr);

    // Shows `profile` (radius factors, bottom to top). A drag under way keeps
    // its point when the new profile still has it.
    void setProfile(std::span<const double> profile);
    const std::vector<double>& profile() const { return profile_; }
    // Language of the accessible texts ("es", "en", "fr", "de").
    void setLanguage(const std::string& language);
    const std::string& language() const { return language_; }

    // The point being dragged, or −1.
    int draggedIndex() const { return dragged_; }
    // The point the keyboard acts on (the last one grabbed or tabbed to), or −1
    // for an empty profile.
    int selectedIndex() const { return selected_; }
    void setSelectedIndex(int index);
    // Asks for the selected point's factor to become `value` (clamped); emits a
    // copy of the profile when that changes anything.
    void setSelectedValue(double value);

    ProfileGeometry geometry() const { return {double(width()), double(height())}; }

    // The accessible name, description (the selected point and its width),
    // value (that width in per cent) and help (the keys) in the control's language.
    QString accessibleNameText() const;
    QString accessibleDescriptionText() const;
    QString accessibleValueText() const;
    QString accessibleHelpText() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    // A fresh list of the same length with one value replaced.
    void profileChanged(std::vector<double> profile);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    // Emits the profile with the dragged point set from the pointer at x.
    void dragTo(double x);
    void emitWith(std::size_t index, double value);
    void endDrag();
    void notifyAccessible();
    std::string widthText() const;

    std::vector<double> profile_;
    std::string language_ = "en";
    int dragged_ = -1;
    int selected_ = -1;
};

} // namespace vt
