#pragma once
// Calibrating the colour filaments from a photo of their printed colour card
// held against the lamp: the photo is chosen and decoded, the card framed on
// the crop screen, the fit run on a job thread, and the fitted light of every
// filament shown beside the values in force before anything is stored. Every
// step waits without blocking: the user may leave at any of them, and a step
// whose screen has gone ends the run quietly.
#include <QObject>
#include <QPointer>

#include <functional>
#include <vector>

#include "core/kinds/colour_calibration.h"
#include "l10n/strings.h"

namespace vt {

class AppScope;
class Screen;
class VtDialog;

// Side the photo is decoded to: many pixels across every patch's middle
// even for a card that fills only part of the picture.
inline constexpr int kCalibrationPhotoSide = 2400;

// Opens the dialog showing `fit` of the filaments `before` (or why there is
// none) over `owner`'s window; `done` gets true when the fitted values are to
// be saved. For a failed fit there is nothing to save and only one button.
VtDialog* openCalibrationDialog(QWidget* owner, const Tr& tr, const std::vector<Filament>& before,
                                const Expected<ColourCardFit>& fit, std::function<void(bool save)> done);

class CardCalibration : public QObject {
    Q_OBJECT
public:
    // Dialogs open over `screen`, the crop screen is pushed onto its navigator.
    CardCalibration(AppScope& scope, Screen* screen);

    // Asks for a photo of the card of the filaments in force, unless a
    // calibration is already under way.
    void start();
    bool running() const { return running_; }
    // The dialog showing the latest fit, while it is open.
    VtDialog* dialog() const { return dialog_; }

Q_SIGNALS:
    void runningChanged(bool running);
    // The fit's dialog is open.
    void dialogOpened();
    // The run has ended, whichever way (saved, cancelled, refused, left).
    void finished();

private:
    void decoded(const QString& path, std::optional<Pixels> photo);
    void cropped(const Pixels& photo, const CropRect& rect);
    void fitted(Expected<ColourCardFit> fit);
    void end();

    AppScope& scope_;
    Screen* screen_;
    bool running_ = false;
    // The filaments the card was made of when the run started.
    std::vector<Filament> before_;
    QPointer<VtDialog> dialog_;
};

} // namespace vt
