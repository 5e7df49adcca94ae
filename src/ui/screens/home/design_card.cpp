/*
 * Draws one saved design as a row card: a rounded square tile at the left, a bold title line and a
 * kind line beside it, and the bin button at the right, each centred vertically. setDesign copies
 * what painting needs and asks Thumbnails for the photo. paintEvent draws whatever Thumbnails
 * holds at that moment and falls back to an icon, so the card looks right once it is updated after
 * the thumbnail arrives.
 */
#include "ui/screens/home/design_card.h"

#include <QPainter>
#include <QPainterPath>

#include "ui/screens/home/home_layout.h"
#include "ui/screens/home/kind_icons.h"
#include "ui/string_conversion.h"
#include "ui/thumbnails.h"

namespace vt {

DesignCard::DesignCard(Thumbnails& thumbnails, QWidget* parent) : GlassCard(parent), thumbnails_(thumbnails)
{
    setPadding(10);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // With a padding of 10 the height is 56 + 2 × 10 + 2 × kOuterMargin, the same as sizeHint.
    setFixedHeight(kThumbSide + 2 * padding() + 2 * kOuterMargin);
    delete_ = new IconButton(icon::bin, this);
    delete_->setObjectName(QStringLiteral("deleteButton"));
}

void DesignCard::setDesign(const Design& design, const QString& title, const QString& kindName, const QString& deleteTip)
{
    id_ = design.id;
    kind_ = design.kind;
    newer_ = design.madeByNewerVersion();
    photo_ = qs(design.image);
    title_ = title;
    kindName_ = kindName;
    setAccessibleName(title);
    setAccessibleDescription(kindName);
    delete_->setToolTipText(deleteTip);
    // The request starts loading the photo; picture() may still be empty until the thumbnail is
    // ready.
    if (!photo_.isEmpty())
        thumbnails_.request(photo_);
    update();
}

bool DesignCard::showsPhoto() const { return !photo_.isEmpty() && !thumbnails_.picture(photo_).isNull(); }

QSize DesignCard::sizeHint() const { return {kHomeWidth, kThumbSide + 2 * padding() + 2 * kOuterMargin}; }

void DesignCard::resizeEvent(QResizeEvent*)
{
    // The bin sits against the right padding, centred vertically, and moves with every resize.
    delete_->move(width() - padding() - delete_->width(), (height() - delete_->height()) / 2);
}

void DesignCard::paintEvent(QPaintEvent* event)
{
    GlassCard::paintEvent(event);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF card = cardRect().adjusted(padding(), padding(), -padding(), -padding());
    // The 56 px tile is centred vertically in the padded card at its left edge.
    const QRectF tile(card.left(), card.center().y() - kThumbSide / 2.0, kThumbSide, kThumbSide);
    QPainterPath rounded;
    rounded.addRoundedRect(tile, 10, 10);
    const QImage picture = photo_.isEmpty() ? QImage() : thumbnails_.picture(photo_);
    if (!picture.isNull()) {
        painter.save();
        painter.setClipPath(rounded);
        painter.drawImage(tile, picture);
        painter.restore();
    } else {
        painter.fillPath(rounded, withAlpha(color::background, 0.55));
        painter.setFont(VtTheme::iconFont(28));
        painter.setPen(QColor::fromRgba(color::cyan));
        // A design made by a newer version shows the update icon, because its kind has no icon
        // here.
        painter.drawText(tile, Qt::AlignCenter, VtTheme::iconText(newer_ ? icon::update : kindIcon(kind_)));
    }
    const double textLeft = tile.right() + 14;
    // The text stops 10 px before the bin, and both lines are elided to that width.
    const double textWidth = card.right() - delete_->width() - 10 - textLeft;
    QFont nameFont = VtTheme::font(TextStyle::body);
    nameFont.setBold(true);
    const QFontMetrics nameMetrics(nameFont);
    const QFontMetrics kindMetrics(VtTheme::font(TextStyle::subtitle));
    // The two lines, with a 2 px gap between them, are centred as one block on the card's middle.
    const double top = card.center().y() - (nameMetrics.height() + 2 + kindMetrics.height()) / 2.0;
    painter.setFont(nameFont);
    painter.setPen(QColor::fromRgba(color::text));
    painter.drawText(QRectF(textLeft, top, textWidth, nameMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                     nameMetrics.elidedText(title_, Qt::ElideRight, int(textWidth)));
    painter.setFont(VtTheme::font(TextStyle::subtitle));
    painter.setPen(VtTheme::textColor(TextStyle::subtitle));
    painter.drawText(QRectF(textLeft, top + nameMetrics.height() + 2, textWidth, kindMetrics.height()),
                     Qt::AlignLeft | Qt::AlignVCenter, kindMetrics.elidedText(kindName_, Qt::ElideRight, int(textWidth)));
}

} // namespace vt
