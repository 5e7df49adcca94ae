#pragma once
#include <string>

#include "core/build/design.h"
#include "ui/widgets/glass_card.h"
#include "ui/widgets/icon_button.h"

namespace vt {

class Thumbnails;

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
    bool newer_ = false; // made by a newer version: no kind of ours to show
    QString photo_;
    QString title_;
    QString kindName_;
    IconButton* delete_;
};

} // namespace vt
