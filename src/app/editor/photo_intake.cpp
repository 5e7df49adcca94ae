#include "app/editor/photo_intake.h"

#include <QDateTime>

#include <utility>

#include "app/app_state.h"
#include "app/design_build.h"
#include "app/files.h"
#include "app/job_runner.h"

namespace vt {

PhotoIntake::PhotoIntake(EditSession& session, Files& files, JobRunner& jobs, QString record, QObject* parent)
    : QObject(parent), session_(session), files_(files), jobs_(jobs), record_(std::move(record))
{
}

void PhotoIntake::take(PhotoSlot slot, const QString& path)
{
    // The copy's name: the design and the moment, so that a photo chosen
    // again later never replaces one the history or the library still uses.
    const QString tag = QString::fromStdString(session_.design().id) + QLatin1Char('_') +
                        QString::number(QDateTime::currentMSecsSinceEpoch());
    const Files* files = &files_;
    ++pending_;
    // The copy may be large and on a slow disk: named and made on a worker.
    jobs_.run(std::make_pair(path, tag),
        [files, record = record_](const std::pair<QString, QString>& what) {
            AppState::recordPhotoCopy(record, photoNameFor(what.first, what.second));
            return files->addPhoto(what.first, what.second);
        }, this,
        [this, slot](JobOutcome<FileAnswer> outcome) {
            --pending_;
            const FileAnswer answer = outcome.ok() ? *outcome.result : FileAnswer{std::nullopt, outcome.error};
            if (!answer.value) {
                Q_EMIT failed(slot, Stage::copy, answer.error);
                return;
            }
            session_.setPhoto(slot, answer.value->toStdString());
            decodeNamed(slot, true);
        });
}

void PhotoIntake::decode(PhotoSlot slot) { decodeNamed(slot, false); }

void PhotoIntake::decodeNamed(PhotoSlot slot, bool taken)
{
    const std::string name = session_.photoName(slot);
    ++pending_;
    files_.loadPhotoLater(QString::fromStdString(name), photoSide(false), this,
        [this, slot, name, taken](LoadedPhoto loaded) {
            --pending_;
            if (!session_.setDecoded(slot, name, std::move(loaded.pixels)))
                return; // a newer photo took the slot meanwhile: its own decoding answers
            if (!session_.photo(slot)) {
                Q_EMIT failed(slot, Stage::decode, loaded.error);
                return;
            }
            Q_EMIT ready(slot, taken && session_.cropAutomatically(slot) != kFullFrame);
        });
}

} // namespace vt
