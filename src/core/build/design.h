#pragma once
// A design: one entry of the user's library. Its parameter map stays a plain
// ordered JSON object, read through the kind's parameter record only where a
// generator or panel needs typed values, so unknown keys and values of the
// wrong type survive a load and a save unchanged.
#include <array>
#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "core/photo/image_tools.h"
#include "core/params/json.h"

namespace vt {

enum class DesignKind { litho, lamp, figure, fixture, monument };

// Names as stored and transmitted, indexed by the enumeration's value.
inline constexpr std::array<std::string_view, 5> kDesignKindNames{"litho", "lamp", "figure", "fixture", "monument"};
inline constexpr std::array<DesignKind, 5> kDesignKinds{DesignKind::litho, DesignKind::lamp, DesignKind::figure,
                                                        DesignKind::fixture, DesignKind::monument};
inline std::string_view designKindName(DesignKind k) { return kDesignKindNames[static_cast<std::size_t>(k)]; }
// The kind whose name is exactly `name` (case matters), or nothing.
std::optional<DesignKind> designKindFromName(std::string_view name);

// Local wall-clock instants are kept to the microsecond.
using DesignTime = std::chrono::sys_time<std::chrono::microseconds>;
DesignTime designTimeNow();

// "YYYY-MM-DDTHH:MM:SS.fff" in local time without a zone designator; six
// fractional digits instead of three when the microseconds within the
// millisecond are not zero.
std::string formatLocalTime(DesignTime t);
// Reads an ISO 8601 date-time: "YYYY-MM-DD" or "YYYYMMDD", optionally followed
// by 'T' or ' ' and "HH[:MM[:SS[.f…]]]" (or "HHMMSS"), and optionally "Z" or
// "±HH[:MM]"; without a zone it is local time. Fractions beyond the
// microsecond are cut. Out-of-range fields give nothing. An hour that the
// local clock shows twice (the end of summer time) reads as its first pass.
std::optional<DesignTime> parseLocalTime(std::string_view text);

// What the constructor takes besides id and kind; every field may be left out:
// Design("d1", DesignKind::lamp, {.name = "Vase", .image = "a.jpg"}).
// (Every member has an initializer so that designated initializers may skip any.)
struct DesignInit {
    std::string name{};
    std::optional<Json> params{}; // missing or not an object: the kind's default map
    std::string image{};
    std::string image2{};
    CropRect crop = kFullFrame;  // passed through normCrop
    CropRect crop2 = kFullFrame; // passed through normCrop
    std::optional<DesignTime> updated{}; // missing: now
};

// Fields in the order of the JSON form. `id` and `kind` are set when the
// design is made and never change afterwards; the editor changes the rest.
struct Design {
    std::string id;     // made by the application state; empty when none was read
    DesignKind kind = DesignKind::litho;
    std::string name;   // empty until named
    Json params;        // the kind's parameter map, an ordered object
    std::string image;  // file name of the first photo's stored copy, or empty
    std::string image2; // the second photo (two-photo monuments), or empty
    CropRect crop = kFullFrame;
    CropRect crop2 = kFullFrame;
    DesignTime updated{};

    Design(std::string id, DesignKind kind, DesignInit init = {});

    // Never fails: a non-object reads as an empty object; an unknown "kind"
    // is litho; non-string texts are empty; "params" is taken as is when it is
    // an object and is the kind's default map otherwise; crops go through
    // normCrop; an "updated" that is not a readable date-time is now.
    static Design fromJson(const Json& value);
    // {"id", "kind", "name", "params", "image", "image2", "crop", "crop2",
    // "updated"} in this order; crops as four reals.
    Json toJson() const;
    // An independent design with the same values (fromJson of toJson).
    Design clone() const;

    // The kind's default map, written by its parameter record's toJson.
    static Json defaultParams(DesignKind kind);

    bool operator==(const Design&) const = default;
};

} // namespace vt
