#pragma once
// The built-in translation table, the translator `Tr` and the one function that
// formats every number the user sees. Qt-free: texts are UTF-8 std::strings.
#include <array>
#include <cstddef>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

namespace vt {

// The interface languages in table-column order; index 0 (Spanish) is the
// column used for any code not listed here.
inline constexpr std::array<std::string_view, 4> appLanguages{"es", "en", "fr", "de"};

// Position of `code` in appLanguages, or none (-1).
int languageIndex(std::string_view code);

// The interface language for a system language code: the code itself when it
// is one of appLanguages, else "en".
std::string interfaceLanguageFor(std::string_view systemCode);

// One row of the table: a key (ASCII letters and "_") and one UTF-8 text per
// language, in appLanguages order. Placeholders are names in braces ("{n}").
struct TranslationRow {
    std::string_view key;
    std::array<std::string_view, appLanguages.size()> texts;
};

// The whole table in its fixed order; constant for the life of the program.
std::span<const TranslationRow> translationTable();

// One placeholder value: every "{name}" in the text becomes `value`.
struct TrArg {
    std::string_view name;  // without braces
    std::string_view value; // already formatted (see formatNumber)
};

// Translator bound to one language. Cheap to copy; make a fresh one whenever the
// language may have changed.
class Tr {
public:
    explicit Tr(std::string_view language);

    // The text of `key` in this translator's language, or the key itself when the
    // table does not hold it. Each argument, in order, replaces every occurrence of
    // its placeholder (plain text, no escaping); placeholders without an argument
    // and arguments without a placeholder are left alone.
    std::string operator()(std::string_view key) const;
    std::string operator()(std::string_view key, std::initializer_list<TrArg> args) const;
    std::string operator()(std::string_view key, std::span<const TrArg> args) const;

    // The code this translator was made for (possibly one outside appLanguages).
    const std::string& language() const { return language_; }
    // The table column in use: the language's index, or 0 when it is not listed.
    std::size_t column() const { return column_; }

private:
    std::string language_;
    std::size_t column_ = 0;
};

// Formats a number for display: fixed-point with exactly `decimals` digits after
// the point (0 to 9), the exact binary value rounded to nearest with halves away
// from zero; a decimal comma for every language but "en"; no thousands separator;
// then, when `unit` is not empty, a blank and the unit ("mm", "°", "%").
// A result that rounds to zero carries no minus sign; a non-finite value shows as "–".
std::string formatNumber(double value, int decimals, std::string_view language, std::string_view unit = {});

} // namespace vt
