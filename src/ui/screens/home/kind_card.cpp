/*
 * Draws one card on the home screen for one kind of design: an orange badge with the kind's icon,
 * a bold title cut to one line, a wrapped subtitle and a chevron. The card's height depends on its
 * width because the subtitle wraps, so heightForWidth measures the text with the same fonts and
 * gaps that paintEvent uses. setTexts is the only way the texts change, and it asks for a new
 * layout. Only kinds for which usesPhoto holds accept drags; a dropped picture file leaves the
 * card as the photoDropped signal with its path.
 */
#include "ui/screens/home/kind_card.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QPainter>

#include <algorithm>

#include "core/build/design_photos.h"
#include "ui/photo_drop.h"
#include "ui/screens/home/home_layout.h"
#include "ui/screens/home/kind_icons.h"
#include "ui/string_conversion.h"
#include "ui/widgets/control_helpers.h"

namespace vt {

namespace {
constexpr int kBadge = 46;
constexpr int kChevron = 28;
} // namespace

KindCard::KindCard(DesignKind kind, QWidget* parent) : GlassCard(parent), kind_(kind)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // Each card gets a name of its own, "kind_" followed by its kind's name.
    setObjectName(QStringLiteral("kind_") + qs(designKindName(kind)));
    // Kinds that do not take photos refuse drags outright, so dragEnterEvent and dropEvent never
    // run for them.
    setAcceptDrops(usesPhoto(kind));
}

void KindCard::dragEnterEvent(QDragEnterEvent* event)
{
    // Accepting only when a photo path can be read from the dragged data lets the drop cursor show
    // just for usable files.
    if (usesPhoto(kind_) && droppedPhoto(event->mimeData()))
        event->acceptProposedAction();
}

void KindCard::dropEvent(QDropEvent* event)
{
    // The kind and the path are checked again at drop time, and nothing is emitted when either
    // fails.
    const std::optional<QString> path = droppedPhoto(event->mimeData());
    if (!usesPhoto(kind_) || !path)
        return;
    event->acceptProposedAction();
    Q_EMIT photoDropped(*path);
}

void KindCard::setTexts(const QString& title, const QString& subtitle)
{
    // Returns early so that setting the same texts again causes no new layout and no repaint.
    if (title == title_ && subtitle == subtitle_)
        return;
    title_ = title;
    subtitle_ = subtitle;
    setAccessibleName(title);
    setAccessibleDescription(subtitle);
    // The height depends on the subtitle's wrapping, so the layout has to ask for heightForWidth
    // again.
    updateGeometry();
    update();
}

int KindCard::heightForWidth(int width) const
{
    // Takes off the padding, badge, chevron and the 16 and 8 px gaps that paintEvent leaves. With
    // a padding of 20, a width of 600 leaves 600 - 40 - 46 - 16 - 28 - 8 = 462 px. The floor of 60
    // keeps a very narrow card measuring a thin column and not a negative width.
    const int textWidth = std::max(60, width - 2 * padding() - kBadge - 16 - kChevron - 8);
    QFont titleFont = VtTheme::font(TextStyle::body, 16);
    titleFont.setBold(true);
    const QFontMetrics titleMetrics(titleFont);
    const QFontMetrics subMetrics(VtTheme::font(TextStyle::subtitle));
    // The 10000 px tall rectangle is there so the wrapped subtitle is never cut off while it is
    // measured.
    const int textHeight = titleMetrics.height() + 3 +
                           subMetrics.boundingRect(QRect(0, 0, textWidth, 10000), Qt::TextWordWrap, subtitle_).height();
    // A short text still leaves room for the 46 px badge.
    return std::max(kBadge, textHeight) + 2 * padding() + 2 * kOuterMargin;
}

QSize KindCard::sizeHint() const { return {kHomeWidth, heightForWidth(kHomeWidth)}; }

void KindCard::paintEvent(QPaintEvent* event)
{
    GlassCard::paintEvent(event);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF card = cardRect().adjusted(padding(), padding(), -padding(), -padding());
    const QRectF badge(card.left(), card.center().y() - kBadge / 2.0, kBadge, kBadge);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor::fromRgba(color::orange));
    painter.drawEllipse(badge);
    painter.setFont(VtTheme::iconFont(24));
    painter.setPen(QColor::fromRgba(color::background));
    painter.drawText(badge, Qt::AlignCenter, VtTheme::iconText(kindCardIcon(kind_)));

    const double textLeft = badge.right() + 16;
    const QRectF textBox(textLeft, card.top(), card.right() - kChevron - 8 - textLeft, card.height());
    QFont titleFont = VtTheme::font(TextStyle::body, 16);
    titleFont.setBold(true);
    const QFontMetrics titleMetrics(titleFont);
    const QFontMetrics subMetrics(VtTheme::font(TextStyle::subtitle));
    const int subHeight =
        subMetrics.boundingRect(QRect(0, 0, int(textBox.width()), 10000), Qt::TextWordWrap, subtitle_).height();
    // Centres the title, the 3 px gap and the subtitle as one block, clamped at the top when the
    // text is taller than the box.
    const double blockTop = textBox.top() + std::max(0.0, (textBox.height() - titleMetrics.height() - 3 - subHeight) / 2);
    painter.setFont(titleFont);
    painter.setPen(QColor::fromRgba(color::text));
    painter.drawText(QRectF(textBox.left(), blockTop, textBox.width(), titleMetrics.height()),
                     Qt::AlignLeft | Qt::AlignVCenter, titleMetrics.elidedText(title_, Qt::ElideRight, int(textBox.width())));
    painter.setFont(VtTheme::font(TextStyle::subtitle));
    painter.setPen(VtTheme::textColor(TextStyle::subtitle));
    painter.drawText(QRectF(textBox.left(), blockTop + titleMetrics.height() + 3, textBox.width(), subHeight),
                     Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, subtitle_);
    painter.setFont(VtTheme::iconFont(kChevron));
    painter.setPen(QColor::fromRgba(color::cyan));
    painter.drawText(QRectF(card.right() - kChevron, card.top(), kChevron, card.height()), Qt::AlignCenter,
                     VtTheme::iconText(icon::chevronRight));
}

} // namespace vt
