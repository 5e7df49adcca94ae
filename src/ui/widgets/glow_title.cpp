/*
 * Draws a one-line title as a text path with a cyan glow and a gradient fill. fitScale shrinks the
 * text to the width, down to kMinScale, and shownText cuts whatever still does not fit at that
 * scale; paintEvent and the tooltip both use them, so the tooltip shows exactly when the drawn
 * text is cut. Changes of text, size and width refresh the tooltip, since each can change whether
 * the text is cut.
 */
#include "ui/widgets/glow_title.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

#include "ui/widgets/accessibility.h"

namespace vt {

GlowTitle::GlowTitle(QWidget* parent) : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    setAttribute(Qt::WA_TranslucentBackground);
}

void GlowTitle::setText(const QString& text)
{
    text_ = text;
    setAccessibleName(text);
    updateToolTip();
    updateGeometry();
    update();
}

void GlowTitle::setPixelSize(int size)
{
    pixelSize_ = size;
    updateToolTip();
    updateGeometry();
    update();
}

void GlowTitle::setAlignment(Qt::Alignment alignment)
{
    alignment_ = alignment;
    update();
}

QSize GlowTitle::sizeHint() const
{
    const QFontMetrics metrics(VtTheme::font(TextStyle::glowTitle, pixelSize_));
    // 16 units of room beyond the text's natural width and 8 beyond its height; the hint ignores
    // any scaling.
    return {metrics.horizontalAdvance(text_) + 16, metrics.height() + 8};
}

// The width may shrink to 40 because the text scales and cuts; the height stays that of one line.
QSize GlowTitle::minimumSizeHint() const { return {40, sizeHint().height()}; }

void GlowTitle::resizeEvent(QResizeEvent*) { updateToolTip(); }

namespace {
constexpr double kTitleSideSpace = 6;
} // namespace

double GlowTitle::fitScale() const
{
    const QFontMetricsF metrics(VtTheme::font(TextStyle::glowTitle, pixelSize_));
    const double available = width() - 2 * kTitleSideSpace;
    const double natural = metrics.horizontalAdvance(text_);
    // Scaled down to fit, never up, and never below the readable size.
    return natural > available && natural > 0 ? std::max(kMinScale, available / natural) : 1.0;
}

QString GlowTitle::shownText() const
{
    const QFontMetricsF metrics(VtTheme::font(TextStyle::glowTitle, pixelSize_));
    const double available = std::max(0.0, width() - 2 * kTitleSideSpace);
    // Dividing by the scale gives the width in unscaled font units, so the cut text fits once
    // drawn at that scale.
    return metrics.elidedText(text_, Qt::ElideRight, available / fitScale());
}

void GlowTitle::updateToolTip() { setToolTip(isElided() ? text_ : QString()); }

void GlowTitle::paintEvent(QPaintEvent*)
{
    if (text_.isEmpty())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QFont font = VtTheme::font(TextStyle::glowTitle, pixelSize_);
    const QFontMetricsF metrics(font);
    const double scale = fitScale();
    const QString shown = shownText();
    // Measured on the shown text rather than the whole, so alignment uses the width actually
    // drawn.
    const double natural = metrics.horizontalAdvance(shown);

    QPainterPath path;
    path.addText(0, 0, font, shown);
    const QRectF box = path.boundingRect();
    double x = kTitleSideSpace;
    if (alignment_ & Qt::AlignHCenter)
        x = (width() - natural * scale) / 2;
    else if (alignment_ & Qt::AlignRight)
        x = width() - kTitleSideSpace - natural * scale;
    // Centres the scaled letters vertically: the baseline sits half of ascent minus descent below
    // the middle.
    const double baseline = (height() + (metrics.ascent() - metrics.descent()) * scale) / 2;
    painter.translate(x, baseline);
    painter.scale(scale, scale);

    // The soft glow: wide, faint cyan strokes under the letters.
    for (const auto& [widthPx, alpha] : {std::pair{7.0, 0.06}, {4.0, 0.10}, {2.0, 0.16}}) {
        painter.strokePath(path, QPen(withAlpha(color::cyan, alpha), widthPx, Qt::SolidLine, Qt::RoundCap,
                                      Qt::RoundJoin));
    }
    // The gradient spans the path's own bounding box, running from the top of the letters to their
    // bottom at any size.
    QLinearGradient fill(0, box.top(), 0, box.bottom());
    fill.setColorAt(0, QColor(0xFA, 0xFD, 0xFF));
    fill.setColorAt(1, QColor(0x9F, 0xB8, 0xD2));
    painter.fillPath(path, fill);
}

} // namespace vt
