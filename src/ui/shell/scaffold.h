#pragma once
#include <QWidget>

#include <vector>

#include "ui/theme/vt_theme.h"
#include "ui/widgets/glow_title.h"
#include "ui/widgets/icon_button.h"

class QHBoxLayout;
class QVBoxLayout;

namespace vt {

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

} // namespace vt
