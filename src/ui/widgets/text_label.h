#pragma once
#include <QWidget>

#include "ui/theme/vt_theme.h"

class QLabel;

namespace vt {

// A plain text in one of the text styles, wrapping (a QLabel, so that screen
// readers read it as text).
QLabel* textLabel(const QString& text, TextStyle style, Qt::Alignment alignment = Qt::AlignLeft,
                  QWidget* parent = nullptr);

// Paints `label`'s text in `color` instead of its style's (a warning, a hint).
void setTextColor(QWidget* label, const QColor& color);

} // namespace vt
