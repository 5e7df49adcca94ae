#pragma once
// The first screen: the logo and the tagline for 1400 ms, or until a click,
// a tap or a key, then the home screen takes its place (it is not left on the
// stack) through a 500 ms fade.
#include "ui/shell/screen.h"

class QLabel;
class QTimer;

namespace vt {

class SplashScreen : public Screen {
    Q_OBJECT
public:
    static constexpr int kShowMilliseconds = 1400;
    static constexpr int kFadeMilliseconds = 500;

    explicit SplashScreen(AppScope& scope, QWidget* parent = nullptr);
    ~SplashScreen() override;

    // Cancels the timer and, while this screen is on top, puts the home screen
    // in its place. Later calls do nothing.
    void go();
    bool timerPending() const;
    void showState() override;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QTimer* timer_;
    QLabel* logo_;
    QLabel* tagline_;
    bool gone_ = false;
};

} // namespace vt
