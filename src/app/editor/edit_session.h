#pragma once
// One editing session of a design, without a window: the working copy, its
// two photo slots with their decoded and cropped pictures, the undo and redo
// history, and whether anything is unsaved.
//
// The working copy is the session's own clone; the library gets a clone of it
// on save and never shares it. Whether the design is unsaved is read against
// the library's stored version, so that a step back or forth to what is
// stored is clean again. An edit counts as a change even where it lands on
// the stored values (a slider let go where it was), until a step back or
// forth or a save; a save whose write failed keeps the design unsaved until a
// later write gets through.
//
// Decoding photos is the caller's (it needs the picture codecs and runs on a
// worker); the session takes the decoded picture and keeps the slot's cropped
// pixels in step with the picture and the crop.
#include <QObject>

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "app/editor/edit_history.h"
#include "core/build/design.h"
#include "core/photo/image_tools.h"
#include "core/params/json.h"

namespace vt {

class AppState;

// The first photo, and the second one a two-photo monument takes from the side.
enum class PhotoSlot { front, side };
inline constexpr std::array kPhotoSlots{PhotoSlot::front, PhotoSlot::side};

class EditSession : public QObject {
    Q_OBJECT
public:
    // `design` is copied; `isNew` when it is not in the library yet.
    EditSession(AppState& state, const Design& design, bool isNew, QObject* parent = nullptr);

    const Design& design() const { return d_; }
    bool isNew() const { return isNew_; }

    // The slot's photo file name (empty while it has none) and crop.
    const std::string& photoName(PhotoSlot slot) const;
    const CropRect& crop(PhotoSlot slot) const;
    bool hasPhoto(PhotoSlot slot) const { return !photoName(slot).empty(); }
    // The slot's photo decoded for editing, whole, and cut by the slot's crop;
    // none until decoded or when it could not be.
    const std::optional<Pixels>& photo(PhotoSlot slot) const { return photo_[index(slot)]; }
    const std::optional<Pixels>& pixels(PhotoSlot slot) const { return pixels_[index(slot)]; }

    // Edits of the working copy; each makes a history step (the moves of one
    // gesture make one together).
    void setParams(Json params);
    // A new photo file for the slot, shown whole until its decoded picture
    // comes (setDecoded) and cropAutomatically proposes a crop.
    void setPhoto(PhotoSlot slot, const std::string& name);
    // A crop chosen by hand (normalised).
    void setCrop(PhotoSlot slot, const CropRect& rect);

    // The slot's photo decoded from the file `name`: false, and nothing taken,
    // when the slot holds another photo by now.
    bool setDecoded(PhotoSlot slot, const std::string& name, std::optional<Pixels> photo);
    // The crop proposed for the slot's decoded photo (the whole frame without one).
    CropRect proposedCrop(PhotoSlot slot) const;
    // Takes the proposed crop as part of the step that chose the photo; returns it.
    CropRect cropAutomatically(PhotoSlot slot);

    // The next change is a move of the control `key`; the pointer let go.
    void beginGesture(std::string key) { history_.beginGesture(std::move(key)); }
    void endGesture() { history_.endGesture(); }
    bool canUndo() const { return history_.canUndo(); }
    bool canRedo() const { return history_.canRedo(); }
    // One step back or forth: the slots whose photo file changed (their
    // pictures are to be decoded again), or none when there is no step.
    std::optional<std::vector<PhotoSlot>> undo();
    std::optional<std::vector<PhotoSlot>> redo();

    // The working copy was edited since the latest save or step back or
    // forth, differs from the library's stored version, there is none, or
    // the latest write of a save failed.
    bool dirty() const;
    // The library holds a design with this id.
    bool stored() const;
    // Whether the library's stored version uses this photo file.
    bool storedUses(const std::string& image) const;
    // Stores a clone of the working copy in the library, named `name` when
    // given; its write to the device ends later in saveEnded.
    void save(const std::optional<std::string>& name = std::nullopt);
    // A save's write has not ended yet.
    bool writing() const { return writing_; }

    // The photo files to delete when the editing ends: those copied in during
    // the session that the library does not use, and not the working copy's
    // own unless `discard`. Forgets them.
    std::vector<std::string> photosNotKept(bool discard);

Q_SIGNALS:
    // The working copy's parameters, name or photo files changed.
    void designChanged();
    // The slot's photo, crop or cropped pixels changed.
    void photoChanged(vt::PhotoSlot slot);
    // A step was made, undone or redone.
    void historyChanged();
    // The write of a save ended; `kept` false leaves the design unsaved.
    void saveEnded(bool ok, bool kept);

private:
    static std::size_t index(PhotoSlot slot) { return slot == PhotoSlot::side ? 1 : 0; }
    std::string& nameRef(PhotoSlot slot) { return slot == PhotoSlot::side ? d_.image2 : d_.image; }
    CropRect& cropRef(PhotoSlot slot) { return slot == PhotoSlot::side ? d_.crop2 : d_.crop; }
    // The one place the cropped pixels follow the photo and the crop.
    void updateCroppedPixels(PhotoSlot slot);
    void record();
    DesignSnapshot snapshot() const;
    std::optional<std::vector<PhotoSlot>> restore(const std::optional<DesignSnapshot>& step);
    void writeEnded(bool ok, quint64 upTo);

    AppState& state_;
    Design d_;
    bool isNew_;
    std::optional<Pixels> photo_[2];
    std::optional<Pixels> pixels_[2];
    EditHistory history_;
    bool writing_ = false;
    // The number of the state's save that carries the latest save here.
    quint64 awaitedSave_ = 0;
    bool writeFailed_ = false;
    // An edit was made since the latest save or step back or forth.
    bool edited_ = false;
    // Photos copied in during the session: the history may come back to them.
    std::vector<std::string> newPhotos_;
};

} // namespace vt
