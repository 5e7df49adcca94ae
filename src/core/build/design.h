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
#include <vector>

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

// A member of a stored design this version does not read, kept to be written
// back as it was: its key, its value's text byte for byte, and the known key
// it followed (empty when it came first).
struct KeptMember {
    std::string key;
    std::string value;
    std::string after;
    bool operator==(const KeptMember&) const = default;
};

// What a stored design entry held beyond what this version reads: a kind it
// does not make, or keys of the design it does not know. The entry's text is written back unchanged while the design is;
// once edited, the unknown keys are written back around the known ones.
struct StoredEntry {
    std::string text;            // the entry exactly as stored
    Json readAs;                 // the known fields as read from it
    std::string kind;            // the "kind" as stored
    bool newerKind = false;      // a kind this version does not make
    std::vector<KeptMember> unknown;
    bool operator==(const StoredEntry&) const = default;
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
    // Set only for a design read from an entry with content this version does
    // not know.
    std::optional<StoredEntry> stored{};

    Design(std::string id, DesignKind kind, DesignInit init = {});

    // Never fails: a non-object reads as an empty object; an unknown "kind"
    // is litho; non-string texts are empty; "params" is taken as is when it is
    // an object and is the kind's default map otherwise; crops go through
    // normCrop; an "updated" that is not a readable date-time is now.
    //
    // A "kind" that is text naming none of the kinds, and keys of the design
    // this version does not read, are kept (in `stored`) to be written back unchanged;
    // `text` is the value's text as stored, when the caller has it, so that
    // it comes back byte for byte.
    static Design fromJson(const Json& value, std::string_view text = {});
    // {"id", "kind", "name", "params", "image", "image2", "crop", "crop2",
    // "updated"} in this order; crops as four reals. A design made by a newer
    // version gives its stored entry; unknown keys go back after the known
    // key they followed.
    Json toJson() const;
    // The JSON text of toJson as the library stores it; an entry with unknown
    // content that was not changed since it was read is its stored text,
    // byte for byte.
    std::string toText() const;
    // An independent design with the same values, unknown content included.
    Design clone() const;

    // Stored with a kind this version does not make: it is listed and may be
    // deleted, never opened, built or exported (its fields other than id,
    // name and photos mean nothing here).
    bool madeByNewerVersion() const { return stored && stored->newerKind; }
    // The kind's name as stored ("vase" for a kind of a newer version).
    std::string kindName() const;

    // The kind's default map, written by its parameter record's toJson.
    static Json defaultParams(DesignKind kind);

    bool operator==(const Design&) const = default;

private:
    // The JSON form of the fields this version reads.
    Json knownJson() const;
};

} // namespace vt
