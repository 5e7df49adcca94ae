#pragma once
// What a drag and drop onto a screen may carry: one local photo file.
#include <QString>

#include <optional>

class QMimeData;

namespace vt {

// The local picture file a drag carries (its first URL, with a photo
// extension of Files::photoFilter), or none.
std::optional<QString> droppedPhoto(const QMimeData* data);

} // namespace vt
