#pragma once
// The undo and redo steps of one editing session.
//
// A step holds what the editing changes of a design: its parameters and both
// photo slots. A gesture — the moves of one slider drag, or of the lamp's
// silhouette — makes one step: beginGesture names the control before each of
// its moves, and the moves of the same control count as one step until
// endGesture (the pointer let go), another change or a step back or forth.
#include <optional>
#include <string>
#include <vector>

#include "core/build/design.h"
#include "core/photo/image_tools.h"
#include "core/params/json.h"

namespace vt {

// What editing changes of a design, and so what a history step restores and
// what is compared to tell an unsaved design from its stored version: the
// parameters and both photo slots (the name is the save's, not an edit's).
struct DesignSnapshot {
    Json params;
    std::string image, image2;
    CropRect crop, crop2;

    static DesignSnapshot of(const Design& design);
    void applyTo(Design& design) const;
    bool operator==(const DesignSnapshot&) const = default;
};

class EditHistory {
public:
    using Snapshot = DesignSnapshot;

    // The next change is a move of the control `key`.
    void beginGesture(std::string key);
    // The pointer let go: the next move, even of the same control, starts a step.
    void endGesture();
    // A change is about to be made to `before`; forgets the steps undone.
    void record(const Snapshot& before);

    // The step to go back (or forth) to from `current`, which becomes the
    // step to go the other way; none when there is none.
    std::optional<Snapshot> undo(const Snapshot& current);
    std::optional<Snapshot> redo(const Snapshot& current);

    bool canUndo() const { return !undo_.empty(); }
    bool canRedo() const { return !redo_.empty(); }

private:
    std::optional<Snapshot> step(std::vector<Snapshot>& from, std::vector<Snapshot>& to, const Snapshot& current);

    std::vector<Snapshot> undo_, redo_;
    std::string moving_;   // the control whose move is being made
    std::string openStep_; // the control whose gesture made the newest step, until it ends
};

} // namespace vt
