#pragma once
// Photos on their way into an editing session. A chosen file is copied into
// the library on a worker (a large file on a slow disk must not hold the
// window up), decoded for editing and cropped automatically; a photo the
// session names already is decoded again (on opening, after a step back or
// forth). The session takes each result as it arrives; the signals say how
// each one ended. Answers for an intake that is gone are dropped.
#include <QObject>
#include <QString>

#include "app/editor/edit_session.h"

namespace vt {

class Files;
class JobRunner;

class PhotoIntake : public QObject {
    Q_OBJECT
public:
    // How far a photo got before it failed.
    enum class Stage {
        copy,   // the chosen file was not taken: the slot keeps the photo it had
        decode, // the slot's photo gave no picture: the slot has none to show
    };

    // `session`, `files` and `jobs` must outlive the intake.
    // `record` names each copy in the store before it is made
    // (AppState::photoCopyRecord), so that one no saved design comes to own
    // is found at a later start however this run ends; empty: not named.
    PhotoIntake(EditSession& session, Files& files, JobRunner& jobs, QString record, QObject* parent = nullptr);

    // Copies the file at `path` into the library as the slot's new photo,
    // then decodes it and takes the automatic crop.
    void take(PhotoSlot slot, const QString& path);
    // Decodes the slot's named photo again.
    void decode(PhotoSlot slot);
    // Copies and decodings still to answer.
    int pending() const { return pending_; }

Q_SIGNALS:
    // The slot's photo is decoded; `autoCropped` when a photo just taken was
    // cropped to less than the whole frame.
    void ready(vt::PhotoSlot slot, bool autoCropped);
    // The copy or the decoding failed; `error` says why (empty: nothing to say).
    void failed(vt::PhotoSlot slot, vt::PhotoIntake::Stage stage, const QString& error);

private:
    void decodeNamed(PhotoSlot slot, bool taken);

    EditSession& session_;
    Files& files_;
    JobRunner& jobs_;
    QString record_;
    int pending_ = 0;
};

} // namespace vt
