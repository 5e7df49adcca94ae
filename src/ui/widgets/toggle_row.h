#pragma once
#include <QAbstractButton>
#include <QWidget>


#include "ui/theme/vt_theme.h"

class QKeyEvent;

namespace vt {

// A full-width row with a title (body style), a subtitle (subtitle style)
// and a switch at the end, cyan when on. Tapping anywhere on the row flips
// the value and emits clicked() with the new value; setValue emits nothing
// that reports a change.
class ToggleRow : public QAbstractButton {
    Q_OBJECT
public:
    ToggleRow(const QString& title, const QString& subtitle, bool value, QWidget* parent = nullptr);
    void setTitle(const QString& title);
    void setSubtitle(const QString& subtitle);
    QString title() const { return text(); }
    QString subtitle() const { return subtitle_; }
    void setValue(bool value) { setChecked(value); }
    bool value() const { return isChecked(); }

    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QString subtitle_;
};

} // namespace vt
