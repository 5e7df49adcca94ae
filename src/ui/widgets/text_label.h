#pragma once
#include <QWidget>

#include "ui/theme/vt_theme.h"

class QLabel;

namespace vt {

// A plain text in one of the text styles, wrapping (a QLabel, so that screen
// readers read it as text).
QLabel* textLabel(const QString& text, TextStyle style, Qt::Alignment alignment = Qt::AlignLeft,
                  QWidget* parent = nullptr);

} // namespace vt
