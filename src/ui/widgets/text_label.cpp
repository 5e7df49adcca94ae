/*
 * Builds word-wrapping plain-text labels whose font and colour come from a text style. The colour
 * is set through the label's palette, so setTextColor can replace it later.
 */
#include "ui/widgets/text_label.h"

#include <QLabel>

namespace vt {

QLabel* textLabel(const QString& text, TextStyle style, Qt::Alignment alignment, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    label->setFont(VtTheme::font(style));
    label->setAlignment(alignment | Qt::AlignTop);
    label->setTextFormat(Qt::PlainText);
    setTextColor(label, VtTheme::textColor(style));
    return label;
}

void setTextColor(QWidget* label, const QColor& color)
{
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, color);
    label->setPalette(p);
}

} // namespace vt
