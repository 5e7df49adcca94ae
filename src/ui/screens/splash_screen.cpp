/*
 * Shows the logo and the translated tagline, then hands over to the home screen. A single-shot
 * timer, a mouse press or any key other than a lone modifier calls go, which replaces this screen
 * on the navigator with a new HomeScreen through a fade. go first stops the timer, then acts only
 * while this screen is on top and not yet gone, so the replacement happens once.
 */
#include "ui/screens/splash_screen.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QVBoxLayout>

#include "ui/app_scope.h"
#include "ui/assets.h"
#include "ui/screens/home/home_screen.h"
#include "ui/shell/navigator.h"
#include "ui/shell/scaffold.h"
#include "ui/widgets/text_label.h"

namespace vt {
namespace {

// The logo scaled to fit 300 × 340 with rounded corners, drawn at the
// screen's pixel density so that it stays sharp on high-DPI screens.
class Logo : public QLabel {
public:
    explicit Logo(QWidget* parent) : QLabel(parent)
    {
        // When the asset cannot be loaded the label keeps a 300 × 340 box and paints nothing.
        picture_ = assetPicture(QStringLiteral("assets/images/vitrelle_logo.jpg"));
        QSizeF size(300, 340);
        if (!picture_.isNull())
            size = QSizeF(picture_.size()).scaled(size, Qt::KeepAspectRatio);
        setFixedSize(size.toSize());
        setAccessibleName(QStringLiteral("Vitrelle"));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        if (picture_.isNull())
            return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        QPainterPath clip;
        // Rounds the corners with a 24 px radius by clipping before drawing.
        clip.addRoundedRect(QRectF(rect()), 24, 24);
        painter.setClipPath(clip);
        painter.drawPixmap(rect(), picture_);
    }

private:
    QPixmap picture_;
};

} // namespace

SplashScreen::SplashScreen(AppScope& scope, QWidget* parent) : Screen(scope, parent)
{
    // Strong focus lets the screen receive the key presses that skip the wait.
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(48, 24, 48, 24);
    column->setSpacing(24);
    column->addStretch(1);
    logo_ = new Logo(body);
    column->addWidget(logo_, 0, Qt::AlignHCenter);
    tagline_ = textLabel({}, TextStyle::body, Qt::AlignHCenter, body);
    tagline_->setObjectName(QStringLiteral("tagline"));
    QFont font = VtTheme::font(TextStyle::body, 17);
    tagline_->setFont(font);
    // Full width with centred lines: a wrapped label given an alignment in
    // the layout would be sized for one line and lose the rest.
    column->addWidget(tagline_);
    column->addStretch(1);
    scaffold()->setBody(body);

    // Parented to the screen; go stops it, so it fires at most once.
    timer_ = new QTimer(this);
    timer_->setSingleShot(true);
    connect(timer_, &QTimer::timeout, this, &SplashScreen::go);
    timer_->start(kShowMilliseconds);
    showState();
}

// Stops the timer so it cannot fire while the screen is being torn down.
SplashScreen::~SplashScreen() { timer_->stop(); }

bool SplashScreen::timerPending() const { return timer_->isActive(); }

void SplashScreen::showState() { tagline_->setText(qs(scope().tr()("tagline"))); }

void SplashScreen::go()
{
    // Stopped before the checks, so the timer cannot fire again after a click, even when nothing
    // else happens here.
    timer_->stop();
    if (gone_)
        return;
    Navigator* nav = navigator();
    // Nothing happens when there is no navigator or another screen sits above this one; gone_
    // stays false then, so a later call can still move on.
    if (!nav || nav->top() != this)
        return;
    // Set before replace, so a key or click arriving during the fade does nothing.
    gone_ = true;
    nav->replace(new HomeScreen(scope()), kFadeMilliseconds);
}

void SplashScreen::mousePressEvent(QMouseEvent*) { go(); }

void SplashScreen::keyPressEvent(QKeyEvent* event)
{
    // Modifier keys alone (Alt of Alt+Tab) do not count.
    if (event->key() == Qt::Key_Shift || event->key() == Qt::Key_Control || event->key() == Qt::Key_Alt ||
        event->key() == Qt::Key_Meta) {
        Screen::keyPressEvent(event);
        return;
    }
    go();
}

void SplashScreen::showEvent(QShowEvent* event)
{
    Screen::showEvent(event);
    // Takes the focus on showing, so that a key press reaches keyPressEvent without a click first.
    setFocus(Qt::OtherFocusReason);
}

} // namespace vt
