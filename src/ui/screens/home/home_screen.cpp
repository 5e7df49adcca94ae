/*
 * Shows the home screen: the banner with its settings button, a tagline, a storage warning, one
 * card per design kind for starting a new design, and the list of saved designs. The constructor
 * builds the fixed parts once. showState writes their texts in the current language and then calls
 * syncDesigns, which matches the design cards to the state's list by id. Opening, creating and
 * settings act only while this screen is on top of the navigator. Deleting asks first and then
 * removes the design and its photos.
 */
#include "ui/screens/home/home_screen.h"

#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

#include <map>

#include "app/files.h"
#include "core/build/design_photos.h"
#include "l10n/shown_name.h"
#include "ui/app_scope.h"
#include "ui/screens/editor/editor_screen.h"
#include "ui/screens/home/home_layout.h"
#include "ui/screens/settings_screen.h"
#include "ui/shell/dialogs.h"
#include "ui/shell/navigator.h"
#include "ui/shell/scaffold.h"
#include "ui/thumbnails.h"
#include "ui/widgets/content_width.h"
#include "ui/widgets/glass_card.h"
#include "ui/widgets/text_label.h"

namespace vt {
namespace {

// The key is "kind_" followed by the kind's stored name, the same key the kind cards use.
QString kindName(const Tr& tr, DesignKind kind) { return qs(tr(std::string("kind_") + std::string(designKindName(kind)))); }

} // namespace

HomeScreen::HomeScreen(AppScope& scope, QWidget* parent) : Screen(scope, parent)
{
    auto* column = new QWidget;
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 28);
    layout->setSpacing(0);

    banner_ = new Banner(column);
    connect(banner_->settingsButton(), &QAbstractButton::clicked, this, &HomeScreen::openSettings);
    layout->addWidget(banner_);

    tagline_ = textLabel({}, TextStyle::body, Qt::AlignHCenter, column);
    tagline_->setObjectName(QStringLiteral("tagline"));
    tagline_->setFont(VtTheme::font(TextStyle::body, 17));
    layout->addWidget(tagline_);
    layout->addSpacing(10);

    storage_ = textLabel({}, TextStyle::body, Qt::AlignHCenter, column);
    storage_->setObjectName(QStringLiteral("storageFailed"));
    setTextColor(storage_, QColor::fromRgba(color::warning));
    layout->addWidget(storage_);
    layout->addSpacing(10);

    for (const DesignKind kind : {DesignKind::litho, DesignKind::lamp, DesignKind::figure, DesignKind::monument,
                                  DesignKind::fixture}) {
        auto* card = new KindCard(kind, column);
        // A tap starts an empty design; a dropped photo starts one with that photo.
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
    setTextColor(empty_, QColor::fromRgba(color::hint));
    layout->addWidget(empty_);
    designsBox_ = new QWidget(column);
    designsLayout_ = new QVBoxLayout(designsBox_);
    designsLayout_->setContentsMargins(0, 0, 0, 0);
    designsLayout_->setSpacing(0);
    layout->addWidget(designsBox_);
    layout->addStretch(1);

    // The column sits in a scrolling body no wider than kHomeWidth.
    scaffold()->setBody(scrollingColumn(column, kHomeWidth));
    // Thumbnails arrive after the cards are painted; thumbnailReady repaints the cards that show
    // them.
    connect(&scope.thumbnails(), &Thumbnails::ready, this, &HomeScreen::thumbnailReady);
    showState();
}

void HomeScreen::showState()
{
    const Tr tr = scope().tr();
    const AppState& state = scope().state();
    banner_->settingsButton()->setToolTipText(qs(tr("settings")));
    tagline_->setText(qs(tr("tagline")));
    // A store that cannot be opened keeps the library out of reach for the
    // whole run; a library that could not be read was set aside untouched.
    storage_->setText(qs(tr(state.storageFailed() ? "storage_failed" : "library_kept_aside")));
    // The line shows only for an unreadable library, with one of two messages depending on whether
    // the store itself failed.
    storage_->setVisible(state.libraryUnreadable());
    for (KindCard* card : kindCards_) {
        const std::string name(designKindName(card->kind()));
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
    // A multimap keeps one entry per card, so two designs sharing an id each take their own card.
    for (DesignCard* card : designCards_)
        spare.emplace(card->designId(), card);
    std::vector<DesignCard*> cards;
    cards.reserve(designs.size());
    const QString deleteTip = qs(tr("delete"));
    for (const Design& design : designs) {
        DesignCard* card = nullptr;
        // The card that was found leaves the spares, so a second design with the same id gets
        // another card or a new one.
        if (auto it = spare.find(design.id); it != spare.end()) {
            card = it->second;
            spare.erase(it);
        } else {
            card = new DesignCard(scope().thumbnails(), designsBox_);
            connect(card, &GlassCard::tapped, this, [this, card] { open(card->designId()); });
            connect(card, &GlassCard::longPressed, this, [this, card] { askDelete(card->designId()); });
            connect(card->deleteButton(), &QAbstractButton::clicked, this, [this, card] { askDelete(card->designId()); });
        }
        // A design of a newer version goes under its kind as stored (no
        // translation exists for it) and says where it comes from.
        const bool newer = design.madeByNewerVersion();
        const QString kind = newer ? qs(tr("design_newer")) : kindName(tr, design.kind);
        // An unnamed design shows its kind as its name; for a newer version's design, that is the
        // kind as stored.
        const std::string unnamed = newer ? design.kindName() : kind.toStdString();
        card->setDesign(design, qs(shownName(design.name, unnamed)), kind, deleteTip);
        cards.push_back(card);
    }
    // The order is compared before any card is deleted. When the same cards come in the same
    // order, the layout and Tab chain are left as they are.
    const bool sameOrder = cards == designCards_;
    // Cards still spare belong to designs that are gone.
    for (auto& [id, card] : spare)
        delete card;
    if (!sameOrder) {
        while (designsLayout_->count() > 0)
            delete designsLayout_->takeAt(0);
        for (DesignCard* card : cards)
            designsLayout_->addWidget(card);
        // The Tab order follows the list.
        QWidget* previous = designsTitle_;
        // The Tab chain runs title, card, its bin, next card, and so on.
        for (DesignCard* card : cards) {
            QWidget::setTabOrder(previous, card);
            QWidget::setTabOrder(card, card->deleteButton());
            previous = card->deleteButton();
        }
    }
    designCards_ = std::move(cards);
    // With no designs, the hint replaces the empty box.
    empty_->setVisible(designs.empty());
    designsBox_->setVisible(!designs.empty());
}

void HomeScreen::thumbnailReady(const QString& name)
{
    // Only the cards naming that photo repaint; several may share it.
    for (DesignCard* card : designCards_)
        if (card->photoName() == name)
            card->update();
}

void HomeScreen::newDesign(DesignKind kind, const QString& photo)
{
    Navigator* nav = navigator();
    // Nothing opens when another screen is already on top, for example after a quick second tap.
    if (!nav || nav->top() != this)
        return;
    // A fresh id from the state; true tells the editor the design is not in the library yet.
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
    if (!nav || nav->top() != this || !stored)
        return;
    // Its fields mean something only to the version that made it: opening it
    // here would show it as a lithophane and save it as one.
    if (stored->madeByNewerVersion()) {
        nav->showSnack(qs(scope().tr()("design_newer_open")));
        return;
    }
    // The editor gets its own clone; the stored design is left as it is.
    nav->push(new EditorScreen(scope(), stored->clone(), false));
}

VtDialog* HomeScreen::askDelete(const std::string& id)
{
    const Design* stored = scope().state().designById(id);
    if (!stored)
        return nullptr;
    const Tr tr = scope().tr();
    constexpr int kNo = 0;
    constexpr int kYes = 1;
    // The answer comes later, so the screen is held weakly and checked before use.
    QPointer<HomeScreen> self(this);
    return openDialog(this, qs(tr("delete_q")), qs(shownName(stored->name, {})),
                      {{qs(tr("cancel")), kNo, false}, {qs(tr("delete")), kYes, true}}, kNo,
                      [self, id](int answer) {
                          if (!self || answer != kYes)
                              return;
                          AppScope& scope = self->scope();
                          // The design is looked up again by id, since it may have been deleted
                          // while the dialog was open.
                          const Design* design = scope.state().designById(id);
                          if (!design)
                              return;
                          // The photo names are copied before deleteDesign, after which the design
                          // pointer can no longer be used.
                          const QString image = qs(design->image);
                          const QString image2 = qs(design->image2);
                          scope.state().deleteDesign(id);
                          for (const QString& photo : {image, image2}) {
                              // A design may have no photo, or only one; empty names are skipped.
                              if (photo.isEmpty())
                                  continue;
                              scope.deletePhoto(photo);
                          }
                      });
}

void HomeScreen::openSettings()
{
    Navigator* nav = navigator();
    // Settings open only from the top of the navigator, so a repeated click pushes nothing extra.
    if (nav && nav->top() == this)
        nav->push(new SettingsScreen(scope()));
}

} // namespace vt
