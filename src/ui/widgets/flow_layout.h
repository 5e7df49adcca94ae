#pragma once
#include <QLayout>
#include <QWidget>

#include <vector>

#include "ui/theme/vt_theme.h"

namespace vt {

// Lays its items out left to right, wrapping onto further lines.
class FlowLayout : public QLayout {
public:
    FlowLayout(QWidget* parent, int spacing);
    // Space between lines; the spacing between items until set.
    void setLineSpacing(int lineSpacing) { lineSpacing_ = lineSpacing; invalidate(); }
    // Each line centred in the width rather than starting at the left.
    void setCentred(bool centred) { centred_ = centred; invalidate(); }
    // Each line's items widened to fill the width, as equal as their own
    // widths allow (a row of buttons that stacks when it does not fit).
    void setFilled(bool filled) { filled_ = filled; invalidate(); }
    ~FlowLayout() override;
    void addItem(QLayoutItem* item) override;
    int count() const override { return int(items_.size()); }
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize minimumSize() const override;
    QSize sizeHint() const override;
    void setGeometry(const QRect& rect) override;

private:
    int arrange(const QRect& rect, bool apply) const;
    int lineSpacing() const { return lineSpacing_ < 0 ? spacing() : lineSpacing_; }
    std::vector<QLayoutItem*> items_;
    int lineSpacing_ = -1;
    bool centred_ = false;
    bool filled_ = false;
};

} // namespace vt
