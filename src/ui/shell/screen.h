#pragma once
// A screen of the window's stack. Whoever pushes a screen may give a callback
// that receives the value the screen leaves with (the crop screen leaves with
// a rectangle, or with nothing). Going back is guarded: the title bar's back
// button, Escape, Alt+Left and the mouse's back button all ask the top screen,
// which may refuse or ask the user first (an editor with unsaved changes).
#include <QRect>
#include <QVariant>
#include <QWidget>

#include <functional>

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
    virtual void showState() {}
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

} // namespace vt
