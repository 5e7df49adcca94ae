#pragma once
// The controls every screen shares: the screen frame (VtScaffold) with its
// glowing title, the content column, cards, buttons, section titles, chips,
// labelled sliders and switch rows.
//
// Each control draws itself in paintEvent from what it was last given; the
// screens set texts and values again whenever the application state changes.
// Every control can be reached with Tab, used with Enter, Space or the arrow
// keys, shows a focus ring while it has the focus, and tells the platform's
// accessibility bus its role and name (see accessibility.h).
#include <QAbstractButton>
#include <QLayout>
#include <QPixmap>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "ui/theme/vt_theme.h"

class QHBoxLayout;
class QKeyEvent;
class QLabel;
class QTimer;
class QVBoxLayout;
class QVariantAnimation;

namespace vt {

// Enter and Return press a button as Space does; false for any other key.
bool clickOnEnter(QAbstractButton* button, const QKeyEvent* event);

// Draws the keyboard focus ring around `rect` (rounded by `radius`).
void paintFocusRing(QPainter& painter, const QRectF& rect, double radius);

// Bold text filled with a light vertical gradient and a soft cyan glow,
// scaled down to fit its width, but no further than kMinScale: a text that is
// still too long is cut with "…", and the whole of it stays the accessible
// name and becomes the tooltip.
class GlowTitle : public QWidget {
    Q_OBJECT
public:
    // Below this the letters stop being readable at title sizes.
    static constexpr double kMinScale = 0.8;
    explicit GlowTitle(QWidget* parent = nullptr);
    void setText(const QString& text);
    QString text() const { return text_; }
    // What is drawn at the current width: the text, or its cut form.
    QString shownText() const;
    bool isElided() const { return shownText() != text_; }
    void setPixelSize(int size);
    void setAlignment(Qt::Alignment alignment);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;

private:
    // The scale the text is drawn at, and the tooltip that goes with it.
    double fitScale() const;
    void updateToolTip();

    QString text_;
    int pixelSize_ = 21;
    Qt::Alignment alignment_ = Qt::AlignCenter;
};

// A round button showing one icon of the icon font, named by its tooltip.
class IconButton : public QAbstractButton {
    Q_OBJECT
public:
    IconButton(char16_t icon, QWidget* parent = nullptr);
    // The tooltip is also the button's accessible name.
    void setToolTipText(const QString& text);
    // Draw a dark disc behind the icon (over pictures).
    void setOnPicture(bool onPicture);
    QSize sizeHint() const override { return {40, 40}; }

protected:
    void paintEvent(QPaintEvent*) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    char16_t icon_;
    bool onPicture_ = false;
};

// The screen frame: a radial glow of deep blue behind the body and, when a
// title is given, a title bar (background at 60 %) with the title as a glow
// title, the action buttons at its end, a thin cyan line under it and a back
// button when the screen stack can go back.
class VtScaffold : public QWidget {
    Q_OBJECT
public:
    explicit VtScaffold(QWidget* parent = nullptr);

    // The body fills everything below the title bar; the scaffold takes it.
    void setBody(QWidget* body);
    QWidget* body() const { return body_; }
    // An empty title removes the title bar.
    void setTitle(const QString& title);
    QString title() const;
    // Buttons shown at the end of the title bar; the scaffold takes them.
    void addAction(QWidget* button);
    void setCanGoBack(bool canGoBack);
    IconButton* backButton() const { return back_; }
    // Retranslates the back button's tooltip (the toolkit's own text).
    void retranslate();
    bool hasTitleBar() const;

Q_SIGNALS:
    void backRequested();

protected:
    void paintEvent(QPaintEvent*) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void placeTitle();

    std::vector<QWidget*> actions_;
    QWidget* bar_;
    QHBoxLayout* barLayout_;
    GlowTitle* title_;
    IconButton* back_;
    QWidget* body_ = nullptr;
    QVBoxLayout* layout_;
    bool canGoBack_ = false;
};

// Centres its child at the top, no wider than `maxWidth`.
class ContentWidth : public QWidget {
    Q_OBJECT
public:
    ContentWidth(QWidget* child, int maxWidth, QWidget* parent = nullptr);
    QWidget* child() const { return child_; }

private:
    QWidget* child_;
};

// A scroll area for a screen's column: transparent, no frame, vertical only.
QWidget* scrollingColumn(QWidget* content, int maxWidth, QWidget* parent = nullptr);

// A translucent card in the panel colour with rounded corners, a faint cyan
// border and a soft shadow. The whole card is one target: a press ripples;
// a tap (click, Enter, Space) emits tapped; holding it for 500 ms, or the
// context-menu key, emits longPressed instead.
class GlassCard : public QWidget {
    Q_OBJECT
public:
    explicit GlassCard(QWidget* parent = nullptr);
    // Content laid out inside the card's padding (optional: subclasses may paint).
    QVBoxLayout* contentLayout();
    void setPadding(int padding);
    int padding() const { return padding_; }
    // Whether the card reacts to taps and presses at all.
    void setInteractive(bool interactive);
    bool isInteractive() const { return interactive_; }

    static constexpr int kLongPressMs = 500;
    // Space kept free above and below the card.
    static constexpr int kOuterMargin = 5;

Q_SIGNALS:
    void tapped();
    void longPressed();

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    // The card's body, inside the outer margin.
    QRectF cardRect() const;

private:
    void startRipple(QPointF at);

    QVBoxLayout* content_ = nullptr;
    int padding_ = 14;
    bool interactive_ = true;
    bool pressed_ = false;
    QTimer* longPress_;
    QVariantAnimation* ripple_;
    QPointF rippleAt_;
};

// A filled orange button (PrimaryButton) or an outlined cyan one
// (SecondaryButton): icon and label. Without an action it is disabled.
class VtButton : public QAbstractButton {
    Q_OBJECT
public:
    enum class Kind { primary, secondary };
    VtButton(Kind kind, const QString& label, char16_t icon, std::function<void()> action,
             bool stretch = false, QWidget* parent = nullptr);
    // An empty action disables the button.
    void setAction(std::function<void()> action);
    void setLabel(const QString& label);
    Kind kind() const { return kind_; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    Kind kind_;
    char16_t icon_;
    std::function<void()> action_;
};

class PrimaryButton : public VtButton {
    Q_OBJECT
public:
    PrimaryButton(const QString& label, char16_t icon, std::function<void()> action, bool stretch = false,
                  QWidget* parent = nullptr)
        : VtButton(Kind::primary, label, icon, std::move(action), stretch, parent)
    {
    }
};

class SecondaryButton : public VtButton {
    Q_OBJECT
public:
    SecondaryButton(const QString& label, char16_t icon, std::function<void()> action, bool stretch = false,
                    QWidget* parent = nullptr)
        : VtButton(Kind::secondary, label, icon, std::move(action), stretch, parent)
    {
    }
};

// A short bar with a light-cyan-to-blue gradient and the title in the
// section-title style, with `spaceAbove` (6 for a panel's first section, 16
// for the others) above it.
class SectionTitle : public QWidget {
    Q_OBJECT
public:
    SectionTitle(const QString& text, int spaceAbove = 16, QWidget* parent = nullptr);
    void setText(const QString& text);
    QString text() const { return text_; }
    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString text_;
    int spaceAbove_;
};

// Lays its items out left to right, wrapping onto further lines.
class FlowLayout : public QLayout {
public:
    FlowLayout(QWidget* parent, int spacing);
    // Space between lines; the spacing between items until set.
    void setLineSpacing(int lineSpacing) { lineSpacing_ = lineSpacing; invalidate(); }
    // Each line centred in the width rather than starting at the left.
    void setCentred(bool centred) { centred_ = centred; invalidate(); }
    // Each line's items widened to fill the width, as equal as their own
    // widths allow (a row of buttons that stacks when it does not fit).
    void setFilled(bool filled) { filled_ = filled; invalidate(); }
    ~FlowLayout() override;
    void addItem(QLayoutItem* item) override;
    int count() const override { return int(items_.size()); }
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize minimumSize() const override;
    QSize sizeHint() const override;
    void setGeometry(const QRect& rect) override;

private:
    int arrange(const QRect& rect, bool apply) const;
    int lineSpacing() const { return lineSpacing_ < 0 ? spacing() : lineSpacing_; }
    std::vector<QLayoutItem*> items_;
    int lineSpacing_ = -1;
    bool centred_ = false;
    bool filled_ = false;
};

// One choice chip: a checkable button drawn as a rounded pill, no check mark.
class Chip : public QAbstractButton {
    Q_OBJECT
public:
    Chip(const QString& value, const QString& label, QWidget* parent = nullptr);
    QString value() const { return value_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void keyPressEvent(QKeyEvent* event) override;
    // Clicking reports the chip; the selector, not the chip, decides what is selected.
    void nextCheckState() override {}

private:
    QString value_;
};

// Choice chips in the given order, wrapping 8 apart across and between lines.
// The chip whose value equals the current value is selected (none when none
// does); tapping any chip, the selected one too, calls the change action with
// that chip's value. Left and Right move the focus between chips.
class ChipSelector : public QWidget {
    Q_OBJECT
public:
    using Options = std::vector<std::pair<QString, QString>>; // (value, label)
    explicit ChipSelector(QWidget* parent = nullptr);
    ChipSelector(Options options, const QString& current, std::function<void(const QString&)> onChange,
                 QWidget* parent = nullptr);

    // Replaces the chips (kept when only labels or the current value change).
    void setOptions(const Options& options);
    void setCurrent(const QString& value);
    QString current() const { return current_; }
    void setOnChange(std::function<void(const QString&)> onChange) { onChange_ = std::move(onChange); }
    const std::vector<Chip*>& chips() const { return chips_; }
    // The selected chip, or nullptr.
    Chip* selectedChip() const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refreshChecked();

    FlowLayout* flow_;
    std::vector<Chip*> chips_;
    QString current_;
    std::function<void(const QString&)> onChange_;
};

// A labelled slider: the label on the left, the shown number on the right
// (bold, light cyan) and a slider across the full width below them.
//
// The number is the value clamped into [minimum, maximum], written with
// exactly `decimals` decimals by formatNumber (a decimal comma in every
// language but English, then a blank and the unit when there is one). With
// divisions the thumb snaps to whole steps. Every movement calls the change
// action with the raw slider value; the caller rounds and gives the value
// back with setSpec. The thumb never shows a value outside the range.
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
    ParamSlider(Spec spec, std::function<void(double)> onChange, QWidget* parent = nullptr);

    // Everything at once, as a screen rebuilds it.
    void setSpec(const Spec& spec);
    const Spec& spec() const { return spec_; }
    void setLanguage(const std::string& language);
    void setOnChange(std::function<void(double)> onChange) { onChange_ = std::move(onChange); }

    // The value the thumb shows: the given value clamped into the range.
    double shownValue() const;
    // The number shown at the right ("0,4 mm").
    QString valueText() const;
    // One keyboard step: a division, or a hundredth of the range.
    double step() const;
    // Moves as a user would (snapping to divisions) and calls the change action.
    void moveTo(double raw);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    // The slider's track, in widget coordinates.
    QRectF trackRect() const;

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
    std::function<void(double)> onChange_;
    bool dragging_ = false;
};

// A full-width row with a title (body style), a subtitle (subtitle style)
// and a switch at the end, cyan when on. Tapping anywhere on the row flips
// the value and calls the change action with the new value.
class ToggleRow : public QAbstractButton {
    Q_OBJECT
public:
    ToggleRow(const QString& title, const QString& subtitle, bool value, std::function<void(bool)> onChange,
              QWidget* parent = nullptr);
    void setTitle(const QString& title);
    void setSubtitle(const QString& subtitle);
    QString title() const { return text(); }
    QString subtitle() const { return subtitle_; }
    void setValue(bool value) { setChecked(value); }
    bool value() const { return isChecked(); }
    void setOnChange(std::function<void(bool)> onChange) { onChange_ = std::move(onChange); }

    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QString subtitle_;
    std::function<void(bool)> onChange_;
};

// A plain text in one of the text styles, wrapping (a QLabel, so that screen
// readers read it as text).
QLabel* textLabel(const QString& text, TextStyle style, Qt::Alignment alignment = Qt::AlignLeft,
                  QWidget* parent = nullptr);

} // namespace vt
