/*
 * Builds the home screen from three widgets and the screen itself. The banner paints its picture
 * cut to cover the box, with faded edges, and caches the result per pixel size. The kind cards
 * start new designs, and each design card shows a saved design's thumbnail or kind icon with a
 * delete button. HomeScreen stacks all of them in a scrolling column; rebuild reapplies the
 * translated texts and state, and syncDesigns brings the design cards in line with the library by
 * id. Opening the editor or the settings happens only while this screen is on top of the
 * navigator.
 */
#include "ui/screens/home_screen.h"

#include <QDragEnterEvent>
#include <QDropEvent>

#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QVBoxLayout>

#include <map>

#include "app/files.h"
#include "core/design_photos.h"
#include "l10n/shown_name.h"
#include "ui/app_scope.h"
#include "ui/screens/editor/editor_screen.h"
#include "ui/screens/settings_screen.h"
#include "ui/screens/splash_screen.h"
#include "ui/thumbnails.h"
#include "ui/shell/dialogs.h"
#include "ui/widgets/text_label.h"
#include "ui/shell/scaffold.h"
#include "ui/widgets/content_width.h"

namespace vt {
namespace {

// Serves both as the width in the size hints and as the widest the scrolling column may grow.
constexpr int kHomeWidth = 900;

// Uses the same "kind_" key that rebuild uses for the kind cards' titles.
QString kindName(const Tr& tr, DesignKind kind) { return qs(tr(std::string("kind_") + std::string(designKindName(kind)))); }

} // namespace

char16_t kindIcon(DesignKind kind)
{
    // litho and figure fall through to the return after the switch, which also catches any value
    // outside the enum.
    switch (kind) {
    case DesignKind::lamp: return icon::lightbulb;
    case DesignKind::fixture: return icon::connector;
    case DesignKind::monument: return icon::classicalBuilding;
    case DesignKind::litho:
    case DesignKind::figure: break;
    }
    return icon::image;
}

char16_t kindCardIcon(DesignKind kind)
{
    return kind == DesignKind::figure ? icon::standingPerson : kindIcon(kind);
}

// --- Banner ------------------------------------------------------------------------------

Banner::Banner(QWidget* parent) : QWidget(parent)
{
    // When the picture cannot be loaded, paintEvent draws nothing and leaves the box empty.
    picture_ = assetPicture(QStringLiteral("assets/images/vitrelle_banner.jpg"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    settings_ = new IconButton(icon::settings, this);
    settings_->setObjectName(QStringLiteral("settingsButton"));
    settings_->setOnPicture(true);
}

// The height follows the picture's aspect, rounded to whole pixels; with an aspect of 3, a width
// of 900 gives 300.
int Banner::heightForWidth(int width) const { return int(std::lround(width / kAspect)); }

QSize Banner::sizeHint() const { return {kHomeWidth, heightForWidth(kHomeWidth)}; }

void Banner::resizeEvent(QResizeEvent*)
{
    // Keeps the settings button 10 px in from the top-right corner at every width.
    settings_->move(width() - settings_->width() - 10, 10);
    // Clearing the cache makes the next paintEvent build the faded frame again at the new size.
    faded_ = QPixmap();
}

void Banner::paintEvent(QPaintEvent*)
{
    if (picture_.isNull())
        return;
    QPainter painter(this);
    // The density of what is painted on (a 2x grab as well as the screen).
    const qreal dpr = painter.device()->devicePixelRatioF();
    // The cache is sized in device pixels; 900x300 at a ratio of 2 needs 1800x600.
    const QSize pixels = (QSizeF(size()) * dpr).toSize();
    // Comparing pixel sizes also catches a change of ratio alone, as when a 2x grab follows a 1x
    // screen.
    if (faded_.isNull() || faded_.size() != pixels) {
        // Covering: the picture fills the box, cut evenly where the aspects differ.
        QImage frame(pixels, QImage::Format_ARGB32_Premultiplied);
        frame.fill(Qt::transparent);
        {
            QPainter p(&frame);
            p.setRenderHint(QPainter::SmoothPixmapTransform);
            // For example, a 1000x500 picture in 1800x600 scales by the larger factor, 1.8, to
            // 1800x900. The target then starts at y = -150, so 150 px are cut at the top and at
            // the bottom.
            const QSizeF cover = QSizeF(picture_.size()).scaled(QSizeF(pixels), Qt::KeepAspectRatioByExpanding);
            const QRectF target((pixels.width() - cover.width()) / 2, (pixels.height() - cover.height()) / 2,
                                cover.width(), cover.height());
            p.drawPixmap(target, picture_, QRectF(picture_.rect()));
            // Fading to transparent over the lowest 18 %.
            QLinearGradient fade(0, pixels.height() * (1 - kFade), 0, pixels.height());
            fade.setColorAt(0, Qt::black);
            fade.setColorAt(1, Qt::transparent);
            // DestinationIn multiplies what is already drawn by the source's alpha: black keeps
            // the picture and transparent erases it. The mode stays set for the side fades below.
            p.setCompositionMode(QPainter::CompositionMode_DestinationIn);
            // The extra pixel makes sure the last row is covered despite rounding.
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
        // With the ratio set, drawing at 0,0 fills the widget's logical size and not its
        // device-pixel size.
        faded_.setDevicePixelRatio(dpr);
    }
    painter.drawPixmap(0, 0, faded_);
}

// --- KindCard -----------------------------------------------------------------------------

namespace {
constexpr int kBadge = 46;
constexpr int kChevron = 28;
} // namespace

KindCard::KindCard(DesignKind kind, QWidget* parent) : GlassCard(parent), kind_(kind)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    setObjectName(QStringLiteral("kind_") + qs(designKindName(kind)));
    setAcceptDrops(usesPhoto(kind));
}

void KindCard::dragEnterEvent(QDragEnterEvent* event)
{
    if (usesPhoto(kind_) && droppedPhoto(event->mimeData()))
        event->acceptProposedAction();
}

void KindCard::dropEvent(QDropEvent* event)
{
    const std::optional<QString> path = droppedPhoto(event->mimeData());
    if (!usesPhoto(kind_) || !path)
        return;
    event->acceptProposedAction();
    Q_EMIT photoDropped(*path);
}

void KindCard::setTexts(const QString& title, const QString& subtitle)
{
    if (title == title_ && subtitle == subtitle_)
        return;
    title_ = title;
    subtitle_ = subtitle;
    setAccessibleName(title);
    setAccessibleDescription(subtitle);
    updateGeometry();
    update();
}

int KindCard::heightForWidth(int width) const
{
    const int textWidth = std::max(60, width - 2 * padding() - kBadge - 16 - kChevron - 8);
    QFont titleFont = VtTheme::font(TextStyle::body, 16);
    titleFont.setBold(true);
    const QFontMetrics titleMetrics(titleFont);
    const QFontMetrics subMetrics(VtTheme::font(TextStyle::subtitle));
    const int textHeight = titleMetrics.height() + 3 +
                           subMetrics.boundingRect(QRect(0, 0, textWidth, 10000), Qt::TextWordWrap, subtitle_).height();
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

// --- DesignCard ---------------------------------------------------------------------------

DesignCard::DesignCard(Thumbnails& thumbnails, QWidget* parent) : GlassCard(parent), thumbnails_(thumbnails)
{
    setPadding(10);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The height is fixed to the thumbnail plus padding and outer margin on both sides; only the
    // width grows.
    setFixedHeight(kThumbSide + 2 * padding() + 2 * kOuterMargin);
    delete_ = new IconButton(icon::bin, this);
    delete_->setObjectName(QStringLiteral("deleteButton"));
}

void DesignCard::setDesign(const Design& design, const QString& title, const QString& kindName, const QString& deleteTip)
{
    id_ = design.id;
    kind_ = design.kind;
    photo_ = qs(design.image);
    title_ = title;
    kindName_ = kindName;
    setAccessibleName(title);
    setAccessibleDescription(kindName);
    delete_->setToolTipText(deleteTip);
    // Designs without a photo never ask for a thumbnail. A requested one arrives later through
    // Thumbnails::ready, which makes thumbnailReady repaint the card.
    if (!photo_.isEmpty())
        thumbnails_.request(photo_);
    update();
}

// True only once the thumbnail has been loaded, not merely when the design names a photo.
bool DesignCard::showsPhoto() const { return !photo_.isEmpty() && !thumbnails_.picture(photo_).isNull(); }

QSize DesignCard::sizeHint() const { return {kHomeWidth, kThumbSide + 2 * padding() + 2 * kOuterMargin}; }

void DesignCard::resizeEvent(QResizeEvent*)
{
    // Puts the delete button inside the right padding, centred in height; paintEvent keeps its
    // width free of text.
    delete_->move(width() - padding() - delete_->width(), (height() - delete_->height()) / 2);
}

void DesignCard::paintEvent(QPaintEvent* event)
{
    GlassCard::paintEvent(event);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF card = cardRect().adjusted(padding(), padding(), -padding(), -padding());
    const QRectF tile(card.left(), card.center().y() - kThumbSide / 2.0, kThumbSide, kThumbSide);
    QPainterPath rounded;
    rounded.addRoundedRect(tile, 10, 10);
    // Without a photo, or before its thumbnail has loaded, the tile gets a translucent background
    // with the kind's icon instead.
    const QImage picture = photo_.isEmpty() ? QImage() : thumbnails_.picture(photo_);
    if (!picture.isNull()) {
        // The save and restore keep the rounded clip from cutting into the text drawn afterwards.
        painter.save();
        painter.setClipPath(rounded);
        painter.drawImage(tile, picture);
        painter.restore();
    } else {
        painter.fillPath(rounded, withAlpha(color::background, 0.55));
        painter.setFont(VtTheme::iconFont(28));
        painter.setPen(QColor::fromRgba(color::cyan));
        painter.drawText(tile, Qt::AlignCenter, VtTheme::iconText(kindIcon(kind_)));
    }
    const double textLeft = tile.right() + 14;
    // Leaves the delete button's width and a 10 px gap to the right of the text.
    const double textWidth = card.right() - delete_->width() - 10 - textLeft;
    QFont nameFont = VtTheme::font(TextStyle::body);
    nameFont.setBold(true);
    const QFontMetrics nameMetrics(nameFont);
    const QFontMetrics kindMetrics(VtTheme::font(TextStyle::subtitle));
    // Centres the name, the 2 px gap and the kind name as one block on the card's middle.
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

// --- HomeScreen ---------------------------------------------------------------------------

HomeScreen::HomeScreen(AppScope& scope, QWidget* parent) : Screen(scope, parent)
{
    auto* column = new QWidget;
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 28);
    layout->setSpacing(0);

    banner_ = new Banner(column);
    // The settings button in the banner leads to openSettings, which does nothing unless this
    // screen is on top.
    connect(banner_->settingsButton(), &QAbstractButton::clicked, this, &HomeScreen::openSettings);
    layout->addWidget(banner_);

    tagline_ = textLabel({}, TextStyle::body, Qt::AlignHCenter, column);
    tagline_->setObjectName(QStringLiteral("tagline"));
    tagline_->setFont(VtTheme::font(TextStyle::body, 17));
    layout->addWidget(tagline_);
    layout->addSpacing(10);

    storage_ = textLabel({}, TextStyle::body, Qt::AlignHCenter, column);
    storage_->setObjectName(QStringLiteral("storageFailed"));
    // Setting WindowText in the palette gives the storage line the warning colour.
    QPalette warning = storage_->palette();
    warning.setColor(QPalette::WindowText, QColor::fromRgba(color::warning));
    storage_->setPalette(warning);
    layout->addWidget(storage_);
    layout->addSpacing(10);

    // This list sets the order of the kind cards, both on screen and in kindCards_.
    for (const DesignKind kind : {DesignKind::litho, DesignKind::lamp, DesignKind::figure, DesignKind::monument,
                                  DesignKind::fixture}) {
        auto* card = new KindCard(kind, column);
        // kind is captured by value, so each card starts its own kind. A tap starts with no photo,
        // and a drop passes on the dropped file.
        connect(card, &GlassCard::tapped, this, [this, kind] { newDesign(kind); });
        connect(card, &KindCard::photoDropped, this, [this, kind](const QString& path) { newDesign(kind, path); });
        layout->addWidget(card);
        kindCards_.push_back(card);
    }

    designsTitle_ = new SectionTitle({}, 16, column);
    layout->addWidget(designsTitle_);
    layout->addSpacing(6);
    empty_ = textLabel({}, TextStyle::body, Qt::AlignLeft, column);
    empty_->setObjectName(QStringLiteral("noDesigns"));
    QPalette hint = empty_->palette();
    hint.setColor(QPalette::WindowText, QColor::fromRgba(color::hint));
    empty_->setPalette(hint);
    layout->addWidget(empty_);
    // empty_ and designsBox_ are shown in turn by syncDesigns, depending on whether there are
    // designs.
    designsBox_ = new QWidget(column);
    designsLayout_ = new QVBoxLayout(designsBox_);
    designsLayout_->setContentsMargins(0, 0, 0, 0);
    designsLayout_->setSpacing(0);
    layout->addWidget(designsBox_);
    // The stretch holds the content at the top when it is shorter than the view.
    layout->addStretch(1);

    scaffold()->setBody(scrollingColumn(column, kHomeWidth));
    // This is connected before rebuild so that thumbnails requested by the first syncDesigns
    // repaint their cards when they arrive.
    connect(&scope.thumbnails(), &Thumbnails::ready, this, &HomeScreen::thumbnailReady);
    rebuild();
}

void HomeScreen::rebuild()
{
    const Tr tr = scope().tr();
    const AppState& state = scope().state();
    // Every text is set again from the translator, so a change of language shows on the next
    // rebuild.
    banner_->settingsButton()->setToolTipText(qs(tr("settings")));
    tagline_->setText(qs(tr("tagline")));
    // A store that cannot be opened keeps the library out of reach for the
    // whole run; a library that could not be read was set aside untouched.
    storage_->setText(qs(tr(state.storageFailed() ? "storage_failed" : "library_kept_aside")));
    // Visibility depends on libraryUnreadable alone; the text chosen above shows only while that
    // holds.
    storage_->setVisible(state.libraryUnreadable());
    for (KindCard* card : kindCards_) {
        const std::string name(designKindName(card->kind()));
        // Each card reads two keys, "kind_<name>" for its title and "kind_<name>_sub" for its
        // subtitle.
        card->setTexts(qs(tr("kind_" + name)), qs(tr("kind_" + name + "_sub")));
    }
    designsTitle_->setText(qs(tr("my_designs")));
    empty_->setText(qs(tr("no_designs")));
    syncDesigns();
}

void HomeScreen::syncDesigns()
{
    const Tr tr = scope().tr();
    const std::vector<Design>& designs = scope().state().designs();
    // Cards are kept by design id, so that a language change or a save moves
    // and relabels them instead of making them anew.
    std::multimap<std::string, DesignCard*> spare;
    for (DesignCard* card : designCards_)
        spare.emplace(card->designId(), card);
    std::vector<DesignCard*> cards;
    cards.reserve(designs.size());
    const QString deleteTip = qs(tr("delete"));
    for (const Design& design : designs) {
        DesignCard* card = nullptr;
        if (auto it = spare.find(design.id); it != spare.end()) {
            card = it->second;
            spare.erase(it);
        } else {
            card = new DesignCard(scope().thumbnails(), designsBox_);
            // The lambdas read designId when the card is tapped, so a reused card always acts on
            // the design it shows at that moment.
            connect(card, &GlassCard::tapped, this, [this, card] { open(card->designId()); });
            connect(card, &GlassCard::longPressed, this, [this, card] { askDelete(card->designId()); });
            connect(card->deleteButton(), &QAbstractButton::clicked, this, [this, card] { askDelete(card->designId()); });
        }
        const QString kind = kindName(tr, design.kind);
        card->setDesign(design, qs(shownName(design.name, kind.toStdString())), kind, deleteTip);
        cards.push_back(card);
    }
    // Compared before spare cards are deleted. The same cards in the same order mean the layout
    // and the Tab order are already right and only the labels changed.
    const bool sameOrder = cards == designCards_;
    // Cards left in spare belong to designs that are no longer in the state.
    for (auto& [id, card] : spare)
        delete card;
    if (!sameOrder) {
        while (designsLayout_->count() > 0)
            delete designsLayout_->takeAt(0);
        for (DesignCard* card : cards)
            designsLayout_->addWidget(card);
        // The Tab order follows the list.
        QWidget* previous = designsTitle_;
        for (DesignCard* card : cards) {
            QWidget::setTabOrder(previous, card);
            QWidget::setTabOrder(card, card->deleteButton());
            previous = card->deleteButton();
        }
    }
    designCards_ = std::move(cards);
    empty_->setVisible(designs.empty());
    designsBox_->setVisible(!designs.empty());
}

void HomeScreen::thumbnailReady(const QString& name)
{
    // Several cards may show the same photo, so each matching card repaints.
    for (DesignCard* card : designCards_)
        if (card->photoName() == name)
            card->update();
}

void HomeScreen::newDesign(DesignKind kind, const QString& photo)
{
    Navigator* nav = navigator();
    // Taps or drops are ignored when there is no navigator or another screen is already on top,
    // such as a second tap while the editor is being pushed.
    if (!nav || nav->top() != this)
        return;
    // The new design takes a fresh id from the state; true tells the editor the design is new.
    Design design(scope().state().newId(), kind);
    auto* editor = new EditorScreen(scope(), std::move(design), true);
    if (!photo.isEmpty())
        editor->setStartPhoto(photo);
    nav->push(editor);
}

void HomeScreen::open(const std::string& id)
{
    Navigator* nav = navigator();
    const Design* stored = scope().state().designById(id);
    // An unknown id opens nothing, and neither does a screen that is not on top.
    if (!nav || nav->top() != this || !stored)
        return;
    // The editor gets a clone, so the stored design stays as it was unless the editor saves.
    nav->push(new EditorScreen(scope(), stored->clone(), false));
}

VtDialog* HomeScreen::askDelete(const std::string& id)
{
    const Design* stored = scope().state().designById(id);
    // An unknown id shows no dialog, and the caller gets nullptr.
    if (!stored)
        return nullptr;
    const Tr tr = scope().tr();
    constexpr int kNo = 0;
    constexpr int kYes = 1;
    // The answer can come after this screen is gone; the QPointer turns null then, and the
    // callback does nothing.
    QPointer<HomeScreen> self(this);
    return openDialog(this, qs(tr("delete_q")), qs(shownName(stored->name, {})),
                      {{qs(tr("cancel")), kNo, false}, {qs(tr("delete")), kYes, true}}, kNo,
                      [self, id](int answer) {
                          if (!self || answer != kYes)
                              return;
                          AppScope& scope = self->scope();
                          // The design is looked up again because it may have been removed while
                          // the dialog was open.
                          const Design* design = scope.state().designById(id);
                          if (!design)
                              return;
                          // The photo names are read before deleteDesign, and design is not used
                          // after that call.
                          const QString image = qs(design->image);
                          const QString image2 = qs(design->image2);
                          scope.state().deleteDesign(id);
                          for (const QString& photo : {image, image2}) {
                              // A design may have no first or second photo; empty names are
                              // skipped.
                              if (photo.isEmpty())
                                  continue;
                              scope.files().deletePhoto(photo);
                              // Forgetting the thumbnail drops the cached picture of a file that
                              // no longer exists.
                              scope.thumbnails().forget(photo);
                          }
                      });
}

void HomeScreen::openSettings()
{
    Navigator* nav = navigator();
    // Like newDesign and open, it pushes only while this screen is on top.
    if (nav && nav->top() == this)
        nav->push(new SettingsScreen(scope()));
}

} // namespace vt
