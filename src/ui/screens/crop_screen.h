#pragma once
// Cropping a design's photo by hand: the whole photo with the crop frame over
// it (see CropArea), and three buttons under it: the automatic crop, the whole
// photo, and Done, which leaves with the frame. Any other way out (the title
// bar's back button, Escape, the system's back action) leaves with nothing,
// and the caller keeps its old rectangle.
//
// The photo is decoded for display on the files' decoding threads; until it
// arrives (or when it cannot be read) the frame works on an empty photo area
// of the right shape, so nothing waits for the picture.
#include <QFileInfo>
#include <QImage>

#include <functional>
#include <optional>

#include "core/photo/image_tools.h"
#include "ui/shell/screen.h"

class QLabel;

namespace vt {

class CropArea;
class FlowLayout;
class VtButton;

class CropScreen : public Screen {
    Q_OBJECT
public:
    // Width the photo is decoded to for display: sharp on a large window
    // without holding a full-size photo.
    static constexpr int kDisplaySide = 1400;

    // The automatic crop of the uncropped photo, run when its button is pressed.
    using AutoCrop = std::function<CropRect()>;

    // `photoFile` is the photo to show; `aspect` the width ÷ height of the
    // whole photo (1 when not positive); `rect` the rectangle in force, opened
    // as normCrop of it; `autoCrop` the automatic crop (none disables its
    // button). All four stay fixed for the screen's life.
    CropScreen(AppScope& scope, QFileInfo photoFile, double aspect, CropRect rect, AutoCrop autoCrop,
               QWidget* parent = nullptr);
    ~CropScreen() override;

    void showState() override;

    // The rectangle a screen left with: the frame after Done, none otherwise.
    static std::optional<CropRect> resultOf(const QVariant& result);

    // The working rectangle.
    CropRect rectangle() const;
    CropArea* area() const { return area_; }
    QLabel* hint() const { return hint_; }
    VtButton* automaticButton() const { return automatic_; }
    VtButton* wholePhotoButton() const { return wholePhoto_; }
    VtButton* doneButton() const { return done_; }
    // The displayed photo; null until decoded or when it could not be.
    const QImage& photo() const { return photo_; }
    bool photoFailed() const { return photoFailed_; }

Q_SIGNALS:
    // The display decode ended, with a picture or without.
    void photoLoaded();

protected:
    void focusInEvent(QFocusEvent* event) override;

private:
    void loadPhoto();

    const QFileInfo photoFile_;
    const AutoCrop autoCrop_;
    QImage photo_;
    bool photoFailed_ = false;
    QLabel* hint_;
    CropArea* area_;
    VtButton* automatic_;
    VtButton* wholePhoto_;
    VtButton* done_;
};

} // namespace vt
