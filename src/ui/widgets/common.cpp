/*
 * Implements the shared pieces the screens are built from: label and focus-ring helpers, a glowing
 * title, icon buttons, a scaffold with a title bar over a radial glow, a width-capped scrolling
 * column, the tappable glass card, buttons, section titles, a flow layout, chips with their
 * selector, the labelled slider and the switch row. The painted widgets draw from their own state
 * in paintEvent with the theme's colours and report their size through sizeHint or heightForWidth,
 * so wrapped texts make rows taller. Keyboard activation goes through clickOnEnter or
 * isActivationKey, and focus is drawn by paintFocusRing. Buttons, chips, sliders and switch rows
 * report changes through callbacks stored at construction; the slider also tells the accessibility
 * bus.
 */
#include "ui/widgets/common.h"

#include <QApplication>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QScrollArea>
#include <QStyle>
#include <QTextLayout>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>
#include <functional>

#include "l10n/strings.h"
#include "ui/app_scope.h"
#include "ui/widgets/accessibility.h"

namespace vt {
namespace {

// Return, Enter and Space all count; only GlassCard uses it, while the buttons go through
// clickOnEnter and leave Space to QAbstractButton.
bool isActivationKey(const QKeyEvent* event)
{
    return event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space;
}

// Height of `text` wrapped at `width` in `font`.
int wrappedHeight(const QString& text, const QFont& font, int width)
{
    // Empty text takes no height, so a switch row without a subtitle adds nothing for it.
    if (text.isEmpty())
        return 0;
    const QFontMetrics metrics(font);
    // The width is kept at least 1 so zero or negative widths still measure; the very tall box
    // leaves the height free, so the bounding rect is the wrapped height.
    return metrics.boundingRect(QRect(0, 0, std::max(width, 1), 100000), Qt::TextWordWrap, text).height();
}

} // namespace

bool clickOnEnter(QAbstractButton* button, const QKeyEvent* event)
{
    // Only Return and Enter; any other key returns false so the caller can pass it on.
    if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter)
        return false;
    // click() gives the same pressed, released and clicked signals as a mouse click.
    button->click();
    return true;
}

void paintFocusRing(QPainter& painter, const QRectF& rect, double radius)
{
    // save and restore keep the caller's pen, brush and hints for what it paints next.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QColor::fromRgba(color::lightCyan), 2));
    // Inset by 1 so the 2 px pen stays inside the given rect.
    painter.drawRoundedRect(rect.adjusted(1, 1, -1, -1), radius, radius);
    painter.restore();
}

// Plain text, so characters that look like markup are shown as typed; AlignTop keeps wrapped
// labels starting at the top.
QLabel* textLabel(const QString& text, TextStyle style, Qt::Alignment alignment, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    label->setFont(VtTheme::font(style));
    label->setAlignment(alignment | Qt::AlignTop);
    label->setTextFormat(Qt::PlainText);
    QPalette p = label->palette();
    // QLabel draws its text in the palette's WindowText colour.
    p.setColor(QPalette::WindowText, VtTheme::textColor(style));
    label->setPalette(p);
    return label;
}

// --- GlowTitle ---------------------------------------------------------------

GlowTitle::GlowTitle(QWidget* parent) : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // No background of its own, so the scaffold's glow shows behind the letters.
    setAttribute(Qt::WA_TranslucentBackground);
}

void GlowTitle::setText(const QString& text)
{
    text_ = text;
    // The accessible name always carries the full text, even when the painted text is elided.
    setAccessibleName(text);
    // Whether the text is elided depends on text, size and width, so setText, setPixelSize and
    // resizeEvent each refresh the tooltip.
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
    // 16 px of width and 8 px of height beyond the text itself.
    return {metrics.horizontalAdvance(text_) + 16, metrics.height() + 8};
}

// A minimum of 40 px lets layouts squeeze the title; fitScale and shownText cope with any narrower
// width.
QSize GlowTitle::minimumSizeHint() const { return {40, sizeHint().height()}; }

void GlowTitle::resizeEvent(QResizeEvent*) { updateToolTip(); }

namespace {
// Space kept clear on each side of the title.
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
    // The elision width is divided by the scale because the text is laid out unscaled and shrunk
    // when painted: 240 px at 0.8 allows 300 unscaled px.
    const double available = std::max(0.0, width() - 2 * kTitleSideSpace);
    return metrics.elidedText(text_, Qt::ElideRight, available / fitScale());
}

// The tooltip holds the full text only while the painted text is cut, and is empty otherwise.
void GlowTitle::updateToolTip() { setToolTip(isElided() ? text_ : QString()); }

void GlowTitle::paintEvent(QPaintEvent*)
{
    // Nothing is painted for an empty title.
    if (text_.isEmpty())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QFont font = VtTheme::font(TextStyle::glowTitle, pixelSize_);
    const QFontMetricsF metrics(font);
    const double scale = fitScale();
    const QString shown = shownText();
    const double natural = metrics.horizontalAdvance(shown);

    QPainterPath path;
    // The path is built with its baseline at y = 0, so the translation below places the baseline.
    path.addText(0, 0, font, shown);
    const QRectF box = path.boundingRect();
    double x = kTitleSideSpace;
    // Centred and right alignment use the scaled width; left alignment just keeps the side space.
    if (alignment_ & Qt::AlignHCenter)
        x = (width() - natural * scale) / 2;
    else if (alignment_ & Qt::AlignRight)
        x = width() - kTitleSideSpace - natural * scale;
    // Puts the middle of the scaled ascent and descent at the widget's vertical centre.
    const double baseline = (height() + (metrics.ascent() - metrics.descent()) * scale) / 2;
    painter.translate(x, baseline);
    painter.scale(scale, scale);

    // The soft glow: wide, faint cyan strokes under the letters.
    for (const auto& [widthPx, alpha] : {std::pair{7.0, 0.06}, {4.0, 0.10}, {2.0, 0.16}}) {
        painter.strokePath(path, QPen(withAlpha(color::cyan, alpha), widthPx, Qt::SolidLine, Qt::RoundCap,
                                      Qt::RoundJoin));
    }
    // The gradient runs over the glyphs' own box, in the path's unscaled coordinates.
    QLinearGradient fill(0, box.top(), 0, box.bottom());
    fill.setColorAt(0, QColor(0xFA, 0xFD, 0xFF));
    fill.setColorAt(1, QColor(0x9F, 0xB8, 0xD2));
    painter.fillPath(path, fill);
}

// --- IconButton ----------------------------------------------------------------

IconButton::IconButton(char16_t icon, QWidget* parent) : QAbstractButton(parent), icon_(icon)
{
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::PointingHandCursor);
    // Always 40 by 40, whatever layout it is in.
    setFixedSize(40, 40);
}

void IconButton::setToolTipText(const QString& text)
{
    setToolTip(text);
    // The tooltip doubles as the accessible name, so screen readers name the icon by it.
    setAccessibleName(text);
}

void IconButton::setOnPicture(bool onPicture)
{
    onPicture_ = onPicture;
    update();
}

void IconButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF disc = QRectF(rect()).adjusted(2, 2, -2, -2);
    QColor fill = Qt::transparent;
    // Over a picture a dark disc stays behind the icon to keep it readable; press and hover tints
    // replace it.
    if (onPicture_)
        fill = withAlpha(color::background, 0.55);
    if (isDown())
        fill = withAlpha(color::cyan, 0.28);
    else if (underMouse())
        fill = withAlpha(color::cyan, onPicture_ ? 0.3 : 0.14);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawEllipse(disc);
    painter.setFont(VtTheme::iconFont(24));
    painter.setPen(isEnabled() ? QColor::fromRgba(color::cyan) : withAlpha(color::cyan, 0.35));
    painter.drawText(rect(), Qt::AlignCenter, VtTheme::iconText(icon_));
    if (hasFocus())
        paintFocusRing(painter, disc.adjusted(-1, -1, 1, 1), disc.width() / 2 + 1);
}

void IconButton::keyPressEvent(QKeyEvent* event)
{
    if (!clickOnEnter(this, event))
        QAbstractButton::keyPressEvent(event);
}

// --- VtScaffold ------------------------------------------------------------------

VtScaffold::VtScaffold(QWidget* parent) : QWidget(parent)
{
    setAutoFillBackground(false);
    layout_ = new QVBoxLayout(this);
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(0);

    bar_ = new QWidget(this);
    bar_->setObjectName(QStringLiteral("titleBar"));
    // The title bar is 58 px tall.
    bar_->setFixedHeight(58);
    barLayout_ = new QHBoxLayout(bar_);
    // The 1 px bottom margin keeps the buttons off the cyan line painted along the bar's last row.
    barLayout_->setContentsMargins(8, 0, 8, 1);
    barLayout_->setSpacing(4);
    back_ = new IconButton(icon::back, bar_);
    back_->setObjectName(QStringLiteral("backButton"));
    // The back button's click is passed on as backRequested.
    connect(back_, &QAbstractButton::clicked, this, &VtScaffold::backRequested);
    title_ = new GlowTitle(bar_);
    title_->setPixelSize(21);
    // The title is placed by hand (placeTitle), centred on the bar whatever
    // stands at either end; the layout holds the buttons.
    barLayout_->addWidget(back_);
    // The stretch pushes actions added later to the right end.
    barLayout_->addStretch(1);
    // The title sits outside the layout, so the bar's resize and show events are watched to place
    // it again.
    bar_->installEventFilter(this);
    layout_->addWidget(bar_);
    // The bar stays hidden until a title is set, and the back button until setCanGoBack(true).
    bar_->hide();
    back_->hide();
    retranslate();
}

void VtScaffold::setBody(QWidget* body)
{
    // The old body leaves the layout at once but is deleted later, so a body replaced from inside
    // its own slot is not destroyed while that slot runs.
    if (body_) {
        layout_->removeWidget(body_);
        body_->deleteLater();
    }
    body_ = body;
    body_->setParent(this);
    // Stretch 1 gives the body all the height under the bar.
    layout_->addWidget(body_, 1);
}

void VtScaffold::setTitle(const QString& title)
{
    title_->setText(title);
    // An empty title hides the whole bar.
    bar_->setVisible(!title.isEmpty());
}

QString VtScaffold::title() const { return title_->text(); }

// Read from the title text, not from visibility, so it holds before the scaffold is shown.
bool VtScaffold::hasTitleBar() const { return !title_->text().isEmpty(); }

bool VtScaffold::eventFilter(QObject* watched, QEvent* event)
{
    // The event is passed on either way; the filter only watches.
    if (watched == bar_ && (event->type() == QEvent::Resize || event->type() == QEvent::Show))
        placeTitle();
    return QWidget::eventFilter(watched, event);
}

void VtScaffold::placeTitle()
{
    const QMargins margins = barLayout_->contentsMargins();
    const int spacing = barLayout_->spacing();
    // Room on the left counts the back button only while it is shown.
    int left = margins.left() + (canGoBack_ ? back_->sizeHint().width() + spacing : 0);
    int right = margins.right();
    for (QWidget* action : actions_)
        right += action->sizeHint().width() + spacing;
    // The larger end decides both sides, which keeps the title centred on the bar. Example: with
    // 40 px wide buttons at both ends, left = 8 + 40 + 4 = 52, right = 8 + 40 + 4 = 52, so side =
    // 56.
    const int side = std::max(left, right) + 4;
    // On a very narrow bar the title's width stops at 0.
    title_->setGeometry(side, 0, std::max(0, bar_->width() - 2 * side), bar_->height());
}

void VtScaffold::addAction(QWidget* button)
{
    // Reparented into the bar and added after the stretch, so actions line up at the right in the
    // order added.
    button->setParent(bar_);
    barLayout_->addWidget(button);
    actions_.push_back(button);
    // A new action widens the right side, so the title is placed again.
    placeTitle();
}

void VtScaffold::setCanGoBack(bool canGoBack)
{
    canGoBack_ = canGoBack;
    back_->setVisible(canGoBack);
    placeTitle();
}

// The constructor calls it once; calling it again refreshes the back button's tooltip and
// accessible name from the translations then loaded.
void VtScaffold::retranslate()
{
    // The toolkit's own word for going back, in the language in force.
    back_->setToolTipText(QCoreApplication::translate("QFileDialog", "Back"));
}

void VtScaffold::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRectF r = rect();
    // The solid fill goes under the glow.
    painter.fillRect(r, QColor::fromRgba(color::background));
    // The glow is brightest above the middle and fades through the surface
    // colour to the background at the edges. The gradient's circle is centred
    // on the middle and passes through all four corners, so that each corner
    // is exactly the background at any size; the focal point above the middle
    // is where the glow starts.
    const QPointF middle = r.center();
    const QPointF focal(r.width() / 2, r.height() * 0.32);
    // Half the diagonal reaches the corners. Example: at 1280 by 720 the diagonal is about 1468.6,
    // so the radius is about 734.3.
    const double radius = std::hypot(r.width(), r.height()) / 2;
    QRadialGradient glow(middle, radius, focal);
    glow.setColorAt(0, QColor::fromRgba(color::glowBlue));
    // Three stops: glowBlue at the focal point, the surface colour at 45 %, the background at the
    // circle.
    glow.setColorAt(0.45, QColor::fromRgba(color::surface));
    glow.setColorAt(1, QColor::fromRgba(color::background));
    painter.fillRect(r, glow);
    // The bar is tinted over the glow, so it reads as a darker band.
    if (bar_->isVisible()) {
        const QRect bar = bar_->geometry();
        painter.fillRect(bar, withAlpha(color::background, 0.6));
        // QRect::bottom is the last row inside the bar, the row the 1 px bottom margin keeps free.
        painter.fillRect(QRectF(bar.left(), bar.bottom(), bar.width(), 1), withAlpha(color::cyan, 0.55));
    }
}

// --- ContentWidth ----------------------------------------------------------------

ContentWidth::ContentWidth(QWidget* child, int maxWidth, QWidget* parent) : QWidget(parent), child_(child)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(20, 0, 20, 0);
    row->setSpacing(0);
    // Stretch factors 1, 1000 and 1 give the child the extra width up to its cap, then split the
    // rest between the two stretches. Example: 1000 px wide with a 600 px cap leaves 960 inside
    // the margins, 600 for the child and 180 on each side.
    child->setMaximumWidth(maxWidth);
    row->addStretch(1);
    // AlignTop keeps the child at its own height at the top instead of stretching it down.
    row->addWidget(child, 1000, Qt::AlignTop);
    row->addStretch(1);
}

QWidget* scrollingColumn(QWidget* content, int maxWidth, QWidget* parent)
{
    auto* area = new QScrollArea(parent);
    area->setFrameShape(QFrame::NoFrame);
    // Never scrolls sideways: the holder is resized to the viewport's width.
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // With a resizable widget the holder follows the viewport's size, so ContentWidth can centre
    // the column.
    area->setWidgetResizable(true);
    // The scroll area itself is not in the tab chain; focus goes to the controls inside.
    area->setFocusPolicy(Qt::NoFocus);
    // The viewport does not fill its background, so the scaffold's glow shows through.
    area->viewport()->setAutoFillBackground(false);
    auto* holder = new ContentWidth(content, maxWidth);
    area->setWidget(holder);
    // setWidget turns filling on; the scaffold's glow must show through.
    holder->setAutoFillBackground(false);
    return area;
}

// --- GlassCard -------------------------------------------------------------------

GlassCard::GlassCard(QWidget* parent) : QWidget(parent)
{
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::PointingHandCursor);
    // Hover events make the widget repaint on entering and leaving, which the brighter border
    // needs.
    setAttribute(Qt::WA_Hover);
    longPress_ = new QTimer(this);
    longPress_->setSingleShot(true);
    longPress_->setInterval(kLongPressMs);
    connect(longPress_, &QTimer::timeout, this, [this] {
        // Guards a timeout that arrives after the press was already cancelled or released.
        if (!pressed_)
            return;
        pressed_ = false; // the release that follows is not a tap
        Q_EMIT longPressed();
    });
    ripple_ = new QVariantAnimation(this);
    ripple_->setStartValue(0.0);
    ripple_->setEndValue(1.0);
    // The ripple runs from 0 to 1 over 420 ms, easing out, and each step repaints.
    ripple_->setDuration(420);
    ripple_->setEasingCurve(QEasingCurve::OutCubic);
    connect(ripple_, &QVariantAnimation::valueChanged, this, [this] { update(); });
}

QVBoxLayout* GlassCard::contentLayout()
{
    // The layout is created on first use, so a card given no content has none; the stored padding
    // is applied then.
    if (!content_) {
        content_ = new QVBoxLayout(this);
        content_->setSpacing(8);
        setPadding(padding_);
    }
    return content_;
}

void GlassCard::setPadding(int padding)
{
    padding_ = padding;
    if (content_)
        content_->setContentsMargins(padding, padding + kOuterMargin, padding, padding + kOuterMargin);
    update();
}

void GlassCard::setInteractive(bool interactive)
{
    interactive_ = interactive;
    // A non-interactive card takes no focus and shows the arrow; the mouse and key handlers also
    // check interactive_.
    setFocusPolicy(interactive ? Qt::TabFocus : Qt::NoFocus);
    setCursor(interactive ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

// 1 px in from the sides and kOuterMargin in from top and bottom, leaving room for the shadow
// below.
QRectF GlassCard::cardRect() const { return QRectF(rect()).adjusted(1, kOuterMargin, -1, -kOuterMargin); }

void GlassCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF card = cardRect();
    constexpr double radius = 16;
    // A soft shadow: a few widening, fading outlines below the card.
    painter.setPen(Qt::NoPen);
    for (int i = 1; i <= 3; ++i) {
        // For i = 1, 2, 3 the alpha is 17, 12 and 7, each outline moved 1.5 i down and widened by
        // 0.5 i.
        painter.setBrush(QColor(0, 0, 0, 22 - 5 * i));
        painter.drawRoundedRect(card.translated(0, 1.5 * i).adjusted(-i * 0.5, 0, i * 0.5, i * 0.5), radius + i,
                                radius + i);
    }
    painter.setBrush(withAlpha(color::panel, 0.72));
    // Only an interactive card brightens its border under the mouse.
    painter.setPen(QPen(withAlpha(color::cyan, underMouse() && interactive_ ? 0.32 : 0.16), 1));
    painter.drawRoundedRect(card.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
    // While pressed the ripple keeps full strength and only grows; after release it fades as it
    // spreads. Once the animation ends without a press, nothing is drawn.
    if (ripple_->state() == QAbstractAnimation::Running || pressed_) {
        const double t = ripple_->currentValue().toDouble();
        QPainterPath clip;
        clip.addRoundedRect(card, radius, radius);
        painter.save();
        painter.setClipPath(clip);
        // The diagonal as radius lets the circle cover the card from any starting point by the
        // end.
        const double reach = std::hypot(card.width(), card.height());
        painter.setBrush(withAlpha(color::cyan, 0.16 * (pressed_ ? 1.0 : 1.0 - t)));
        painter.drawEllipse(rippleAt_, reach * t, reach * t);
        painter.restore();
    }
    if (hasFocus())
        paintFocusRing(painter, card.adjusted(-1, -1, 1, 1), radius + 1);
}

void GlassCard::startRipple(QPointF at)
{
    rippleAt_ = at;
    // stop before start restarts from 0 even while a ripple is still running.
    ripple_->stop();
    ripple_->start();
}

void GlassCard::mousePressEvent(QMouseEvent* event)
{
    // Non-interactive cards and buttons other than the left pass the press to QWidget.
    if (!interactive_ || event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    pressed_ = true;
    startRipple(event->position());
    // If the long-press timer fires before the release, it clears pressed_, so the release is not
    // a tap.
    longPress_->start();
    update();
}

void GlassCard::mouseMoveEvent(QMouseEvent* event)
{
    // Leaving the card while pressed cancels the press.
    if (pressed_ && !rect().contains(event->position().toPoint())) {
        // Without the press, the release that follows emits nothing.
        pressed_ = false;
        longPress_->stop();
        update();
    }
    QWidget::mouseMoveEvent(event);
}

void GlassCard::mouseReleaseEvent(QMouseEvent* event)
{
    // A release after a press that was cancelled or became a long press goes to QWidget without a
    // tap.
    if (event->button() != Qt::LeftButton || !pressed_) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    pressed_ = false;
    longPress_->stop();
    update();
    // A tap needs the release inside the card.
    if (rect().contains(event->position().toPoint()))
        Q_EMIT tapped();
}

void GlassCard::keyPressEvent(QKeyEvent* event)
{
    // Auto-repeat is ignored, so holding a key down taps once.
    if (interactive_ && isActivationKey(event) && !event->isAutoRepeat()) {
        // A key press has no point, so the ripple starts at the centre.
        startRipple(QPointF(width() / 2.0, height() / 2.0));
        Q_EMIT tapped();
        return;
    }
    if (interactive_ && (event->key() == Qt::Key_Menu || (event->key() == Qt::Key_F10 &&
                                                          event->modifiers() & Qt::ShiftModifier))) {
        // The Menu key or Shift+F10 does what a long press does.
        Q_EMIT longPressed();
        return;
    }
    QWidget::keyPressEvent(event);
}

void GlassCard::contextMenuEvent(QContextMenuEvent* event)
{
    // The mouse's right button does what a long press does.
    if (interactive_)
        Q_EMIT longPressed();
    // Accepted even on non-interactive cards, so the request does not go on to the parent.
    event->accept();
}

// --- Buttons -----------------------------------------------------------------------

VtButton::VtButton(Kind kind, const QString& label, char16_t icon, std::function<void()> action, bool stretch,
                   QWidget* parent)
    : QAbstractButton(parent), kind_(kind), icon_(icon)
{
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::PointingHandCursor);
    setText(label);
    setSizePolicy(stretch ? QSizePolicy::Expanding : QSizePolicy::Fixed, QSizePolicy::Fixed);
    // The lambda reads action_ at click time, so setAction can change what a click does without
    // connecting again.
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (action_)
            action_();
    });
    // setAction also sets the enabled state, so a button built with an empty function starts
    // disabled.
    setAction(std::move(action));
}

void VtButton::setAction(std::function<void()> action)
{
    action_ = std::move(action);
    // Enabled exactly while an action is set; an empty function disables the button.
    setEnabled(bool(action_));
    update();
}

void VtButton::setLabel(const QString& label)
{
    setText(label);
    updateGeometry();
    update();
}

QSize VtButton::sizeHint() const
{
    const QFontMetrics metrics(VtTheme::font(TextStyle::buttonLabel));
    const int iconWidth = icon_ ? 20 + 8 : 0;
    // Label width plus 28 px for an icon and 20 px of padding on each side, 46 px tall.
    return {metrics.horizontalAdvance(text()) + iconWidth + 2 * 20, 46};
}

QSize VtButton::minimumSizeHint() const { return sizeHint(); }

void VtButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5);
    constexpr double radius = 12;
    QColor content;
    if (kind_ == Kind::primary) {
        QColor fill = QColor::fromRgba(color::orange);
        // The disabled state is checked first, then pressed, then hover.
        if (!isEnabled())
            fill.setAlphaF(0.3f);
        else if (isDown())
            fill = fill.darker(112);
        else if (underMouse())
            fill = fill.lighter(108);
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        painter.drawRoundedRect(box, radius, radius);
        content = QColor::fromRgba(color::background);
        if (!isEnabled())
            content.setAlphaF(0.6f);
    } else {
        content = isEnabled() ? QColor::fromRgba(color::cyan) : withAlpha(color::cyan, 0.38);
        // A secondary button is tinted 0.18 while pressed, 0.08 under the mouse, and transparent
        // otherwise.
        painter.setBrush(isDown() ? withAlpha(color::cyan, 0.18) : underMouse() ? withAlpha(color::cyan, 0.08)
                                                                                 : QColor(Qt::transparent));
        painter.setPen(QPen(isEnabled() ? withAlpha(color::cyan, 0.85) : withAlpha(color::cyan, 0.3), 1.2));
        painter.drawRoundedRect(box, radius, radius);
    }
    const QFont font = VtTheme::font(TextStyle::buttonLabel);
    const QFontMetrics metrics(font);
    const int iconWidth = icon_ ? 20 + 8 : 0;
    const int natural = metrics.horizontalAdvance(text());
    // Whatever the label is wider than the button minus 24 px and the icon is cut off by elision
    // below.
    const int textWidth = std::min(natural, width() - 24 - iconWidth);
    int x = (width() - textWidth - iconWidth) / 2;
    painter.setPen(content);
    if (icon_) {
        painter.setFont(VtTheme::iconFont(20));
        painter.drawText(QRect(x, 0, 20, height()), Qt::AlignCenter, VtTheme::iconText(icon_));
        x += iconWidth;
    }
    painter.setFont(font);
    // Elided only when the button really is too narrow for its label.
    painter.drawText(QRect(x, 0, textWidth + 2, height()), Qt::AlignVCenter | Qt::AlignLeft,
                     textWidth < natural ? metrics.elidedText(text(), Qt::ElideRight, textWidth) : text());
    if (hasFocus())
        paintFocusRing(painter, box.adjusted(-1, -1, 1, 1), radius + 1);
}

void VtButton::keyPressEvent(QKeyEvent* event)
{
    // Space is left to QAbstractButton.
    if (!clickOnEnter(this, event))
        QAbstractButton::keyPressEvent(event);
}

// --- SectionTitle ----------------------------------------------------------------------

SectionTitle::SectionTitle(const QString& text, int spaceAbove, QWidget* parent)
    : QWidget(parent), text_(text), spaceAbove_(spaceAbove)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // The accessible name follows the text so screen readers get the whole title.
    setAccessibleName(text);
}

void SectionTitle::setText(const QString& text)
{
    // The same text returns early, with no relayout or repaint.
    if (text == text_)
        return;
    text_ = text;
    setAccessibleName(text);
    updateGeometry();
    update();
}

int SectionTitle::heightForWidth(int width) const
{
    // The text starts 14 px in, past the 4 px bar. Example: 16 px above and one 20 px line give 16
    // + max(22, 20) + 8 = 46.
    return spaceAbove_ + std::max(22, wrappedHeight(text_, VtTheme::font(TextStyle::sectionTitle), width - 14)) + 8;
}

// The hint assumes 400 px of width; heightForWidth gives the height at the real width.
QSize SectionTitle::sizeHint() const { return {200, heightForWidth(400)}; }

void SectionTitle::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const int top = spaceAbove_;
    // The gradient spans the bar's 20 px from the top of the title area.
    QLinearGradient bar(0, top, 0, top + 20);
    bar.setColorAt(0, QColor::fromRgba(color::lightCyan));
    bar.setColorAt(1, QColor(0x2F, 0x7F, 0xC8));
    painter.setPen(Qt::NoPen);
    painter.setBrush(bar);
    // A 4 px wide bar, 1 px below the space above, with 2 px rounded corners.
    painter.drawRoundedRect(QRectF(0, top + 1, 4, 20), 2, 2);
    painter.setFont(VtTheme::font(TextStyle::sectionTitle));
    painter.setPen(VtTheme::textColor(TextStyle::sectionTitle));
    painter.drawText(QRect(14, top, width() - 14, height() - top), Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop,
                     text_);
}

// --- FlowLayout ----------------------------------------------------------------------

FlowLayout::FlowLayout(QWidget* parent, int spacing) : QLayout(parent)
{
    // No margins; the given spacing separates the items on a line.
    setContentsMargins(0, 0, 0, 0);
    setSpacing(spacing);
}

FlowLayout::~FlowLayout()
{
    // The layout owns its items and deletes them with itself.
    for (QLayoutItem* item : items_)
        delete item;
}

// Items are placed in the order they were added.
void FlowLayout::addItem(QLayoutItem* item) { items_.push_back(item); }

QLayoutItem* FlowLayout::itemAt(int index) const
{
    // Out-of-range indexes return null, as QLayout expects when it iterates items.
    return index >= 0 && index < count() ? items_[std::size_t(index)] : nullptr;
}

QLayoutItem* FlowLayout::takeAt(int index)
{
    if (index < 0 || index >= count())
        return nullptr;
    QLayoutItem* item = items_[std::size_t(index)];
    // The taken item is handed back to the caller, who now owns it.
    items_.erase(items_.begin() + index);
    return item;
}

int FlowLayout::heightForWidth(int width) const
{
    const QMargins m = contentsMargins();
    // The height comes from a dry run of arrange that sets no geometry.
    return arrange(QRect(0, 0, width - m.left() - m.right(), 0), false) + m.top() + m.bottom();
}

QSize FlowLayout::minimumSize() const
{
    QSize size;
    // Items can wrap one per line, so the minimum is the largest single item, not their sum.
    for (const QLayoutItem* item : items_)
        size = size.expandedTo(item->minimumSize());
    const QMargins m = contentsMargins();
    return size.grownBy(m);
}

QSize FlowLayout::sizeHint() const
{
    int width = 0;
    int height = 0;
    for (const QLayoutItem* item : items_) {
        // The size hint lays every item out on one line.
        width += item->sizeHint().width() + spacing();
        height = std::max(height, item->sizeHint().height());
    }
    // The last item adds no trailing gap; with no items the width is 0.
    return QSize(std::max(0, width - spacing()), height).grownBy(contentsMargins());
}

void FlowLayout::setGeometry(const QRect& rect)
{
    QLayout::setGeometry(rect);
    // The same pass as heightForWidth, this time setting each item's geometry.
    arrange(rect.marginsRemoved(contentsMargins()), true);
}

namespace {

// Widens items of a line to share `room` as equally as their own widths allow:
// an item wider than the equal share keeps its width, the others get the rest
// in equal parts.
template <typename Placed>
void fill(std::vector<Placed>& line, int room)
{
    std::vector<int> widths;
    // Only the widths are sorted; the line's items keep their order.
    for (const Placed& placed : line)
        widths.push_back(placed.size.width());
    // Widest first, so the items too wide for an equal share leave the sharing first.
    std::sort(widths.begin(), widths.end(), std::greater<>());
    int rest = room;
    int sharing = int(widths.size());
    for (const int w : widths) {
        // Example: room 300 and widths 200, 40, 30: 200 times 3 exceeds 300, so rest becomes 100
        // with 2 sharing; 40 times 2 fits, so the share is 50. The narrow items widen to 50, the
        // wide one keeps 200, totalling 300.
        if (w * sharing <= rest)
            break;
        rest -= w;
        --sharing;
    }
    // Keeps from dividing by zero when no item is left to share.
    const int share = sharing > 0 ? rest / sharing : 0;
    // Items are only ever widened, never narrowed.
    for (Placed& placed : line)
        placed.size.setWidth(std::max(placed.size.width(), share));
}

} // namespace

int FlowLayout::arrange(const QRect& rect, bool apply) const
{
    // Lines are gathered first so that a centred line knows its width.
    struct Placed {
        QLayoutItem* item;
        QSize size;
    };
    std::vector<Placed> line;
    int y = rect.y();
    int lineWidth = 0;
    int lineHeight = 0;
    const auto finishLine = [&] {
        // A filled line shares the width left after the gaps between its items.
        if (filled_ && !line.empty())
            fill(line, rect.width() - spacing() * int(line.size() - 1));
        // A centred line that is not filled is shifted by half its slack, and never to the left of
        // the rect.
        int x = rect.x() + (centred_ && !filled_ ? std::max(0, (rect.width() - lineWidth) / 2) : 0);
        for (const Placed& placed : line) {
            // With apply false the pass only measures.
            if (apply)
                placed.item->setGeometry(QRect(QPoint(x, y), placed.size));
            x += placed.size.width() + spacing();
        }
        line.clear();
    };
    for (QLayoutItem* item : items_) {
        // Hidden items take no place and no spacing.
        if (item->isEmpty())
            continue;
        const QSize hint = item->sizeHint();
        // An item wider than the whole rect is cut to its width; the wrapping test below still
        // uses the full hint.
        const QSize size(std::min(hint.width(), rect.width()), hint.height());
        // Wraps when the next item would overflow, but never in front of a line's first item, so
        // an oversized item gets a line to itself.
        if (!line.empty() && lineWidth + spacing() + hint.width() > rect.width()) {
            finishLine();
            y += lineHeight + lineSpacing();
            lineWidth = 0;
            lineHeight = 0;
        }
        // The gap is counted only between items, never before the first.
        lineWidth += (line.empty() ? 0 : spacing()) + size.width();
        lineHeight = std::max(lineHeight, hint.height());
        line.push_back({item, size});
    }
    // The last line is placed after the loop.
    finishLine();
    // The height is the top of the last line plus its height; with no visible items it is 0.
    return y + lineHeight - rect.y();
}

// --- Chips ------------------------------------------------------------------------------

Chip::Chip(const QString& value, const QString& label, QWidget* parent) : QAbstractButton(parent), value_(value)
{
    setCheckable(true);
    setText(label);
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::PointingHandCursor);
}

QSize Chip::sizeHint() const
{
    const QFontMetrics metrics(VtTheme::font(TextStyle::chipLabel));
    // 14 px padding either side of the label, 34 px tall.
    return {metrics.horizontalAdvance(text()) + 2 * 14, 34};
}

void Chip::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF pill = QRectF(rect()).adjusted(1, 1, -1, -1);
    const double radius = pill.height() / 2;
    const bool selected = isChecked();
    // An unselected chip lightens by 125 % on hover or press.
    QColor fill = selected ? QColor::fromRgba(color::cyan) : withAlpha(color::panel, 0.8);
    if (!selected && (underMouse() || isDown()))
        fill = fill.lighter(125);
    painter.setBrush(fill);
    painter.setPen(QPen(selected ? QColor::fromRgba(color::lightCyan) : withAlpha(color::cyan, 0.35), 1.2));
    painter.drawRoundedRect(pill, radius, radius);
    painter.setFont(VtTheme::font(TextStyle::chipLabel));
    painter.setPen(selected ? QColor::fromRgba(color::background) : QColor::fromRgba(color::text));
    painter.drawText(rect(), Qt::AlignCenter, text());
    if (hasFocus()) {
        if (selected) {
            // The selected chip's border is already light cyan: its ring is
            // drawn inside, in the background colour, to stay visible.
            painter.setBrush(Qt::NoBrush);
            painter.setPen(QPen(QColor::fromRgba(color::background), 2));
            painter.drawRoundedRect(pill.adjusted(3, 3, -3, -3), radius - 3, radius - 3);
        } else {
            paintFocusRing(painter, pill.adjusted(-1, -1, 1, 1), radius + 1);
        }
    }
}

void Chip::keyPressEvent(QKeyEvent* event)
{
    // Space is left to QAbstractButton.
    if (!clickOnEnter(this, event))
        QAbstractButton::keyPressEvent(event);
}

ChipSelector::ChipSelector(QWidget* parent) : QWidget(parent)
{
    flow_ = new FlowLayout(this, 8);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

ChipSelector::ChipSelector(Options options, const QString& current, std::function<void(const QString&)> onChange,
                           QWidget* parent)
    : ChipSelector(parent)
{
    // The lambdas read onChange_ at click time, so it only has to be set before the first click.
    onChange_ = std::move(onChange);
    current_ = current;
    setOptions(options);
}

void ChipSelector::setOptions(const Options& options)
{
    bool sameValues = options.size() == chips_.size();
    for (std::size_t i = 0; sameValues && i < options.size(); ++i)
        sameValues = chips_[i]->value() == options[i].first;
    if (sameValues) {
        for (std::size_t i = 0; i < options.size(); ++i) {
            if (chips_[i]->text() != options[i].second) {
                chips_[i]->setText(options[i].second);
                chips_[i]->updateGeometry();
            }
        }
        flow_->invalidate();
        refreshChecked();
        return;
    }
    for (Chip* chip : chips_)
        delete chip;
    chips_.clear();
    for (const auto& [value, label] : options) {
        auto* chip = new Chip(value, label, this);
        chip->installEventFilter(this);
        // A click reports the chip's value through the callback; the selector's current value
        // changes only through setCurrent.
        connect(chip, &QAbstractButton::clicked, this, [this, value] {
            if (onChange_)
                onChange_(value);
        });
        flow_->addWidget(chip);
        chips_.push_back(chip);
    }
    refreshChecked();
    updateGeometry();
}

void ChipSelector::setCurrent(const QString& value)
{
    current_ = value;
    refreshChecked();
}

void ChipSelector::refreshChecked()
{
    bool found = false;
    for (Chip* chip : chips_) {
        // Only the first chip carrying the current value is marked.
        const bool selected = !found && chip->value() == current_;
        found = found || selected;
        chip->setChecked(selected);
    }
}

Chip* ChipSelector::selectedChip() const
{
    for (Chip* chip : chips_)
        if (chip->isChecked())
            return chip;
    return nullptr;
}

int ChipSelector::heightForWidth(int width) const { return flow_->heightForWidth(width); }

bool ChipSelector::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const int step = key->key() == Qt::Key_Right ? 1 : key->key() == Qt::Key_Left ? -1 : 0;
        const auto at = std::find(chips_.begin(), chips_.end(), watched);
        if (step != 0 && at != chips_.end()) {
            const auto index = (at - chips_.begin()) + step;
            // At the ends the focus stays where it is, but the key is still consumed.
            if (index >= 0 && index < std::ssize(chips_))
                chips_[std::size_t(index)]->setFocus(Qt::TabFocusReason);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// --- ParamSlider ----------------------------------------------------------------------------

namespace {
constexpr int kSliderArea = 36;  // height of the slider band under the texts
// The thumb's radius; the hover halo adds 9 px to it, the focus ring 5 px.
constexpr int kThumbRadius = 9;
constexpr int kTrackInset = 12;  // the track's ends keep clear of the thumb
} // namespace

ParamSlider::ParamSlider(QWidget* parent) : QWidget(parent)
{
    // Strong focus lets a click as well as Tab focus the slider, and the wheel only acts while it
    // has the focus.
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // Hover events repaint the slider so the halo follows the mouse.
    setAttribute(Qt::WA_Hover);
    // Gives the widget an accessible name and description even before a spec is set.
    updateAccessibleTexts();
}

ParamSlider::ParamSlider(Spec spec, std::function<void(double)> onChange, QWidget* parent) : ParamSlider(parent)
{
    onChange_ = std::move(onChange);
    setSpec(spec);
}

void ParamSlider::setSpec(const Spec& spec)
{
    // A panel hands every slider its description again on each change: one
    // that stays is neither laid out nor painted again.
    if (spec == spec_)
        return;
    // Only a new label triggers updateGeometry; any other change just repaints.
    const bool relayout = spec.label != spec_.label;
    spec_ = spec;
    updateAccessibleTexts();
    if (relayout)
        updateGeometry();
    update();
}

void ParamSlider::setLanguage(const std::string& language)
{
    // The language only changes how the value is written out, so a repaint is enough.
    spec_.language = language;
    updateAccessibleTexts();
    update();
}

double ParamSlider::shownValue() const
{
    // Ordering the bounds lets reversed limits still clamp; a non-finite value shows as the lower
    // bound.
    const double lo = std::min(spec_.minimum, spec_.maximum);
    const double hi = std::max(spec_.minimum, spec_.maximum);
    if (!std::isfinite(spec_.value))
        return lo;
    return std::clamp(spec_.value, lo, hi);
}

QString ParamSlider::valueText() const
{
    return qs(formatNumber(shownValue(), spec_.decimals, spec_.language, spec_.unit));
}

double ParamSlider::step() const
{
    // Example: from 0 to 1 with 4 divisions the step is 0.25; with no divisions it is 0.01.
    const double range = spec_.maximum - spec_.minimum;
    return spec_.divisions > 0 ? range / spec_.divisions : range / 100;
}

void ParamSlider::moveTo(double raw)
{
    const double lo = spec_.minimum;
    const double hi = spec_.maximum;
    // Non-finite input and an empty or reversed range are ignored.
    if (!std::isfinite(raw) || hi <= lo)
        return;
    double v = std::clamp(raw, lo, hi);
    if (spec_.divisions > 0) {
        // Snaps to the nearest stop. Example: 0 to 1 with 4 divisions, raw 0.6 gives round(2.4) =
        // 2 stops, so 0.5.
        const double steps = std::round((v - lo) / (hi - lo) * spec_.divisions);
        v = lo + steps * (hi - lo) / spec_.divisions;
        // Clamped again in case rounding lands just outside the range.
        v = std::clamp(v, lo, hi);
    }
    // An unchanged value costs nothing: no repaint, no notification and no callback, so a drag
    // within one stop calls back once.
    if (v == spec_.value)
        return;
    spec_.value = v;
    updateAccessibleTexts();
    update();
    // The bus hears of the new value before the callback runs.
    notifyAccessibleValue(this);
    if (onChange_)
        onChange_(v);
}

int ParamSlider::labelHeight(int width) const
{
    const QFontMetrics valueMetrics(VtTheme::font(TextStyle::body));
    QFont valueFont = VtTheme::font(TextStyle::body);
    valueFont.setBold(true);
    const int valueWidth = QFontMetrics(valueFont).horizontalAdvance(valueText());
    // The label gets the row's width minus the bold value text and a 16 px gap, never less than
    // 40.
    const int labelWidth = std::max(40, width - valueWidth - 16);
    // At least one line of height, even for an empty label.
    return std::max(valueMetrics.height(), wrappedHeight(spec_.label, VtTheme::font(TextStyle::body), labelWidth));
}

// 6 px above the label, the label's height, then the 36 px slider band.
int ParamSlider::heightForWidth(int width) const { return 6 + labelHeight(width) + kSliderArea; }

// The hint assumes 320 px of width; heightForWidth gives the real height.
QSize ParamSlider::sizeHint() const { return {320, heightForWidth(320)}; }

QSize ParamSlider::minimumSizeHint() const { return {160, heightForWidth(160)}; }

QRectF ParamSlider::trackRect() const
{
    // The track is centred in the band below the label, 3 px high.
    const double y = 6 + labelHeight(width()) + kSliderArea / 2.0;
    return QRectF(kTrackInset, y - 1.5, width() - 2 * kTrackInset, 3);
}

double ParamSlider::valueAt(double x) const
{
    const QRectF track = trackRect();
    // The position is clamped to the track; a zero-width track gives the minimum. Example: at 320
    // px the track runs from 12 over 296 px, so x = 160 gives t = 0.5.
    const double t = track.width() > 0 ? std::clamp((x - track.left()) / track.width(), 0.0, 1.0) : 0.0;
    return spec_.minimum + t * (spec_.maximum - spec_.minimum);
}

void ParamSlider::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QFont valueFont = VtTheme::font(TextStyle::body);
    valueFont.setBold(true);
    const QString shown = valueText();
    const int valueWidth = QFontMetrics(valueFont).horizontalAdvance(shown);
    const int labelTop = 6;
    const int labelH = labelHeight(width());
    painter.setFont(VtTheme::font(TextStyle::body));
    painter.setPen(QColor::fromRgba(color::text));
    painter.drawText(QRect(0, labelTop, std::max(40, width() - valueWidth - 16), labelH),
                     Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, spec_.label);
    painter.setFont(valueFont);
    painter.setPen(QColor::fromRgba(color::lightCyan));
    // The value text is right-aligned on the same line as the label's top.
    painter.drawText(QRect(width() - valueWidth - 2, labelTop, valueWidth + 2, labelH),
                     Qt::AlignRight | Qt::AlignTop, shown);

    const QRectF track = trackRect();
    const double range = spec_.maximum - spec_.minimum;
    // An empty or reversed range puts the thumb at the left end.
    const double t = range > 0 ? (shownValue() - spec_.minimum) / range : 0.0;
    const double thumbX = track.left() + t * track.width();
    painter.setPen(Qt::NoPen);
    painter.setBrush(withAlpha(color::cyan, 0.18));
    painter.drawRoundedRect(track, 1.5, 1.5);
    painter.setBrush(QColor::fromRgba(color::cyan));
    painter.drawRoundedRect(QRectF(track.left(), track.top(), thumbX - track.left(), track.height()), 1.5, 1.5);
    // Ticks are drawn only for 40 divisions or fewer.
    if (spec_.divisions > 0 && spec_.divisions <= 40) {
        // Tick marks show where the thumb can stop.
        for (int i = 0; i <= spec_.divisions; ++i) {
            const double x = track.left() + track.width() * i / spec_.divisions;
            // Ticks on the filled part are drawn in the background tint so they show against the
            // cyan.
            painter.setBrush(x <= thumbX ? withAlpha(color::background, 0.5) : withAlpha(color::cyan, 0.5));
            painter.drawEllipse(QPointF(x, track.center().y()), 1.2, 1.2);
        }
    }
    const QPointF thumb(thumbX, track.center().y());
    // The halo shows while dragging, hovered or focused.
    if (dragging_ || underMouse() || hasFocus()) {
        painter.setBrush(withAlpha(color::cyan, 0.15));
        painter.drawEllipse(thumb, kThumbRadius + 9.0, kThumbRadius + 9.0);
    }
    painter.setBrush(QColor::fromRgba(color::lightCyan));
    painter.drawEllipse(thumb, double(kThumbRadius), double(kThumbRadius));
    if (hasFocus()) {
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(QColor::fromRgba(color::lightCyan), 2));
        painter.drawEllipse(thumb, kThumbRadius + 5.0, kThumbRadius + 5.0);
    }
}

void ParamSlider::mousePressEvent(QMouseEvent* event)
{
    // Presses above the band, on the label, go to QWidget and start no drag.
    if (event->button() != Qt::LeftButton || event->position().y() < trackRect().center().y() - kSliderArea / 2.0) {
        QWidget::mousePressEvent(event);
        return;
    }
    dragging_ = true;
    // The value jumps to the pressed point at once.
    moveTo(valueAt(event->position().x()));
    update();
}

void ParamSlider::mouseMoveEvent(QMouseEvent* event)
{
    // valueAt clamps, so dragging past either end holds the value at that end.
    if (dragging_)
        moveTo(valueAt(event->position().x()));
}

void ParamSlider::mouseReleaseEvent(QMouseEvent* event)
{
    if (dragging_ && event->button() == Qt::LeftButton) {
        // Only the left button's release ends the drag.
        dragging_ = false;
        update();
    }
}

void ParamSlider::keyPressEvent(QKeyEvent* event)
{
    const double s = step();
    // Steps start from the shown value, so an out-of-range stored value moves from its clamped
    // position.
    const double from = shownValue();
    switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Down: moveTo(from - s); break;
    case Qt::Key_Right:
    case Qt::Key_Up: moveTo(from + s); break;
    // Page keys move ten steps at a time.
    case Qt::Key_PageDown: moveTo(from - 10 * s); break;
    case Qt::Key_PageUp: moveTo(from + 10 * s); break;
    case Qt::Key_Home: moveTo(spec_.minimum); break;
    case Qt::Key_End: moveTo(spec_.maximum); break;
    // Other keys go to QWidget and are not accepted here, so they can travel on.
    default: QWidget::keyPressEvent(event); return;
    }
    event->accept();
}

void ParamSlider::wheelEvent(QWheelEvent* event)
{
    // The wheel scrolls the page unless the slider has the focus.
    if (!hasFocus()) {
        // The ignored event goes to the parent, which is what lets the page scroll.
        event->ignore();
        return;
    }
    // 120 units per notch; a smaller partial delta, as touchpads send, gives 0 and moves nothing.
    const int notches = event->angleDelta().y() / 120;
    if (notches != 0)
        moveTo(shownValue() + notches * step());
    event->accept();
}

void ParamSlider::focusInEvent(QFocusEvent* event)
{
    // Repaints so the halo and focus ring appear or disappear.
    update();
    QWidget::focusInEvent(event);
}

void ParamSlider::focusOutEvent(QFocusEvent* event)
{
    update();
    QWidget::focusOutEvent(event);
}

void ParamSlider::updateAccessibleTexts()
{
    // The name is the label and the description the shown value text, as the accessibility header
    // lays out.
    setAccessibleName(spec_.label);
    setAccessibleDescription(valueText());
}

// --- ToggleRow ----------------------------------------------------------------------------------

namespace {
constexpr int kSwitchWidth = 46;
constexpr int kSwitchHeight = 26;
} // namespace

ToggleRow::ToggleRow(const QString& title, const QString& subtitle, bool value, std::function<void(bool)> onChange,
                     QWidget* parent)
    : QAbstractButton(parent), subtitle_(subtitle), onChange_(std::move(onChange))
{
    // Checkable, so QAbstractButton flips the checked state on each click before clicked is
    // emitted.
    setCheckable(true);
    setChecked(value);
    setText(title);
    // The subtitle is the accessible description, refreshed by setSubtitle.
    setAccessibleDescription(subtitle);
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // clicked carries the checked state after the flip, which the callback receives.
    connect(this, &QAbstractButton::clicked, this, [this](bool checked) {
        if (onChange_)
            onChange_(checked);
    });
}

void ToggleRow::setTitle(const QString& title)
{
    setText(title);
    updateGeometry();
    update();
}

void ToggleRow::setSubtitle(const QString& subtitle)
{
    subtitle_ = subtitle;
    setAccessibleDescription(subtitle);
    updateGeometry();
    update();
}

int ToggleRow::heightForWidth(int width) const
{
    // The text column leaves room for the switch and 24 px of gaps, never less than 40 px.
    const int textWidth = std::max(40, width - kSwitchWidth - 24);
    const int h = wrappedHeight(text(), VtTheme::font(TextStyle::body), textWidth) +
                  (subtitle_.isEmpty() ? 0 : 2 + wrappedHeight(subtitle_, VtTheme::font(TextStyle::subtitle), textWidth));
    // At least the switch's height, plus 8 px above and below.
    return std::max(kSwitchHeight, h) + 16;
}

QSize ToggleRow::sizeHint() const { return {320, heightForWidth(320)}; }

void ToggleRow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A faint tint on hover, a stronger one while pressed.
    if (underMouse() || isDown()) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(withAlpha(color::cyan, isDown() ? 0.10 : 0.05));
        painter.drawRoundedRect(QRectF(rect()).adjusted(0, 1, 0, -1), 10, 10);
    }
    const int textWidth = std::max(40, width() - kSwitchWidth - 24);
    const QFont titleFont = VtTheme::font(TextStyle::body);
    const int titleH = wrappedHeight(text(), titleFont, textWidth);
    painter.setFont(titleFont);
    painter.setPen(QColor::fromRgba(color::text));
    // The title starts at 6 by 8, the same top padding heightForWidth counts.
    painter.drawText(QRect(6, 8, textWidth, titleH), Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, text());
    if (!subtitle_.isEmpty()) {
        painter.setFont(VtTheme::font(TextStyle::subtitle));
        painter.setPen(VtTheme::textColor(TextStyle::subtitle));
        painter.drawText(QRect(6, 8 + titleH + 2, textWidth, height()), Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop,
                         subtitle_);
    }
    // The switch sits 6 px from the right edge, centred vertically.
    const QRectF track(width() - kSwitchWidth - 6, (height() - kSwitchHeight) / 2.0, kSwitchWidth, kSwitchHeight);
    const bool on = isChecked();
    painter.setPen(on ? Qt::NoPen : QPen(withAlpha(color::cyan, 0.45), 1.2));
    painter.setBrush(on ? QColor::fromRgba(color::cyan) : QColor::fromRgba(color::panel));
    painter.drawRoundedRect(track, kSwitchHeight / 2.0, kSwitchHeight / 2.0);
    // When on, the knob grows from 7 to 10 px and moves to the right end.
    const double knob = on ? 10.0 : 7.0;
    const QPointF centre(on ? track.right() - kSwitchHeight / 2.0 : track.left() + kSwitchHeight / 2.0,
                         track.center().y());
    painter.setPen(Qt::NoPen);
    painter.setBrush(on ? QColor::fromRgba(color::background) : withAlpha(color::cyan, 0.7));
    painter.drawEllipse(centre, knob, knob);
    if (hasFocus())
        paintFocusRing(painter, QRectF(rect()).adjusted(0, 0, 0, 0), 10);
}

void ToggleRow::keyPressEvent(QKeyEvent* event)
{
    // Space is left to QAbstractButton, which toggles on release.
    if (!clickOnEnter(this, event))
        QAbstractButton::keyPressEvent(event);
}

} // namespace vt
