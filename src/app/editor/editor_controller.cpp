/*
 * Runs one design's editing as a small state machine: each command (save, requestLeave,
 * exportDesign) checks state_ and either acts at once, asks the view through a signal and waits
 * for answerName or answerLeave, or waits for the session's saveEnded, which arrives in
 * writeEnded. Photos arrive through PhotoIntake, whose ready and failed signals land in photoReady
 * and photoFailed. previewWanted_ and intake_.pending() hold the preview back until no decode is
 * left. The export runs through ExportPath, moving exporting → handingOver → idle. Photo files the
 * library does not keep are deleted whenever the editor goes or is abandoned.
 */
#include "app/editor/editor_controller.h"

#include <algorithm>
#include <cctype>

#include "app/app_state.h"
#include "app/design_build.h"
#include "app/export_report.h"
#include "app/files.h"
#include "core/build/design_photos.h"

namespace vt {

namespace {

bool isBlank(const std::string& text)
{
    // An empty name counts as blank, since all_of on an empty range is true; the cast to unsigned
    // char keeps isspace defined for bytes above 127.
    return std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isspace(c) != 0; });
}

QString text(const std::string& utf8) { return QString::fromStdString(utf8); }

} // namespace

// The member order matters: session_ is built from services_, and intake_ from session_. preview_
// calls previewRequest only when it builds, so it always sees the current design.
EditorController::EditorController(EditorServices services, const Design& design, bool isNew, QObject* parent)
    : QObject(parent), services_(std::move(services)), session_(services_.state, design, isNew),
      intake_(session_, services_.files, services_.jobs, services_.state.photoCopyRecord()), preview_(services_.jobs, [this] { return previewRequest(); })
{
    // The default binds to services_.files, which lives in this object as long as the lambda does.
    if (!services_.deletePhoto)
        services_.deletePhoto = [files = &services_.files](const QString& name) { files->deletePhoto(name); };
    connect(&session_, &EditSession::saveEnded, this, &EditorController::writeEnded);
    connect(&intake_, &PhotoIntake::ready, this, &EditorController::photoReady);
    connect(&intake_, &PhotoIntake::failed, this, &EditorController::photoFailed);
}

Tr EditorController::tr() const { return services_.state.tr(); }

void EditorController::setState(State state)
{
    // An unchanged state emits nothing, so the view only hears real moves.
    if (state_ == state)
        return;
    state_ = state;
    Q_EMIT stateChanged(state);
}

// --- opening and photos

void EditorController::start(const QString& startPhoto)
{
    // A kind without photos has nothing to decode and is previewed at once.
    if (!usesPhoto(session_.design().kind)) {
        preview_.request(true);
        return;
    }
    previewWanted_ = true;
    if (!session_.hasPhoto(PhotoSlot::front)) {
        // While opening_ is set, a cancelled chooser or a failed front photo abandons the editor
        // instead of leaving it without a model.
        opening_ = true;
        if (startPhoto.isEmpty())
            choosePhoto(PhotoSlot::front);
        else
            takePhotoFile(PhotoSlot::front, startPhoto);
    } else {
        intake_.decode(PhotoSlot::front);
    }
    if (session_.hasPhoto(PhotoSlot::side))
        intake_.decode(PhotoSlot::side);
}

void EditorController::choosePhoto(PhotoSlot slot)
{
    // The chooser answers later; nullopt means it was cancelled, which abandons only during
    // opening and only for the front slot.
    services_.dialogs.openFile(Files::photoFilter(tr()), this, [this, slot](std::optional<QString> chosen) {
        if (chosen)
            takePhotoFile(slot, *chosen);
        else if (opening_ && slot == PhotoSlot::front)
            abandon();
    });
}

void EditorController::takePhotoFile(PhotoSlot slot, const QString& path) { intake_.take(slot, path); }

void EditorController::photoReady(PhotoSlot slot, bool autoCropped)
{
    if (slot == PhotoSlot::front)
        opening_ = false;
    if (autoCropped)
        Q_EMIT message(text(tr()("crop_auto_done")));
    previewWanted_ = true;
    previewWhenSettled();
}

void EditorController::photoFailed(PhotoSlot slot, PhotoIntake::Stage stage, const QString& error)
{
    if (stage == PhotoIntake::Stage::decode) {
        // The model on view was made from a photo the design no longer has.
        preview_.drop();
        // A side photo that failed leaves the front one, which still makes a model.
        previewWanted_ = true;
    }
    // A failure at another stage with an empty error shows no message.
    if (stage == PhotoIntake::Stage::decode || !error.isEmpty())
        Q_EMIT message(text(failureMessage(tr(), "photo_failed", error.toStdString())));
    if (opening_ && slot == PhotoSlot::front) {
        abandon();
        return;
    }
    previewWhenSettled();
}

void EditorController::previewWhenSettled()
{
    // With front and side both decoding, the first to end returns here while the other is still
    // pending; the last one to end, ready or failed, makes the single preview.
    if (intake_.pending() > 0 || !previewWanted_)
        return;
    previewWanted_ = false;
    preview_.request(true);
}

void EditorController::abandon()
{
    opening_ = false;
    deletePhotosNotKept(true);
    Q_EMIT abandoned();
}

// --- editing

void EditorController::setParams(Json params)
{
    session_.setParams(std::move(params));
    preview_.request(false);
}

void EditorController::setCrop(PhotoSlot slot, const CropRect& rect)
{
    session_.setCrop(slot, rect);
    preview_.request(true);
}

bool EditorController::undo() { return restored(session_.undo()); }

bool EditorController::redo() { return restored(session_.redo()); }

// nullopt means there was no step, so false. A slot the step left empty is not decoded. When
// nothing is pending the preview runs here; otherwise photoReady or photoFailed runs it through
// previewWanted_.
bool EditorController::restored(const std::optional<std::vector<PhotoSlot>>& changedPhotos)
{
    if (!changedPhotos)
        return false;
    // The photos the step changed are decoded again before the preview.
    for (const PhotoSlot slot : *changedPhotos)
        if (session_.hasPhoto(slot)) {
            intake_.decode(slot);
            previewWanted_ = true;
        }
    if (intake_.pending() == 0)
        preview_.request(true);
    return true;
}

std::optional<BuildRequest> EditorController::previewRequest() const
{
    const Design& design = session_.design();
    // With no decoded front photo a photo kind gives the feed nothing to build.
    if (usesPhoto(design.kind) && !session_.pixels(PhotoSlot::front))
        return std::nullopt;
    BuildRequest request = buildRequest(design.kind, design.params, session_.pixels(PhotoSlot::front), kFullFrame,
        session_.pixels(PhotoSlot::side), kFullFrame);
    applySettings(request, services_.state);
    return request;
}

// --- saving

QString EditorController::defaultName() const
{
    const auto& designs = services_.state.designs();
    const DesignKind kind = session_.design().kind;
    // With two lithophanes in the library, n is 2 and the proposed name gets 3; a design already
    // stored counts itself.
    const auto n = std::count_if(designs.begin(), designs.end(), [kind](const Design& d) { return d.kind == kind; });
    return text(tr()("name_" + std::string(designKindName(kind)), {{"n", std::to_string(n + 1)}}));
}

void EditorController::save(bool ask) { saveThen(ask, AfterSave::nothing); }

void EditorController::saveThen(bool ask, AfterSave after)
{
    if (state_ == State::awaitingName || state_ == State::awaitingLeaveDecision)
        return; // a question is open: it is answered first
    const bool blank = isBlank(session_.design().name);
    // A name is asked when it is blank, or with ask on a new design never stored. For example,
    // save(false) on a named new design stores it directly, while save(true) asks.
    if (!(blank || (ask && session_.isNew() && !session_.stored()))) {
        store(std::nullopt, after);
        return;
    }
    // Asking is only possible from idle; while a write is awaited the save is dropped silently.
    if (state_ != State::idle) {
        // The name would be asked over the export's own questions.
        if (state_ == State::exporting || state_ == State::handingOver)
            Q_EMIT message(text(tr()("export_wait")));
        return;
    }
    // afterName_ keeps the follow-up until answerName arrives.
    afterName_ = after;
    setState(State::awaitingName);
    Q_EMIT nameWanted(blank ? defaultName() : text(session_.design().name));
}

void EditorController::answerName(const std::optional<QString>& name)
{
    if (state_ != State::awaitingName)
        return;
    setState(State::idle);
    if (!name)
        return; // nothing saved: the export or the leaving it was for stops too
    const std::string trimmed = name->trimmed().toStdString();
    // A blank answer falls back to the proposed default name.
    store(trimmed.empty() ? defaultName().toStdString() : trimmed, afterName_);
}

void EditorController::store(const std::optional<std::string>& name, AfterSave after)
{
    // Going waits for the write to the device (writeEnded); the message and,
    // when it failed, the design unsaved again come with it.
    if (after == AfterSave::leave) {
        // These are set before session_.save so the state is in place when saveEnded arrives.
        afterWrite_ = AfterWrite::leaveIfKept;
        setState(State::awaitingWrite);
    }
    session_.save(name);
    // The export starts right after the save is requested, without waiting for the write.
    if (after == AfterSave::exportDesign)
        runExport();
}

void EditorController::writeEnded(bool ok, bool kept)
{
    // Every write end shows a message, even when nothing waits for it.
    Q_EMIT message(text(tr()(ok ? "saved" : "save_failed")));
    if (state_ != State::awaitingWrite)
        return;
    setState(State::idle);
    if (afterWrite_ == AfterWrite::leaveIfKept) {
        // A write that was not kept leaves the editor open in idle.
        if (kept) {
            deletePhotosNotKept(false);
            Q_EMIT leaveGranted();
        }
        return;
    }
    // Whether anything would be lost is known now.
    if (requestLeave())
        Q_EMIT leaveGranted();
}

// --- leaving

bool EditorController::requestLeave()
{
    switch (state_) {
    case State::exporting:
    case State::handingOver:
        // Going now would drop the file being made and its hand-over.
        Q_EMIT message(text(tr()("export_wait")));
        return false;
    case State::awaitingName:
    case State::awaitingLeaveDecision:
    case State::awaitingWrite:
        return false; // the question or the write answers first
    case State::idle:
        break;
    }
    // While the session is still writing, dirty() cannot yet be trusted, so going waits for
    // writeEnded.
    if (session_.writing()) {
        afterWrite_ = AfterWrite::askAgain;
        setState(State::awaitingWrite);
        return false;
    }
    if (!session_.dirty()) {
        deletePhotosNotKept(false);
        return true;
    }
    setState(State::awaitingLeaveDecision);
    Q_EMIT leaveDecisionWanted();
    return false;
}

void EditorController::answerLeave(LeaveAnswer answer)
{
    if (state_ != State::awaitingLeaveDecision)
        return;
    setState(State::idle);
    switch (answer) {
    case LeaveAnswer::stay:
        return;
    case LeaveAnswer::discard:
        deletePhotosNotKept(true);
        Q_EMIT leaveGranted();
        return;
    case LeaveAnswer::save:
        // ask is true, so a new unnamed design is asked its name before the write that going waits
        // for.
        saveThen(true, AfterSave::leave);
        return;
    }
}

void EditorController::deletePhotosNotKept(bool discard)
{
    // Until the editor goes, undo may come back to them.
    QStringList deleted;
    for (const std::string& name : session_.photosNotKept(discard)) {
        services_.deletePhoto(text(name));
        deleted.push_back(text(name));
    }
    // This is called once with every deleted name, even when the list is empty.
    services_.state.forgetPhotoCopies(deleted);
    // The preview is stopped because the editor is going.
    preview_.stop();
}

// --- export

bool EditorController::canExport() const
{
    return state_ != State::exporting && state_ != State::handingOver && preview_.preview() &&
           (!usesPhoto(session_.design().kind) || session_.pixels(PhotoSlot::front));
}

void EditorController::exportDesign()
{
    if (state_ != State::idle || !canExport())
        return;
    // A dirty design or one never stored is saved first; saveThen may ask a name, and store then
    // calls runExport.
    if (session_.dirty() || !session_.stored())
        saveThen(true, AfterSave::exportDesign);
    else
        runExport();
}

void EditorController::runExport()
{
    setState(State::exporting);
    Q_EMIT exportProgress(0);
    ExportOptions options;
    // Where a photo cannot be loaded again, the editor's own stands in.
    options.standIns = PhotoStandIns{session_.pixels(PhotoSlot::front), session_.pixels(PhotoSlot::side)};
    options.handOver = &services_.dialogs;
    options.files = services_.state.fileOptions();
    options.built = [this] {
        Q_EMIT exportProgress(1);
        setState(State::handingOver);
    };
    // The report language is read when the export ends, so a language change made meanwhile is
    // followed.
    options.reportLanguage = [this] { return tr(); };
    ExportPath(services_.files, services_.jobs, exportJob_)
        .run(ExportRequest{session_.design(), tr(), std::nullopt, std::nullopt, services_.state.lightPerMm(), false,
                           services_.state.filaments()},
             std::move(options), this, [this](const ExportOutcome& outcome) { exportDone(outcome); });
}

void EditorController::exportDone(const ExportOutcome& outcome)
{
    // The state returns to idle before the signals, so their handlers see the editor free again.
    setState(State::idle);
    // A cancelled hand-over says nothing: the files stay in the export folder.
    if (!outcome.ok() && outcome.end != ExportEnd::cancelled)
        Q_EMIT message(text(failureMessage(tr(), outcome.messageKey(), outcome.error)));
    Q_EMIT exportEnded(outcome);
}

} // namespace vt
