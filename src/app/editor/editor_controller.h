#pragma once
// The editor without its window: one design's editing session, its photos
// coming in, its live preview, saving with a name, the guard against leaving
// with unsaved changes, and the export. Everything that waits — a name, an
// answer to the leave question, the write of a save, an export — is a state
// of its own, and each command or answer moves from one state to the next in
// one place; the view is told through signals what to ask and what to show.
//
// States (the photos and the preview come and go in any of them):
//   idle                  nothing is waited for
//   awaitingName          the view asks for the design's name (nameWanted)
//   awaitingLeaveDecision the view asks whether to save before going
//   awaitingWrite         going waits for the write of a save to end
//   exporting             the export is being built and written
//   handingOver           the written files are being handed over and reported
#include <QObject>
#include <QString>

#include <functional>
#include <optional>
#include <string>

#include "app/editor/edit_session.h"
#include "app/editor/export_path.h"
#include "app/editor/photo_intake.h"
#include "app/editor/preview_feed.h"

namespace vt {

class AppState;
class FileDialogs;
class Files;
class JobRunner;

// What the editor reaches outside itself; each must outlive it.
struct EditorServices {
    AppState& state;
    Files& files;
    // The chooser of photos and of where exported files go.
    FileDialogs& dialogs;
    JobRunner& jobs;
    // Deletes a photo file the library no longer needs, and forgets whatever
    // shows it; Files::deletePhoto when none.
    std::function<void(const QString& name)> deletePhoto;
};

class EditorController : public QObject {
    Q_OBJECT
public:
    enum class State { idle, awaitingName, awaitingLeaveDecision, awaitingWrite, exporting, handingOver };
    // The answers to the leave question.
    enum class LeaveAnswer { stay, discard, save };

    // `design` is copied into the session; `isNew` when it is not in the library yet.
    EditorController(EditorServices services, const Design& design, bool isNew, QObject* parent = nullptr);

    State state() const { return state_; }
    const EditSession& session() const { return session_; }
    const PreviewFeed& preview() const { return preview_; }

    // Opening: decodes the photos, or asks for the first one of a photo kind
    // (taken from `startPhoto` when given); then the first preview. Without a
    // first photo there is nothing to make: abandoned.
    void start(const QString& startPhoto = {});
    // The panel's complete new parameter map; previewed after the delay.
    void setParams(Json params);
    // The next change is a move of the control `key`; the pointer let go.
    void beginGesture(std::string key) { session_.beginGesture(std::move(key)); }
    void endGesture() { session_.endGesture(); }
    // Asks the chooser for a photo for the slot, then takes it.
    void choosePhoto(PhotoSlot slot);
    // Takes the file at `path` (chosen, dropped) as the slot's photo.
    void takePhotoFile(PhotoSlot slot, const QString& path);
    // A crop chosen by hand; previewed at once.
    void setCrop(PhotoSlot slot, const CropRect& rect);
    // Builds a preview after the delay, or at once.
    void requestPreview(bool now) { preview_.request(now); }
    // One step back or forth; false when there is none.
    bool undo();
    bool redo();
    // Stores the working copy in the library; with `ask`, a new design is
    // asked its name even when it has one (a blank name is always asked).
    void save(bool ask);
    // The name asked for by nameWanted, or none when the question was cancelled.
    void answerName(const std::optional<QString>& name);
    // True when the editor may go at once. Otherwise it stays: it says why,
    // asks (leaveDecisionWanted) or waits for a write, and leaveGranted
    // follows when going may go on after all.
    bool requestLeave();
    void answerLeave(LeaveAnswer answer);
    // The export: saves first when needed, builds, hands over, reports.
    void exportDesign();
    // Stops the export's build: it ends cancelled, with no file of it and no
    // temporary left in the export folder. Only while the build runs: once
    // the files are written, the hand-over has a cancel of its own.
    void cancelExport();
    // A model is on view, made from the photos held, and no export runs.
    bool canExport() const;
    // "Lithophane 3" for the third lithophane of the library.
    QString defaultName() const;

    void setPreviewJob(PreviewFeed::Job job) { preview_.setJob(std::move(job)); }
    void setExportJob(ExportJob job) { exportJob_ = job; }

Q_SIGNALS:
    void stateChanged(vt::EditorController::State state);
    // Ask for the design's name, offering `proposed`; answerName answers.
    void nameWanted(const QString& proposed);
    // Ask whether to save before going; answerLeave answers.
    void leaveDecisionWanted();
    // Going, asked for earlier, may go on now.
    void leaveGranted();
    // There is no first photo: the editor goes without asking, nothing saved.
    void abandoned();
    // A short message for the user.
    void message(const QString& text);
    // How far the export has come, from 0 (started) to 1 (built and written).
    void exportProgress(double done);
    // The export ended; a failure has been reported through message already.
    void exportEnded(const vt::ExportOutcome& outcome);

private:
    // What a save was asked for, done once it is stored.
    enum class AfterSave { nothing, exportDesign, leave };
    // What going does once the write it waits for has ended.
    enum class AfterWrite { askAgain, leaveIfKept };

    void setState(State state);
    void saveThen(bool ask, AfterSave after);
    void store(const std::optional<std::string>& name, AfterSave after);
    void writeEnded(bool ok, bool kept);
    void runExport();
    void exportDone(const ExportOutcome& outcome);
    void photoReady(PhotoSlot slot, bool autoCropped);
    void photoFailed(PhotoSlot slot, PhotoIntake::Stage stage, const QString& error);
    // Previews once no photo is on its way, when one is wanted.
    void previewWhenSettled();
    bool restored(const std::optional<std::vector<PhotoSlot>>& changedPhotos);
    // Deletes the photo files the library does not keep; see EditSession::photosNotKept.
    void deletePhotosNotKept(bool discard);
    // Nothing to make without a first photo.
    void abandon();
    std::optional<BuildRequest> previewRequest() const;
    Tr tr() const;

    EditorServices services_;
    EditSession session_;
    PhotoIntake intake_;
    PreviewFeed preview_;
    ExportJob exportJob_ = &exportJob;
    // The running export's build, to cancel it.
    ExportHandle exportHandle_;
    State state_ = State::idle;
    AfterSave afterName_ = AfterSave::nothing;
    AfterWrite afterWrite_ = AfterWrite::askAgain;
    // The first photo of a design without one is being asked for.
    bool opening_ = false;
    // A photo on its way ends in a preview.
    bool previewWanted_ = false;
};

} // namespace vt
