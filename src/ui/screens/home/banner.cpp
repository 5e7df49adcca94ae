#include "ui/screens/home/banner.h"

#include <QPainter>

#include <cmath>

#include "ui/assets.h"
#include "ui/screens/home/home_layout.h"

namespace vt {

Banner::Banner(QWidget* parent) : QWidget(parent)
{
    picture_ = assetPicture(QStringLiteral("assets/images/vitrelle_banner.jpg"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    settings_ = new IconButton(icon::settings, this);
    settings_->setObjectName(QStringLiteral("settingsButton"));
    settings_->setOnPicture(true);
}

int Banner::heightForWidth(int width) const { return int(std::lround(width / kAspect)); }

QSize Banner::sizeHint() const { return {kHomeWidth, heightForWidth(kHomeWidth)}; }

void Banner::resizeEvent(QResizeEvent*)
{
    settings_->move(width() - settings_->width() - 10, 10);
    faded_ = QPixmap();
}

void Banner::paintEvent(QPaintEvent*)
{
    if (picture_.isNull())
        return;
    QPainter painter(this);
    // The density of what is painted on (a 2x grab as well as the screen).
    const qreal dpr = painter.device()->devicePixelRatioF();
    const QSize pixels = (QSizeF(size()) * dpr).toSize();
    if (faded_.isNull() || faded_.size() != pixels) {
        // Covering: the picture fills the box, cut evenly where the aspects differ.
        QImage frame(pixels, QImage::Format_ARGB32_Premultiplied);
        frame.fill(Qt::transparent);
        {
            QPainter p(&frame);
            p.setRenderHint(QPainter::SmoothPixmapTransform);
            const QSizeF cover = QSizeF(picture_.size()).scaled(QSizeF(pixels), Qt::KeepAspectRatioByExpanding);
            const QRectF target((pixels.width() - cover.width()) / 2, (pixels.height() - cover.height()) / 2,
                                cover.width(), cover.height());
            p.drawPixmap(target, picture_, QRectF(picture_.rect()));
            // Fading to transparent over the lowest 18 %.
            QLinearGradient fade(0, pixels.height() * (1 - kFade), 0, pixels.height());
            fade.setColorAt(0, Qt::black);
            fade.setColorAt(1, Qt::transparent);
            p.setCompositionMode(QPainter::CompositionMode_DestinationIn);
            p.fillRect(QRectF(0, pixels.height() * (1 - kFade), pixels.width(), pixels.height() * kFade + 1), fade);
            // A narrow fade at the sides too, so that the picture's own
            // background melts into the screen's glow instead of ending in an edge.
            const double side = pixels.width() * 0.04;
            QLinearGradient left(0, 0, side, 0);
            left.setColorAt(0, Qt::transparent);
            left.setColorAt(1, Qt::black);
            p.fillRect(QRectF(0, 0, side, pixels.height()), left);
            QLinearGradient right(pixels.width() - side, 0, pixels.width(), 0);
            right.setColorAt(0, Qt::black);
            right.setColorAt(1, Qt::transparent);
            p.fillRect(QRectF(pixels.width() - side, 0, side, pixels.height()), right);
        }
        faded_ = QPixmap::fromImage(frame);
        faded_.setDevicePixelRatio(dpr);
    }
    painter.drawPixmap(0, 0, faded_);
}

} // namespace vt
