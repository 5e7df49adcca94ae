#pragma once
#include <QAbstractButton>
#include <QWidget>

#include "ui/theme/vt_theme.h"

class QKeyEvent;

namespace vt {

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

} // namespace vt
