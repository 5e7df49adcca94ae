#include "ui/screens/crop_screen.h"

#include <QFocusEvent>
#include <QLabel>
#include <QVBoxLayout>

#include <memory>

#include "app/files.h"
#include "ui/app_scope.h"
#include "ui/shell/navigator.h"
#include "ui/shell/scaffold.h"
#include "ui/widgets/button.h"
#include "ui/widgets/crop_area.h"
#include "ui/widgets/flow_layout.h"
#include "ui/widgets/text_label.h"

namespace vt {
namespace {

constexpr int kButtonGap = 10;
constexpr int kButtonLineGap = 8;

// The decoded photo as a picture without copying its bytes: the picture keeps
// them alive for as long as it (or a copy of it) lives.
QImage pictureOf(const Pixels& pixels)
{
    if (pixels.w() <= 0 || pixels.h() <= 0)
        return {};
    auto* keep = new std::shared_ptr<const Pixels::Bytes>(pixels.bytes());
    return QImage(pixels.rgba().data(), pixels.w(), pixels.h(), pixels.w() * 4, QImage::Format_RGBA8888,
                  [](void* held) { delete static_cast<std::shared_ptr<const Pixels::Bytes>*>(held); }, keep);
}

} // namespace

CropScreen::CropScreen(AppScope& scope, QFileInfo photoFile, double aspect, CropRect rect, AutoCrop autoCrop,
                       QWidget* parent)
    : Screen(scope, parent), photoFile_(std::move(photoFile)), autoCrop_(std::move(autoCrop))
{
    auto* body = new QWidget;
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(16, 10, 16, 16);
    layout->setSpacing(6);

    hint_ = textLabel({}, TextStyle::subtitle, Qt::AlignHCenter, body);
    hint_->setObjectName(QStringLiteral("cropHint"));
    layout->addWidget(hint_);

    area_ = new CropArea(body);
    area_->setObjectName(QStringLiteral("cropArea"));
    area_->setAspect(aspect);
    area_->setRectangle(rect);
    layout->addWidget(area_, 1);

    auto* buttons = new QWidget(body);
    auto* row = new FlowLayout(buttons, kButtonGap);
    row->setLineSpacing(kButtonLineGap);
    row->setCentred(true);
    automatic_ = new SecondaryButton({}, icon::magicWand, false, buttons);
    wholePhoto_ = new SecondaryButton({}, icon::fullscreen, false, buttons);
    done_ = new PrimaryButton({}, icon::check, false, buttons);
    // Without a way to find the subject there is nothing to frame automatically.
    automatic_->setEnabled(bool(autoCrop_));
    connect(automatic_, &QAbstractButton::clicked, this, [this] { area_->setRectangle(autoCrop_()); });
    connect(wholePhoto_, &QAbstractButton::clicked, this, [this] { area_->setRectangle(kFullFrame); });
    connect(done_, &QAbstractButton::clicked, this, [this] { leave(QVariant::fromValue(area_->rectangle())); });
    automatic_->setObjectName(QStringLiteral("cropAuto"));
    wholePhoto_->setObjectName(QStringLiteral("cropFull"));
    done_->setObjectName(QStringLiteral("cropDone"));
    row->addWidget(automatic_);
    row->addWidget(wholePhoto_);
    row->addWidget(done_);
    layout->addWidget(buttons);

    setTabOrder(area_, automatic_);
    setTabOrder(automatic_, wholePhoto_);
    setTabOrder(wholePhoto_, done_);

    scaffold()->setBody(body);
    showState();
    loadPhoto();
}

CropScreen::~CropScreen() = default;

void CropScreen::focusInEvent(QFocusEvent* event)
{
    // The screen takes the focus when it comes to the top; the frame has it
    // so that the arrow keys work at once. (A focus proxy would also pull
    // every Tab that wraps round onto the frame, skipping the title bar.)
    area_->setFocus(event->reason());
}

void CropScreen::showState()
{
    const Tr tr = scope().tr();
    scaffold()->setTitle(qs(tr("crop_title")));
    hint_->setText(qs(tr("crop_hint")));
    automatic_->setLabel(qs(tr("crop_auto")));
    wholePhoto_->setLabel(qs(tr("crop_full")));
    done_->setLabel(qs(tr("crop_done")));
    area_->retranslate(tr);
}

std::optional<CropRect> CropScreen::resultOf(const QVariant& result)
{
    if (!result.isValid() || result.metaType() != QMetaType::fromType<CropRect>())
        return std::nullopt;
    return result.value<CropRect>();
}

CropRect CropScreen::rectangle() const { return area_->rectangle(); }

void CropScreen::loadPhoto()
{
    // The receiver is this screen: once it has left and gone, the answer is dropped.
    scope().files().decodeFileLater(photoFile_.filePath(), kDisplaySide, this, [this](std::optional<Pixels> pixels) {
        photo_ = pixels ? pictureOf(*pixels) : QImage();
        photoFailed_ = photo_.isNull();
        if (photoFailed_) {
            if (Navigator* nav = navigator(); nav && nav->top() == this)
                nav->showSnack(qs(scope().tr()("photo_failed")));
        } else {
            area_->setPhoto(photo_);
        }
        Q_EMIT photoLoaded();
    });
}

} // namespace vt
