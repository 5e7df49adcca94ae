#pragma once
#include <QWidget>

#include "ui/theme/vt_theme.h"

namespace vt {

// Bold text filled with a light vertical gradient and a soft cyan glow,
// scaled down to fit its width, but no further than kMinScale: a text that is
// still too long is cut with "…", and the whole of it stays the accessible
// name and becomes the tooltip.
class GlowTitle : public QWidget {
    Q_OBJECT
public:
    // Below this the letters stop being readable at title sizes.
    static constexpr double kMinScale = 0.8;
    explicit GlowTitle(QWidget* parent = nullptr);
    void setText(const QString& text);
    QString text() const { return text_; }
    // What is drawn at the current width: the text, or its cut form.
    QString shownText() const;
    bool isElided() const { return shownText() != text_; }
    void setPixelSize(int size);
    void setAlignment(Qt::Alignment alignment);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;

private:
    // The scale the text is drawn at, and the tooltip that goes with it.
    double fitScale() const;
    void updateToolTip();

    QString text_;
    int pixelSize_ = 21;
    Qt::Alignment alignment_ = Qt::AlignCenter;
};

} // namespace vt
