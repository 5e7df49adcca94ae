#pragma once
#include <QWidget>

#include "ui/theme/vt_theme.h"

namespace vt {

// Centres its child at the top, no wider than `maxWidth`.
class ContentWidth : public QWidget {
    Q_OBJECT
public:
    ContentWidth(QWidget* child, int maxWidth, QWidget* parent = nullptr);
    QWidget* child() const { return child_; }

private:
    QWidget* child_;
};

// A scroll area for a screen's column: transparent, no frame, vertical only.
QWidget* scrollingColumn(QWidget* content, int maxWidth, QWidget* parent = nullptr);

} // namespace vt
