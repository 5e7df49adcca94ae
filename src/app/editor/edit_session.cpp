/*
 * Holds a cloned working design, two decoded photos with their cropped pixels, and an EditHistory,
 * and reports changes through Qt signals. Each edit calls record first, so the history gets the
 * state before the change; it then updates the design and refreshes the pixels through
 * updateCroppedPixels. Undo and redo swap snapshots and drop decoded photos whose file changed,
 * leaving decoding to the caller. Saving hands a clone to AppState and matches the later
 * saveFinished by its save count.
 */
#include "app/editor/edit_session.h"

#include <algorithm>
#include <utility>

#include "app/app_state.h"
#include "core/build/design_photos.h"

namespace vt {

EditSession::EditSession(AppState& state, const Design& design, bool isNew, QObject* parent)
    : QObject(parent), state_(state), d_(design.clone()), isNew_(isNew)
{
    // writeEnded hears the end of every save in the state, not just this session's, so it filters
    // by awaitedSave_.
    connect(&state_, &AppState::saveFinished, this, &EditSession::writeEnded);
}

const std::string& EditSession::photoName(PhotoSlot slot) const
{
    return slot == PhotoSlot::side ? d_.image2 : d_.image;
}

const CropRect& EditSession::crop(PhotoSlot slot) const { return slot == PhotoSlot::side ? d_.crop2 : d_.crop; }

// --- edits

void EditSession::setParams(Json params)
{
    record();
    d_.params = std::move(params);
    Q_EMIT designChanged();
}

void EditSession::setPhoto(PhotoSlot slot, const std::string& name)
{
    record();
    // Both the old and the new name go into newPhotos_, since undo or redo can bring either back;
    // photosNotKept later sorts out which ones the library does not use.
    newPhotos_.push_back(photoName(slot));
    nameRef(slot) = name;
    newPhotos_.push_back(name);
    // A new photo starts uncropped. cropAutomatically does not call record, so the proposed crop
    // joins this same step.
    cropRef(slot) = kFullFrame;
    // The picture decoded so far is another file's.
    photo_[index(slot)].reset();
    updateCroppedPixels(slot);
    Q_EMIT designChanged();
}

void EditSession::setCrop(PhotoSlot slot, const CropRect& rect)
{
    record();
    cropRef(slot) = normCrop(rect);
    updateCroppedPixels(slot);
}

bool EditSession::setDecoded(PhotoSlot slot, const std::string& name, std::optional<Pixels> photo)
{
    if (photoName(slot) != name)
        return false; // a newer photo took the slot meanwhile: its own decoding answers
    photo_[index(slot)] = std::move(photo);
    updateCroppedPixels(slot);
    return true;
}

CropRect EditSession::proposedCrop(PhotoSlot slot) const
{
    const std::optional<Pixels>& decoded = photo(slot);
    return decoded ? proposeCrop(d_.kind, d_.params, *decoded, slot == PhotoSlot::side) : kFullFrame;
}

CropRect EditSession::cropAutomatically(PhotoSlot slot)
{
    const CropRect rect = proposedCrop(slot);
    cropRef(slot) = rect;
    updateCroppedPixels(slot);
    return rect;
}

void EditSession::updateCroppedPixels(PhotoSlot slot)
{
    const std::optional<Pixels>& decoded = photo(slot);
    pixels_[index(slot)] = decoded ? std::optional<Pixels>(decoded->crop(crop(slot))) : std::nullopt;
    Q_EMIT photoChanged(slot);
}

// --- history

DesignSnapshot EditSession::snapshot() const { return DesignSnapshot::of(d_); }

void EditSession::record()
{
    edited_ = true;
    history_.record(snapshot());
    Q_EMIT historyChanged();
}

std::optional<std::vector<PhotoSlot>> EditSession::undo() { return restore(history_.undo(snapshot())); }

std::optional<std::vector<PhotoSlot>> EditSession::redo() { return restore(history_.redo(snapshot())); }

std::optional<std::vector<PhotoSlot>> EditSession::restore(const std::optional<DesignSnapshot>& step)
{
    if (!step)
        return std::nullopt;
    std::vector<PhotoSlot> reload;
    // Only slots whose file name differs lose their decoded picture; a step that changes only the
    // crop re-cuts the picture already held.
    if (step->image != d_.image)
        reload.push_back(PhotoSlot::front);
    if (step->image2 != d_.image2)
        reload.push_back(PhotoSlot::side);
    step->applyTo(d_);
    for (const PhotoSlot slot : reload)
        photo_[index(slot)].reset();
    edited_ = false;
    Q_EMIT designChanged();
    for (const PhotoSlot slot : kPhotoSlots)
        updateCroppedPixels(slot);
    Q_EMIT historyChanged();
    return reload;
}

// --- saving

bool EditSession::stored() const { return state_.designById(d_.id) != nullptr; }

bool EditSession::dirty() const
{
    const Design* stored = state_.designById(d_.id);
    return edited_ || writeFailed_ || !stored || DesignSnapshot::of(*stored) != snapshot() || stored->name != d_.name;
}

bool EditSession::storedUses(const std::string& image) const
{
    const Design* stored = state_.designById(d_.id);
    return stored && (stored->image == image || stored->image2 == image);
}

void EditSession::save(const std::optional<std::string>& name)
{
    if (name)
        d_.name = *name;
    d_.updated = designTimeNow();
    writing_ = true;
    edited_ = false;
    state_.saveDesign(d_.clone());
    // Read after saveDesign, so the count includes this save; a saveFinished with a smaller upTo
    // belongs to an earlier write.
    awaitedSave_ = state_.savesStarted();
    Q_EMIT designChanged();
}

void EditSession::writeEnded(bool ok, quint64 upTo)
{
    if (!writing_ || upTo < awaitedSave_)
        return; // a write that does not carry this session's save
    writing_ = false;
    // A store that could not be opened at start is never written: what is
    // saved lives for this run only, as the home screen says.
    const bool kept = ok || state_.storageFailed();
    // A failed write counts as kept when storage was unavailable from the start, so dirty() does
    // not stay true for a store that will never be written.
    writeFailed_ = !kept;
    Q_EMIT saveEnded(ok, kept);
}

std::vector<std::string> EditSession::photosNotKept(bool discard)
{
    std::vector<std::string> candidates = std::exchange(newPhotos_, {});
    if (discard) {
        candidates.push_back(d_.image);
        candidates.push_back(d_.image2);
    }
    std::vector<std::string> notKept;
    // A name is returned only if it is non-empty, unused by the stored version, not the working
    // copy's own unless discarding, and listed once. For example, picking a.jpg then b.jpg and
    // keeping b gives candidates "", a, a, b and the result a.
    for (const std::string& name : candidates)
        if (!name.empty() && !storedUses(name) && (discard || (name != d_.image && name != d_.image2)) &&
            std::find(notKept.begin(), notKept.end(), name) == notKept.end())
            notKept.push_back(name);
    return notKept;
}

} // namespace vt
