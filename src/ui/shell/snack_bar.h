#pragma once
#include <QString>
#include <QWidget>

class QLabel;
class QTimer;

namespace vt {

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

} // namespace vt
