#pragma once
// Which designs take photos and how a newly chosen photo is cropped, shared by
// the editor and the command-line program so both propose the same crop.
#include "core/build/design.h"
#include "core/photo/image_tools.h"
#include "core/params/json.h"

namespace vt {

// Lithophanes, figures and monuments are built from a photo; lamps and fixtures are not.
bool usesPhoto(DesignKind kind);

// The background tolerance for the automatic crop of the first or second photo:
// the figure's "tolerance", the monument's "tolerance" or "tolerance2", else 0.18.
double cropTolerance(DesignKind kind, const Json& params, bool second);

// The automatic crop for a photo just chosen: around the subject for every kind
// but lithophanes, which only lose plain black or white borders.
CropRect proposeCrop(DesignKind kind, const Json& params, const Pixels& photo, bool second);

} // namespace vt
