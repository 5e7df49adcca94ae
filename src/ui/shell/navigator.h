#pragma once
// The screen stack of the window, and the transient message (snack bar) that
// floats over its screens. Screens are pushed and popped; see screen.h for
// what a screen leaves with and how going back is guarded.
#include <QPointer>
#include <QVariant>
#include <QWidget>

#include <functional>
#include <vector>

#include "ui/shell/screen.h"
#include "ui/shell/snack_bar.h"

namespace vt {

class Navigator : public QWidget {
    Q_OBJECT
public:
    explicit Navigator(QWidget* parent = nullptr);
    ~Navigator() override;

    // Puts `screen` on top (the navigator takes it). `onResult` runs once when
    // the screen leaves, with the value it leaves with; not at all when the
    // navigator goes first.
    void push(Screen* screen, ScreenResult onResult = {});
    // Puts `screen` in place of the top one, which is deleted without a result,
    // fading from the old picture to the new over `fadeMilliseconds`.
    void replace(Screen* screen, int fadeMilliseconds = 0);
    // Runs `change` (a new theme, say) and fades from the picture before it
    // to the one after over `fadeMilliseconds`.
    void crossFade(const std::function<void()>& change, int fadeMilliseconds);
    // Takes `screen` off when it is the top one, then hands `result` on.
    // Anything else is ignored (a second tap on a leaving screen).
    void pop(Screen* screen, const QVariant& result = {});
    // Guarded back: asks the top screen when there is one below it.
    void back();
    // Guarded close of the window: asks the screens from the top down; the
    // first with something to lose answers false and runs `close` once settled.
    bool mayClose(const std::function<void()>& close);

    bool canPop() const { return screens_.size() > 1; }
    int depth() const { return int(screens_.size()); }
    Screen* top() const;

    // Every screen on the stack shows the state again.
    void showStateOnEveryScreen();

    SnackBar* snackBar() const { return snack_; }
    void showSnack(const QString& text) { snack_->show(text); }

protected:
    void resizeEvent(QResizeEvent*) override;

private:
    struct Entry {
        Screen* screen;
        ScreenResult onResult;
        QPointer<QWidget> focus; // where the focus was when a screen was pushed over it
    };
    void showTop();
    void updateBackButtons();

    std::vector<Entry> screens_;
    SnackBar* snack_;
};

} // namespace vt
