#pragma once
#include <QWidget>

#include <string>

#include "ui/theme/vt_theme.h"

class QKeyEvent;
class QRectF;

namespace vt {

// A labelled slider: the label on the left, the shown number on the right
// (bold, light cyan) and a slider across the full width below them.
//
// The number is the value clamped into [minimum, maximum], written with
// exactly `decimals` decimals by formatNumber (a decimal comma in every
// language but English, then a blank and the unit when there is one). With
// divisions the thumb snaps to whole steps. Every movement emits moved() with
// the raw slider value; the caller rounds and gives the value back with
// setSpec. The thumb never shows a value outside the range.
class ParamSlider : public QWidget {
    Q_OBJECT
public:
    struct Spec {
        QString label;
        double value = 0;
        double minimum = 0;
        double maximum = 1;
        std::string unit;  // "mm", "°", "%" or empty
        int decimals = 0;
        int divisions = 0; // 0: moves freely
        std::string language = "en";
        bool operator==(const Spec&) const = default;
    };
    explicit ParamSlider(QWidget* parent = nullptr);
    explicit ParamSlider(Spec spec, QWidget* parent = nullptr);

    // Everything at once, as a screen rebuilds it.
    void setSpec(const Spec& spec);
    const Spec& spec() const { return spec_; }
    void setLanguage(const std::string& language);

    // The value the thumb shows: the given value clamped into the range.
    double shownValue() const;
    // The number shown at the right ("0,4 mm").
    QString valueText() const;
    // One keyboard step: a division, or a hundredth of the range.
    double step() const;
    // Moves as a user would (snapping to divisions) and emits moved().
    void moveTo(double raw);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    // The slider's track, in widget coordinates.
    QRectF trackRect() const;

Q_SIGNALS:
    // The thumb moved to a new value, by pointer, wheel or keyboard.
    void moved(double value);

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    int labelHeight(int width) const;
    double valueAt(double x) const;
    void updateAccessibleTexts();

    Spec spec_;
    bool dragging_ = false;
};

} // namespace vt
