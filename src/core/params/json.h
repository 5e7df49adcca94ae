#pragma once
// Parameter maps, designs and job requests are JSON values that keep their key
// order and keep integers (3) apart from reals (3.0).
#include <optional>
#include <string_view>

#include <nlohmann/json.hpp>

namespace vt {
using Json = nlohmann::ordered_json;

// Deeper nesting than any of our documents has; copying or destroying a
// value nested far deeper recurses until the stack runs out.
inline constexpr int kMaxJsonDepth = 64;

// Parses text from outside (the stored state, a parameter file): none when it
// is not JSON or nests deeper than maxDepth. Never throws.
inline std::optional<Json> parseJson(std::string_view text, int maxDepth = kMaxJsonDepth)
{
    bool tooDeep = false;
    const Json::parser_callback_t limitDepth = [&tooDeep, maxDepth](int depth, Json::parse_event_t, Json&) {
        if (depth > maxDepth)
            tooDeep = true;
        return !tooDeep;
    };
    Json value = Json::parse(text, limitDepth, /*allow_exceptions=*/false);
    if (tooDeep || value.is_discarded())
        return std::nullopt;
    return value;
}

} // namespace vt
