#include "ui/screens/card_calibration.h"

#include <QFileInfo>
#include <QLabel>

#include <cmath>

#include "app/files.h"
#include "app/job_runner.h"
#include "ui/app_scope.h"
#include "ui/screens/crop_screen.h"
#include "ui/shell/dialogs.h"
#include "ui/shell/navigator.h"
#include "ui/shell/screen.h"
#include "ui/string_conversion.h"

namespace vt {
namespace {

constexpr int kKeep = 0;
constexpr int kSave = 1;
// The fit's root mean square error on log light, up to which it is called
// good and then fair: a sharp photo of an evenly lit card stays well under
// the first, a blurred and noisy one under the second.
constexpr double kGoodResidual = 0.04;
constexpr double kFairResidual = 0.1;

std::string percent(double fraction)
{
    return std::to_string(std::lround(fraction * 100));
}

// The fitted light as the state keeps it, in whole percent.
Filament stored(Filament f)
{
    for (double& light : f.lightPerMm)
        light = std::round(light * 100) / 100;
    return f;
}

std::string qualityKey(double residual)
{
    return residual < kGoodResidual ? "calib_good" : residual < kFairResidual ? "calib_fair" : "calib_poor";
}

// What the fit job takes with it: copies only.
struct FitRequest {
    ColourCard card;
    Pixels photo;
    CropRect rect;
};

} // namespace

VtDialog* openCalibrationDialog(QWidget* owner, const Tr& tr, const std::vector<Filament>& before,
                                const Expected<ColourCardFit>& fit, std::function<void(bool save)> done)
{
    const QString title = qs(tr("calib_title"));
    if (!fit) {
        // A refusal the fit names is said in the user's language; anything
        // else (a failed job) keeps its own words.
        const CardRefusal refusal = cardRefusal(fit.error());
        const QString why = refusal == CardRefusal::tooSmall     ? qs(tr("calib_too_small"))
                            : refusal == CardRefusal::unreadable ? qs(tr("calib_unreadable"))
                            : refusal == CardRefusal::misplaced  ? qs(tr("calib_misplaced"))
                                                                 : qs(fit.error().reason);
        const std::vector<DialogText> texts{{qs(tr("calib_failed"))}, {why, TextStyle::body, 6}};
        return openReportDialog(owner, title, texts, {{qs(tr("ok")), kKeep, true}}, kKeep,
                                [done = std::move(done)](int) { done(false); });
    }
    std::vector<DialogText> texts{{qs(tr("calib_intro"))}};
    for (const Filament& after : fit->filaments) {
        Filament old = after;
        for (const Filament& f : before)
            if (f.name == after.name)
                old = f;
        const auto change = [&](std::size_t c) {
            return percent(old.lightPerMm[c]) + " → " + percent(after.lightPerMm[c]);
        };
        texts.push_back({qs(tr("calib_row", {{"name", after.name}, {"r", change(0)}, {"g", change(1)}, {"b", change(2)}})),
                         TextStyle::body, 4});
    }
    const std::string quality = qualityKey(fit->residual);
    texts.push_back({qs(tr(quality, {{"p", formatNumber(fit->residual * 100, 1, tr.language())}})), TextStyle::body,
                     10, true});
    // The relief needs a white filament: values that would make it coloured
    // come from a tinted lamp or a wrong frame, never from the filament, and
    // the list could not keep them.
    const int relief = reliefFilament(before);
    const bool keepsWhite = relief >= 0 && static_cast<std::size_t>(relief) < fit->filaments.size() &&
                            isWhite(stored(fit->filaments[static_cast<std::size_t>(relief)]));
    if (!keepsWhite) {
        const std::string name = relief >= 0 ? before[static_cast<std::size_t>(relief)].name : std::string();
        texts.push_back({qs(tr("calib_not_white", {{"name", name}})), TextStyle::body, 4});
        return openReportDialog(owner, title, texts, {{qs(tr("ok")), kKeep, true}}, kKeep,
                                [done = std::move(done)](int) { done(false); });
    }
    if (quality != "calib_good")
        texts.push_back({qs(tr("calib_retry")), TextStyle::hint, 4});
    VtDialog* dialog =
        openReportDialog(owner, title, texts, {{qs(tr("cancel")), kKeep, false}, {qs(tr("save")), kSave, true}}, kKeep,
                         [done = std::move(done)](int answer) { done(answer == kSave); });
    // A filament's three channels read as a line of a table, under its
    // heading: kept whole, the dialog widens to hold them.
    for (std::size_t i = 0; i <= fit->filaments.size(); ++i)
        dialog->paragraphs()[i]->setWordWrap(false);
    return dialog;
}

CardCalibration::CardCalibration(AppScope& scope, Screen* screen) : QObject(screen), scope_(scope), screen_(screen) {}

void CardCalibration::start()
{
    if (running_)
        return;
    running_ = true;
    Q_EMIT runningChanged(true);
    before_ = scope_.state().filaments();
    scope_.fileDialogs().openFile(Files::photoFilter(scope_.tr()), this, [this](std::optional<QString> chosen) {
        if (!chosen)
            return end();
        const QString path = *chosen;
        scope_.files().decodeFileLater(path, kCalibrationPhotoSide, this,
                                       [this, path](std::optional<Pixels> photo) { decoded(path, std::move(photo)); });
    });
}

void CardCalibration::decoded(const QString& path, std::optional<Pixels> photo)
{
    Navigator* navigator = screen_->navigator();
    if (!navigator)
        return end();
    if (!photo || photo->w() <= 0 || photo->h() <= 0) {
        navigator->showSnack(qs(scope_.tr()("photo_failed")));
        return end();
    }
    // No automatic crop: it looks for a subject on a plain ground, and the card is neither.
    auto* crop = new CropScreen(scope_, QFileInfo(path), double(photo->w()) / photo->h(), kFullFrame, {});
    navigator->push(crop, [this, picture = std::move(*photo)](const QVariant& result) {
        if (const std::optional<CropRect> rect = CropScreen::resultOf(result))
            cropped(picture, *rect);
        else
            end();
    });
}

void CardCalibration::cropped(const Pixels& photo, const CropRect& rect)
{
    FitRequest request{colourCard(before_), photo, rect};
    scope_.jobs().run(
        std::move(request),
        [](const FitRequest& r) { return fitColourCard(r.card, r.photo.crop(r.rect)); }, this,
        [this](JobOutcome<Expected<ColourCardFit>> outcome) {
            fitted(outcome.result ? std::move(*outcome.result) : Expected<ColourCardFit>(fail(u8(outcome.error))));
        });
}

void CardCalibration::fitted(Expected<ColourCardFit> fit)
{
    std::vector<Filament> measured = fit ? fit->filaments : std::vector<Filament>{};
    dialog_ = openCalibrationDialog(screen_, scope_.tr(), before_, fit, [this, measured](bool save) {
        if (save) {
            // Matched by name: the list is what it is now, with each measured filament's light replaced.
            std::vector<Filament> list = scope_.state().filaments();
            for (Filament& f : list)
                for (const Filament& m : measured)
                    if (m.name == f.name)
                        f.lightPerMm = m.lightPerMm;
            scope_.state().setFilaments(std::move(list));
        }
        end();
    });
    Q_EMIT dialogOpened();
}

void CardCalibration::end()
{
    running_ = false;
    dialog_ = nullptr;
    Q_EMIT runningChanged(false);
    Q_EMIT finished();
}

} // namespace vt
