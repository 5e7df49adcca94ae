#pragma once
// The filaments a colour lithophane is printed in: each with a name, the
// colour its swatch shows and the fraction of light it lets through 1 mm per
// channel (red, green, blue, in linear light). Light through a stack of them
// is the product of each filament's per-mm light raised to its thickness.
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "core/params/failure.h"
#include "core/params/json.h"

namespace vt {

inline constexpr std::size_t kMaxFilaments = 8;
// Light through 1 mm per channel, as a file may give it.
inline constexpr double kMinFilamentLight = 0.01;
inline constexpr double kMaxFilamentLight = 0.99;

struct Filament {
    std::string name;
    std::array<std::uint8_t, 3> colour{};     // the swatch, sRGB
    std::array<double, 3> lightPerMm{};       // fraction let through 1 mm: red, green, blue
    bool operator==(const Filament&) const = default;
};

// White, Cyan, Magenta, Yellow with values typical of PLA, meant to be
// replaced by measured ones: the dyed filaments block the channel they absorb
// nearly whole within 1 mm (cyan lets through 2 % of red).
const std::vector<Filament>& defaultFilaments();

// A white filament lets through at least 20 % per mm in every channel, its
// weakest channel at least 80 % of its strongest: it can carry the relief.
bool isWhite(const Filament& f);

// The filament that carries the relief: the first white one, or -1 for none.
int reliefFilament(const std::vector<Filament>& filaments);

// "#RRGGBB" (upper-case hexadecimal) and back; the reader takes either case
// and refuses anything else.
std::string colourName(const std::array<std::uint8_t, 3>& colour);
Expected<std::array<std::uint8_t, 3>> colourFromName(std::string_view text);

// A JSON array of 1 to kMaxFilaments objects
// {"name": text, "colour": "#RRGGBB", "lightPerMm": [r, g, b]}, fractions in
// [kMinFilamentLight, kMaxFilamentLight], names not empty and distinct, at
// least one white. Anything else fails with the reason, naming the entry.
Expected<std::vector<Filament>> filamentsFromJson(const Json& value);
// The same read from text (the reason also covers text that is not JSON).
Expected<std::vector<Filament>> filamentsFromText(std::string_view text);
// The array filamentsFromJson reads, keys in that order.
Json filamentsToJson(const std::vector<Filament>& filaments);

} // namespace vt
