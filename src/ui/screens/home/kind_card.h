#pragma once
#include "core/build/design.h"
#include "ui/widgets/glass_card.h"

class QDragEnterEvent;
class QDropEvent;

namespace vt {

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

} // namespace vt
