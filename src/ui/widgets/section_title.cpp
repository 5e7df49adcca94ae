/*
 * Draws a section heading: a small rounded bar filled with a vertical gradient at the left edge,
 * and the title wrapped beside it from x 14, both pushed down by a fixed space above. The height
 * depends on the width, so setText calls updateGeometry to make layouts ask heightForWidth again.
 */
#include "ui/widgets/section_title.h"

#include <QLinearGradient>
#include <QPainter>

#include <algorithm>

#include "ui/widgets/accessibility.h"
#include "ui/widgets/control_helpers.h"

namespace vt {

SectionTitle::SectionTitle(const QString& text, int spaceAbove, QWidget* parent)
    : QWidget(parent), text_(text), spaceAbove_(spaceAbove)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setAccessibleName(text);
}

void SectionTitle::setText(const QString& text)
{
    if (text == text_)
        return;
    text_ = text;
    setAccessibleName(text);
    updateGeometry();
    update();
}

int SectionTitle::heightForWidth(int width) const
{
    // Worked example: with spaceAbove 16 and wrapped text 18 high, the result is 16 + max(22, 18)
    // + 8 = 46. The 22 floor keeps the 20-high bar whole under short text, and the 14 taken off
    // the width is the text's left inset in paintEvent.
    return spaceAbove_ + std::max(22, wrappedHeight(text_, VtTheme::font(TextStyle::sectionTitle), width - 14)) + 8;
}

QSize SectionTitle::sizeHint() const { return {200, heightForWidth(400)}; }

void SectionTitle::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const int top = spaceAbove_;
    QLinearGradient bar(0, top, 0, top + 20);
    bar.setColorAt(0, QColor::fromRgba(color::lightCyan));
    bar.setColorAt(1, QColor(0x2F, 0x7F, 0xC8));
    painter.setPen(Qt::NoPen);
    painter.setBrush(bar);
    painter.drawRoundedRect(QRectF(0, top + 1, 4, 20), 2, 2);
    painter.setFont(VtTheme::font(TextStyle::sectionTitle));
    painter.setPen(VtTheme::textColor(TextStyle::sectionTitle));
    painter.drawText(QRect(14, top, width() - 14, height() - top), Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop,
                     text_);
}

} // namespace vt
