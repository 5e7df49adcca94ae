#pragma once
// The main screen: the banner with the settings button, the tagline, the
// storage line when the store could not be opened or a stored library could
// not be read (and was set aside), the five kinds to start a design from, and
// the saved designs (most recently saved first) to open or delete. It keeps
// nothing of its own: every change of the state shows again at once.
#include <QPixmap>

#include <string>
#include <vector>

#include "core/design.h"
#include "ui/widgets/icon_button.h"
#include "ui/widgets/glass_card.h"
#include "ui/widgets/section_title.h"
#include "ui/shell/navigation.h"

class QLabel;
class QVBoxLayout;

namespace vt {

class Thumbnails;
class VtDialog;

// The icon of a kind in cards and thumbnails.
char16_t kindIcon(DesignKind kind);
// The icon of a kind's card on the home screen.
char16_t kindCardIcon(DesignKind kind);

// The banner picture (1466 : 922, covering, fading out over its lowest 18 %)
// with the settings button at its top right.
class Banner : public QWidget {
    Q_OBJECT
public:
    static constexpr double kAspect = 1466.0 / 922.0;
    static constexpr double kFade = 0.18;
    explicit Banner(QWidget* parent = nullptr);
    IconButton* settingsButton() const { return settings_; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;

private:
    QPixmap picture_;
    QPixmap faded_; // the picture drawn at the current size and pixel density
    IconButton* settings_;
};

// A kind to start from: a round orange badge with the icon, the title in
// bold, the subtitle below and a chevron.
class KindCard : public GlassCard {
    Q_OBJECT
public:
    KindCard(DesignKind kind, QWidget* parent = nullptr);
    DesignKind kind() const { return kind_; }
    void setTexts(const QString& title, const QString& subtitle);
    QString title() const { return title_; }
    QString subtitle() const { return subtitle_; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

Q_SIGNALS:
    // A picture file was dropped on a card whose kind takes photos.
    void photoDropped(const QString& path);

protected:
    void paintEvent(QPaintEvent*) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    DesignKind kind_;
    QString title_;
    QString subtitle_;
};

// A saved design: thumbnail, name (or kind name when unnamed), kind name, bin.
class DesignCard : public GlassCard {
    Q_OBJECT
public:
    static constexpr int kThumbSide = 56;
    DesignCard(Thumbnails& thumbnails, QWidget* parent = nullptr);
    // Shows `design`; names come from the given translator's language.
    void setDesign(const Design& design, const QString& title, const QString& kindName, const QString& deleteTip);
    const std::string& designId() const { return id_; }
    QString photoName() const { return photo_; }
    QString title() const { return title_; }
    QString kindName() const { return kindName_; }
    IconButton* deleteButton() const { return delete_; }
    // Whether the tile shows the photo (else the kind icon).
    bool showsPhoto() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;

private:
    Thumbnails& thumbnails_;
    std::string id_;
    DesignKind kind_ = DesignKind::litho;
    QString photo_;
    QString title_;
    QString kindName_;
    IconButton* delete_;
};

class HomeScreen : public Screen {
    Q_OBJECT
public:
    explicit HomeScreen(AppScope& scope, QWidget* parent = nullptr);

    void rebuild() override;

    // Pushes the editor for a fresh design of `kind` (not in the library
    // until the editor saves it).
    // `photo` (optional): a picture file to start from instead of asking for one.
    void newDesign(DesignKind kind, const QString& photo = {});
    // Pushes the editor for a copy of the saved design.
    void open(const std::string& id);
    // Asks, then deletes the design and both of its photo files.
    VtDialog* askDelete(const std::string& id);
    void openSettings();

    Banner* banner() const { return banner_; }
    const std::vector<KindCard*>& kindCards() const { return kindCards_; }
    const std::vector<DesignCard*>& designCards() const { return designCards_; }
    QLabel* emptyText() const { return empty_; }
    QLabel* storageFailedText() const { return storage_; }
    QLabel* tagline() const { return tagline_; }
    SectionTitle* designsTitle() const { return designsTitle_; }

private:
    void syncDesigns();
    void thumbnailReady(const QString& name);

    Banner* banner_;
    QLabel* tagline_;
    QLabel* storage_;
    std::vector<KindCard*> kindCards_;
    SectionTitle* designsTitle_;
    QLabel* empty_;
    QWidget* designsBox_;
    QVBoxLayout* designsLayout_;
    std::vector<DesignCard*> designCards_;
};

} // namespace vt
