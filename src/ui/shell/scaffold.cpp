#include "ui/shell/scaffold.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QPainter>
#include <QRadialGradient>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace vt {

VtScaffold::VtScaffold(QWidget* parent) : QWidget(parent)
{
    setAutoFillBackground(false);
    layout_ = new QVBoxLayout(this);
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(0);

    bar_ = new QWidget(this);
    bar_->setObjectName(QStringLiteral("titleBar"));
    bar_->setFixedHeight(58);
    barLayout_ = new QHBoxLayout(bar_);
    barLayout_->setContentsMargins(8, 0, 8, 1);
    barLayout_->setSpacing(4);
    back_ = new IconButton(icon::back, bar_);
    back_->setObjectName(QStringLiteral("backButton"));
    connect(back_, &QAbstractButton::clicked, this, &VtScaffold::backRequested);
    title_ = new GlowTitle(bar_);
    title_->setPixelSize(21);
    // The title is placed by hand (placeTitle), centred on the bar whatever
    // stands at either end; the layout holds the buttons.
    barLayout_->addWidget(back_);
    barLayout_->addStretch(1);
    bar_->installEventFilter(this);
    layout_->addWidget(bar_);
    bar_->hide();
    back_->hide();
    retranslate();
}

void VtScaffold::setBody(QWidget* body)
{
    if (body_) {
        layout_->removeWidget(body_);
        body_->deleteLater();
    }
    body_ = body;
    body_->setParent(this);
    layout_->addWidget(body_, 1);
}

void VtScaffold::setTitle(const QString& title)
{
    title_->setText(title);
    bar_->setVisible(!title.isEmpty());
}

QString VtScaffold::title() const { return title_->text(); }

bool VtScaffold::hasTitleBar() const { return !title_->text().isEmpty(); }

bool VtScaffold::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == bar_ && (event->type() == QEvent::Resize || event->type() == QEvent::Show))
        placeTitle();
    return QWidget::eventFilter(watched, event);
}

void VtScaffold::placeTitle()
{
    const QMargins margins = barLayout_->contentsMargins();
    const int spacing = barLayout_->spacing();
    int left = margins.left() + (canGoBack_ ? back_->sizeHint().width() + spacing : 0);
    int right = margins.right();
    for (QWidget* action : actions_)
        right += action->sizeHint().width() + spacing;
    const int side = std::max(left, right) + 4;
    title_->setGeometry(side, 0, std::max(0, bar_->width() - 2 * side), bar_->height());
}

void VtScaffold::addAction(QWidget* button)
{
    button->setParent(bar_);
    barLayout_->addWidget(button);
    actions_.push_back(button);
    placeTitle();
}

void VtScaffold::setCanGoBack(bool canGoBack)
{
    canGoBack_ = canGoBack;
    back_->setVisible(canGoBack);
    placeTitle();
}

void VtScaffold::retranslate()
{
    // The toolkit's own word for going back, in the language in force.
    back_->setToolTipText(QCoreApplication::translate("QFileDialog", "Back"));
}

void VtScaffold::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRectF r = rect();
    painter.fillRect(r, QColor::fromRgba(color::background));
    // The glow is brightest above the middle and fades through the surface
    // colour to the background at the edges. The gradient's circle is centred
    // on the middle and passes through all four corners, so that each corner
    // is exactly the background at any size; the focal point above the middle
    // is where the glow starts.
    const QPointF middle = r.center();
    const QPointF focal(r.width() / 2, r.height() * 0.32);
    const double radius = std::hypot(r.width(), r.height()) / 2;
    QRadialGradient glow(middle, radius, focal);
    glow.setColorAt(0, QColor::fromRgba(color::glowBlue));
    glow.setColorAt(0.45, QColor::fromRgba(color::surface));
    glow.setColorAt(1, QColor::fromRgba(color::background));
    painter.fillRect(r, glow);
    if (bar_->isVisible()) {
        const QRect bar = bar_->geometry();
        painter.fillRect(bar, withAlpha(color::background, 0.6));
        painter.fillRect(QRectF(bar.left(), bar.bottom(), bar.width(), 1), withAlpha(color::cyan, 0.55));
    }
}

} // namespace vt
