/*
 * Holds the built-in filaments and reads and writes filament lists as JSON, each entry giving a
 * name, a #RRGGBB colour and per-channel light through 1 mm. filamentsFromText parses,
 * filamentsFromJson checks the list and filamentFromJson each entry, and every error names the
 * filament by its 1-based position. reliefFilament picks the first filament isWhite accepts, and a
 * list with none is refused. filamentsToJson writes the same three keys in the form
 * filamentFromJson reads.
 */
#include "core/photo/filament.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace vt {

const std::vector<Filament>& defaultFilaments()
{
    // A function-local static, built on the first call and returned by reference afterwards.
    static const std::vector<Filament> filaments{
        {"White", {0xF4, 0xF4, 0xF0}, {0.50, 0.50, 0.48}},
        {"Cyan", {0x00, 0x9F, 0xDF}, {0.02, 0.60, 0.75}},
        {"Magenta", {0xD8, 0x1B, 0x7E}, {0.55, 0.02, 0.50}},
        {"Yellow", {0xF6, 0xD3, 0x00}, {0.85, 0.78, 0.03}},
    };
    return filaments;
}

bool isWhite(const Filament& f)
{
    const auto [lo, hi] = std::minmax_element(f.lightPerMm.begin(), f.lightPerMm.end());
    // A filament is white when its weakest channel is at least 0.2 and at least 0.8 of its
    // strongest: (0.6, 0.6, 0.5) passes since 0.5 ≥ 0.48; (0.9, 0.9, 0.6) fails since 0.6 < 0.72.
    return *lo >= 0.2 && *lo >= 0.8 * *hi;
}

int reliefFilament(const std::vector<Filament>& filaments)
{
    // The first match wins, so with two white filaments the later one is treated as a colour
    // filament by stackModel.
    for (std::size_t i = 0; i < filaments.size(); ++i)
        if (isWhite(filaments[i]))
            return static_cast<int>(i);
    return -1;
}

std::string colourName(const std::array<std::uint8_t, 3>& c)
{
    // Room for '#', six hex digits and the terminator.
    char text[8];
    std::snprintf(text, sizeof text, "#%02X%02X%02X", c[0], c[1], c[2]);
    return text;
}

Expected<std::array<std::uint8_t, 3>> colourFromName(std::string_view text)
{
    auto digit = [](char c) {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    };
    // The length is checked before any text[] read, keeping every index in range; "#0a0B0c" reads
    // as (10, 11, 12), with either letter case.
    if (text.size() != 7 || text[0] != '#')
        return fail("the colour is not written #RRGGBB");
    std::array<std::uint8_t, 3> c{};
    for (std::size_t i = 0; i < 3; ++i) {
        const int hi = digit(text[1 + 2 * i]), lo = digit(text[2 + 2 * i]);
        if (hi < 0 || lo < 0)
            return fail("the colour is not written #RRGGBB");
        c[i] = static_cast<std::uint8_t>(hi * 16 + lo);
    }
    return c;
}

namespace {

Expected<Filament> filamentFromJson(const Json& e)
{
    if (!e.is_object())
        return fail("it is not an object");
    Filament f;
    const auto name = e.find("name");
    // An empty name is refused, as is a missing or non-string one.
    if (name == e.end() || !name->is_string() || name->get_ref<const std::string&>().empty())
        return fail("it has no name");
    f.name = name->get<std::string>();
    const auto colour = e.find("colour");
    if (colour == e.end() || !colour->is_string())
        return fail("it has no colour");
    auto rgb = colourFromName(colour->get_ref<const std::string&>());
    if (!rgb)
        return tl::unexpected(rgb.error());
    f.colour = *rgb;
    const auto light = e.find("lightPerMm");
    if (light == e.end() || !light->is_array() || light->size() != 3)
        return fail("lightPerMm is not a list of three numbers");
    for (std::size_t c = 0; c < 3; ++c) {
        const Json& x = (*light)[c];
        if (!x.is_number())
            return fail("lightPerMm is not a list of three numbers");
        const double v = x.get<double>();
        // Bounds are inclusive; a value outside them is dumped into the message as JSON text.
        if (!(v >= kMinFilamentLight && v <= kMaxFilamentLight))
            return fail("lightPerMm holds " + x.dump() + ", outside 0.01 to 0.99");
        f.lightPerMm[c] = v;
    }
    return f;
}

} // namespace

Expected<std::vector<Filament>> filamentsFromJson(const Json& value)
{
    if (!value.is_array())
        return fail("the filaments are not a JSON array");
    if (value.empty())
        return fail("the list holds no filament");
    // The size limit is checked before any entry is parsed.
    if (value.size() > kMaxFilaments)
        return fail("the list holds " + std::to_string(value.size()) + " filaments, more than " +
                    std::to_string(kMaxFilaments));
    std::vector<Filament> out;
    for (std::size_t i = 0; i < value.size(); ++i) {
        auto f = filamentFromJson(value[i]);
        if (!f)
            return fail("filament " + std::to_string(i + 1) + ": " + f.error().reason);
        // Names are compared exactly, case included, against every earlier entry.
        for (const Filament& before : out)
            if (before.name == f->name)
                return fail("filament " + std::to_string(i + 1) + ": the name \"" + f->name + "\" is used twice");
        out.push_back(std::move(*f));
    }
    // Checked only after every entry has passed, so per-entry errors are reported first.
    if (reliefFilament(out) < 0)
        return fail("no filament is white (every channel at least 0.2, the weakest at least 0.8 of the strongest)");
    return out;
}

Expected<std::vector<Filament>> filamentsFromText(std::string_view text)
{
    // Every parse failure becomes the same message; the parser's own detail is not passed on.
    const std::optional<Json> value = parseJson(text);
    if (!value)
        return fail("the file is not JSON");
    return filamentsFromJson(*value);
}

Json filamentsToJson(const std::vector<Filament>& filaments)
{
    Json list = Json::array();
    for (const Filament& f : filaments) {
        Json e = Json::object();
        e["name"] = f.name;
        e["colour"] = colourName(f.colour);
        e["lightPerMm"] = Json::array({f.lightPerMm[0], f.lightPerMm[1], f.lightPerMm[2]});
        list.push_back(std::move(e));
    }
    return list;
}

} // namespace vt
