#pragma once
// Parameter maps, designs and job requests are JSON values that keep their key
// order and keep integers (3) apart from reals (3.0).
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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

namespace vt {

// One member of a JSON object exactly as it was written: the key (decoded)
// and the value's text, byte for byte.
struct JsonMemberText {
    std::string key;
    std::string_view value;
};

namespace json_text_detail {

inline bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

inline std::size_t skipSpace(std::string_view text, std::size_t pos)
{
    while (pos < text.size() && isSpace(text[pos]))
        ++pos;
    return pos;
}

// The end of the value starting at `pos` (a string, object, array, number
// or literal); the text is JSON that has been parsed already.
inline std::size_t valueEnd(std::string_view text, std::size_t pos)
{
    int depth = 0;
    bool inString = false;
    for (std::size_t i = pos; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\\')
                ++i;
            else if (c == '"') {
                inString = false;
                if (depth == 0)
                    return i + 1;
            }
        } else if (c == '"') {
            inString = true;
        } else if (c == '{' || c == '[') {
            ++depth;
        } else if (c == '}' || c == ']') {
            if (depth == 0)
                return i; // the end of a number or literal before its container's end
            if (--depth == 0)
                return i + 1;
        } else if (depth == 0 && (c == ',' || isSpace(c))) {
            return i;
        }
    }
    return text.size();
}

// Calls `each(keyText, valueText)` for the members of an object, or the
// elements of an array (keyText empty), in written order.
template <class Each>
bool forEachItem(std::string_view text, char open, char close, Each&& each)
{
    std::size_t pos = skipSpace(text, 0);
    if (pos >= text.size() || text[pos] != open)
        return false;
    pos = skipSpace(text, pos + 1);
    while (pos < text.size() && text[pos] != close) {
        std::string_view keyText;
        if (open == '{') {
            const std::size_t keyEnd = valueEnd(text, pos);
            keyText = text.substr(pos, keyEnd - pos);
            pos = skipSpace(text, keyEnd);
            if (pos >= text.size() || text[pos] != ':')
                return false;
            pos = skipSpace(text, pos + 1);
        }
        const std::size_t end = valueEnd(text, pos);
        if (end == pos)
            return false;
        each(keyText, text.substr(pos, end - pos));
        pos = skipSpace(text, end);
        if (pos < text.size() && text[pos] == ',')
            pos = skipSpace(text, pos + 1);
    }
    return pos < text.size();
}

} // namespace json_text_detail

// The members of the object written in `text` (JSON that parseJson
// accepted), in written order; none when the text is not an object.
inline std::optional<std::vector<JsonMemberText>> objectMembersText(std::string_view text)
{
    std::vector<JsonMemberText> out;
    bool keysOk = true;
    const bool ok = json_text_detail::forEachItem(text, '{', '}', [&](std::string_view keyText, std::string_view value) {
        const Json key = Json::parse(keyText, nullptr, false);
        if (!key.is_string()) {
            keysOk = false;
            return;
        }
        out.push_back({key.get<std::string>(), value});
    });
    if (!ok || !keysOk)
        return std::nullopt;
    return out;
}

// The elements of the array written in `text`, in order; none when the text
// is not an array.
inline std::optional<std::vector<std::string_view>> arrayElementsText(std::string_view text)
{
    std::vector<std::string_view> out;
    if (!json_text_detail::forEachItem(text, '[', ']', [&](std::string_view, std::string_view value) {
            out.push_back(value);
        }))
        return std::nullopt;
    return out;
}

} // namespace vt
