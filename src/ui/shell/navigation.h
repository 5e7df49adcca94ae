#pragma once
// The screen stack of the window, the screens on it and the transient
// message (snack bar) that floats over them.
//
// Screens are pushed and popped; whoever pushes a screen may give a callback
// that receives the value the screen leaves with (the crop screen leaves with
// a rectangle, or with nothing). Going back is guarded: the title bar's back
// button, Escape, Alt+Left and the mouse's back button all ask the top screen,
// which may refuse or ask the user first (an editor with unsaved changes).
#include <QPointer>
#include <QVariant>
#include <QWidget>

#include <functional>
#include <vector>

class QLabel;
class QTimer;
class QVariantAnimation;

namespace vt {

class AppScope;
class Navigator;
class VtScaffold;

// The value a screen leaves with; an invalid QVariant means nothing.
using ScreenResult = std::function<void(const QVariant&)>;

class Screen : public QWidget {
    Q_OBJECT
public:
    explicit Screen(AppScope& scope, QWidget* parent = nullptr);

    AppScope& scope() const { return scope_; }
    // The navigator holding this screen; nullptr before it is pushed.
    Navigator* navigator() const;
    // The frame every screen sits in (background glow, title bar).
    VtScaffold* scaffold() const { return scaffold_; }

    // The application state changed (language, library): show it now. Called
    // for every screen on the stack at once, the hidden ones included.
    virtual void rebuild() {}
    // The user asked to go back. The default leaves at once; a screen with
    // something to lose asks first and calls leave() itself.
    virtual void requestBack() { leave(); }
    // The window is about to close. True when nothing would be lost; a screen
    // with something to lose asks the user instead, returns false, and runs
    // `close` (later, never from inside this call) once the user let it go.
    virtual bool mayClose(std::function<void()> /*close*/) { return true; }
    // Called by the navigator whenever the stack below this screen changes.
    void setCanGoBack(bool canGoBack);
    bool canGoBack() const { return canGoBack_; }

    // Takes this screen off the stack (when it is the top one) and hands
    // `result` to whoever pushed it.
    void leave(const QVariant& result = {});

    // Where transient messages may lie, in this screen's coordinates: the
    // whole screen unless the screen has a calmer place (the editor's preview).
    virtual QRect messageArea() const { return rect(); }

private:
    AppScope& scope_;
    VtScaffold* scaffold_;
    bool canGoBack_ = false;
};

// A short message on the panel colour that goes away by itself. A new message
// replaces the one shown.
//
// It lies at the bottom centre of the top screen's message area, as low as it
// can without covering a control someone may be about to use: every visible,
// enabled widget the top screen shows whose accessible role is one a user
// operates (a button, chip, switch, slider, text field…) is kept clear. When
// no place in the area is free, the rest of the window is tried the same way,
// and when none is free there either, the bottom of the area is used.
class SnackBar : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMaxWidth = 640;
    explicit SnackBar(QWidget* parent);
    // Shows `text` for `milliseconds`.
    void show(const QString& text, int milliseconds = 4000);
    QString text() const;
    // Places itself as said above, in its parent's coordinates.
    void place();
    // Places itself again once pending layouts have settled (after a resize
    // or a change of screen).
    void placeLater();

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QLabel* label_;
    QTimer* timer_;
};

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
    void rebuildAll();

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
