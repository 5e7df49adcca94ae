#pragma once
#include <QWidget>

#include "ui/theme/vt_theme.h"

namespace vt {

// A short bar with a light-cyan-to-blue gradient and the title in the
// section-title style, with `spaceAbove` (6 for a panel's first section, 16
// for the others) above it.
class SectionTitle : public QWidget {
    Q_OBJECT
public:
    SectionTitle(const QString& text, int spaceAbove = 16, QWidget* parent = nullptr);
    void setText(const QString& text);
    QString text() const { return text_; }
    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString text_;
    int spaceAbove_;
};

} // namespace vt
