#pragma once
#include <QPixmap>
#include <QWidget>

#include "ui/widgets/icon_button.h"

namespace vt {

// The banner picture (1466 : 922, covering, fading out over its lowest 18 %)
// with the settings button at its top right.
class Banner : public QWidget {
    Q_OBJECT
public:
    static constexpr double kAspect = 1466.0 / 922.0;
    static constexpr double kFade = 0.18;
    explicit Banner(QWidget* parent = nullptr);
    IconButton* settingsButton() const { return settings_; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;

private:
    QPixmap picture_;
    QPixmap faded_; // the picture drawn at the current size and pixel density
    IconButton* settings_;
};

} // namespace vt
