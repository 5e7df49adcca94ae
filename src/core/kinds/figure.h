#pragma once
// Relief figures: the photo's brightness becomes the height of a surface whose
// outline is the photo's subject (or the whole rectangle, or a circle). A
// figure stands upright on a foot, lies flat as a keychain with a ring, or is a
// round medallion with a raised rim. Millimetres; the result stands on the bed.
#include <array>
#include <optional>
#include <string_view>

#include "core/photo/image_tools.h"
#include "core/params/json.h"
#include "core/params/param_table.h"
#include "core/kinds/litho.h"
#include "core/mesh/mesh.h"

namespace vt {

enum class FigureMode { stand, keychain, medal };

// Names as stored in parameter maps, indexed by the enumeration's value.
inline constexpr std::array<std::string_view, 3> kFigureModeNames{"stand", "keychain", "medal"};
inline std::string_view figureModeName(FigureMode m) { return kFigureModeNames[static_cast<std::size_t>(m)]; }

// A design's figure parameters. The member defaults are the defaults of a new design.
struct FigureParams {
    FigureMode mode = FigureMode::stand;
    double size = 100;        // mm, 25 … 250: height standing, longer side of a keychain, medal diameter
    double relief = 2;        // mm, 0 … 6: height added by full brightness
    double base = 2.5;        // mm, 1.2 … 6: plate under the relief
    double tolerance = 0.18;  // 0.04 … 0.5: background removal tolerance
    bool removeBg = true;     // cut the subject out of its background
    double brightness = 0;    // −0.5 … 0.5
    double contrast = 1;      // 0.5 … 2
    bool invert = false;      // dark parts high

    // Every key of the map in its order, with type, range and slider; fromJson,
    // toJson and clamping follow it.
    static std::span<const Param<FigureParams>> table();
    // Never fails: a non-map reads as empty, bad or missing entries take their
    // defaults, reals are clamped to their ranges, the mode is matched by name.
    static FigureParams fromJson(const Json& map);
    // Every key, in the order of the fields; the mode by name, flags as booleans.
    Json toJson() const;

    Tone tone() const { return {brightness, contrast, invert}; }
};

// Height in mm of a surface point of brightness `lum` (0 black … 1 white):
// base + relief · tone level, so full brightness (or full darkness when
// inverted) adds the whole relief.
double figureHeight(const FigureParams& params, double lum);

// The figure's mesh, standing on the bed. `pixels` is the (cropped) photo,
// `cell` the grid step in mm (positive). The relief is a sheet of about
// size / cell cells on a side: its back is flat, its front follows the photo.
// - stand: upright in the x–z plane, the relief growing towards −y, on a foot
//   5 mm wider than the subject on each side and 28 mm deep;
// - keychain: lying flat, a ring (2.6 mm hole) just above the subject's top;
// - medal: a lying disc of the photo's centred square, framed by a ~2 mm rim
//   of full height.
// When nothing of the subject survives the mask the mesh is empty: no foot,
// ring or placing. With `compact` (a tolerance in mm) the relief is a compact
// sheet, its height within that of the full grid's; without, the full grid.
// `progress` follows the compact planning.
Mesh buildFigure(const FigureParams& params, const Pixels& pixels, double cell,
                 std::optional<double> compact = std::nullopt, const Progress& progress = {});

} // namespace vt
