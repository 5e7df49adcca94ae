#pragma once
#include <QWidget>

#include "ui/theme/vt_theme.h"

class QKeyEvent;
class QTimer;
class QVBoxLayout;
class QVariantAnimation;
class QRectF;

namespace vt {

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

} // namespace vt
