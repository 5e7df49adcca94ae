/*
 * Keeps undo and redo stacks of design snapshots and merges a gesture's repeated moves into one
 * step. beginGesture sets moving_, and the next record consumes it. openStep_ remembers which
 * gesture pushed the newest undo entry, so a later record with the same key adds nothing and the
 * step keeps the snapshot from before the gesture's first move.
 */
#include "app/editor/edit_history.h"

#include <utility>

namespace vt {

DesignSnapshot DesignSnapshot::of(const Design& design)
{
    return {design.params, design.image, design.image2, design.crop, design.crop2};
}

void DesignSnapshot::applyTo(Design& design) const
{
    design.params = params;
    design.image = image;
    design.image2 = image2;
    design.crop = crop;
    design.crop2 = crop2;
}

void EditHistory::beginGesture(std::string key) { moving_ = std::move(key); }

void EditHistory::endGesture() { openStep_.clear(); }

void EditHistory::record(const Snapshot& before)
{
    const std::string gesture = std::exchange(moving_, {});
    if (!gesture.empty() && gesture == openStep_ && !undo_.empty())
        return; // a further move of the gesture that made the newest step
    undo_.push_back(before);
    redo_.clear();
    // A change made outside any gesture leaves openStep_ empty, so the next change always makes
    // its own step.
    openStep_ = gesture;
}

std::optional<EditHistory::Snapshot> EditHistory::undo(const Snapshot& current) { return step(undo_, redo_, current); }

std::optional<EditHistory::Snapshot> EditHistory::redo(const Snapshot& current) { return step(redo_, undo_, current); }

std::optional<EditHistory::Snapshot> EditHistory::step(std::vector<Snapshot>& from, std::vector<Snapshot>& to,
                                                       const Snapshot& current)
{
    if (from.empty())
        return std::nullopt;
    to.push_back(current);
    Snapshot back = std::move(from.back());
    from.pop_back();
    moving_.clear();
    openStep_.clear();
    return back;
}

} // namespace vt
