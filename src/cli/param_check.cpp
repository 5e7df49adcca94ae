/*
 * Describes every parameter of each design kind and turns out-of-range or mistyped command-line
 * values into translated warning lines. paramInfo builds one ParamInfo per entry of a kind's
 * parameter table, taking the defaults from a default-constructed record. paramListing prints that
 * list as an aligned table or as JSON, and setWarnings checks each --set pair against it.
 * optionWarnings gathers the clamping notes for --tolerance and --light-per-mm together with the
 * --set warnings, while shortNumber writes each number with only the decimals it needs.
 */
#include "cli/param_check.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "core/build/build_job.h"
#include "core/kinds/figure.h"
#include "core/kinds/fixture.h"
#include "core/kinds/lamp.h"
#include "core/kinds/litho.h"
#include "core/kinds/monument.h"
#include "core/photo/tone_model.h"

namespace vt::cli {
namespace {

template <typename Record>
void describe(std::vector<ParamInfo>& out)
{
    // Defaults come from serialising a default-constructed Record, so every key in table() must
    // also appear in toJson's output, or at throws.
    const Json defaults = Record{}.toJson();
    for (const Param<Record>& p : Record::table()) {
        ParamInfo info{p.key, p.type, p.lo, p.hi, {}, defaults.at(p.key)};
        for (const std::string_view name : p.names)
            info.choices.emplace_back(name);
        out.push_back(std::move(info));
    }
}

std::string joined(const std::vector<std::string>& items, std::string_view separator)
{
    std::string out;
    for (const std::string& item : items)
        out.append(out.empty() ? "" : separator).append(item);
    return out;
}

// A value as it is typed after "--set KEY=": text bare, anything else as JSON.
std::string given(const Json& value)
{
    // An indent of -1 writes compact JSON, and invalid UTF-8 inside strings is replaced rather
    // than thrown on.
    return value.is_string() ? value.get<std::string>() : value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

// A default as the user would type it, numbers in the language's display form.
std::string shownDefault(const Json& value, const Tr& tr)
{
    return value.is_number() ? shortNumber(value.get<double>(), tr) : given(value);
}

void checkNumber(std::vector<std::string>& out, const std::string& option, double x, const ParamInfo& p, bool integer,
                 const Tr& tr)
{
    // Integers are rounded first, so only leaving the range warns: with lo 1 and hi 10, 3.4
    // becomes 3 silently, while 12 becomes 10 and is reported.
    const double used = std::clamp(integer ? std::round(x) : x, p.lo, p.hi);
    // For reals any change warns: with lo 0.5, a given 0.2 is used as 0.5 and reported.
    if (integer ? used == std::round(x) : used == x)
        return;
    out.push_back(tr("cli_clamped", {{"option", option},
                                     {"given", shortNumber(x, tr)},
                                     {"lo", shortNumber(p.lo, tr)},
                                     {"hi", shortNumber(p.hi, tr)},
                                     {"used", shortNumber(used, tr)}}));
}

} // namespace

std::vector<ParamInfo> paramInfo(DesignKind kind)
{
    std::vector<ParamInfo> out;
    // Each DesignKind has a case; a value outside the enum leaves the list empty.
    switch (kind) {
    case DesignKind::litho:
        describe<LithoParams>(out);
        break;
    case DesignKind::lamp:
        describe<LampParams>(out);
        break;
    case DesignKind::figure:
        describe<FigureParams>(out);
        break;
    case DesignKind::fixture:
        describe<FixtureParams>(out);
        break;
    case DesignKind::monument:
        describe<MonumentParams>(out);
        break;
    }
    return out;
}

std::string paramTypeName(ParamType type)
{
    switch (type) {
    case ParamType::real:
        return "real";
    case ParamType::integer:
        return "integer";
    case ParamType::flag:
        return "flag";
    case ParamType::choice:
        return "choice";
    case ParamType::factors:
        return "factors";
    }
    // Reached only for a value outside the enum.
    return "real";
}

std::string paramListing(DesignKind kind, bool json)
{
    const std::vector<ParamInfo> params = paramInfo(kind);
    if (json) {
        Json list = Json::array();
        for (const ParamInfo& p : params) {
            Json row{{"key", p.key}, {"type", paramTypeName(p.type)}};
            // factors shares the numeric bounds because setWarnings checks each of its elements
            // against the same lo and hi.
            if (p.type == ParamType::real || p.type == ParamType::integer || p.type == ParamType::factors) {
                // Integer bounds are cast so that the JSON shows 3 rather than 3.0.
                row["min"] = p.type == ParamType::integer ? Json(static_cast<int>(p.lo)) : Json(p.lo);
                row["max"] = p.type == ParamType::integer ? Json(static_cast<int>(p.hi)) : Json(p.hi);
            }
            if (p.type == ParamType::factors)
                row["count"] = p.defaultValue.size();
            if (p.type == ParamType::choice)
                row["choices"] = p.choices;
            row["default"] = p.defaultValue;
            list.push_back(std::move(row));
        }
        return Json{{"kind", designKindName(kind)}, {"params", std::move(list)}}.dump(2) + "\n";
    }
    // Key names and values as they are typed after --set, so not translated.
    const Tr en("en");
    // The header row sits in rows so that it counts toward the column widths.
    std::vector<std::array<std::string, 4>> rows{{"KEY", "TYPE", "RANGE OR CHOICES", "DEFAULT"}};
    for (const ParamInfo& p : params) {
        std::string values;
        switch (p.type) {
        case ParamType::real:
        case ParamType::integer:
            values = shortNumber(p.lo, en) + " to " + shortNumber(p.hi, en);
            break;
        case ParamType::factors:
            values = std::to_string(p.defaultValue.size()) + " numbers, each " + shortNumber(p.lo, en) + " to " +
                     shortNumber(p.hi, en);
            break;
        case ParamType::flag:
            values = "true, false";
            break;
        case ParamType::choice:
            values = joined(p.choices, ", ");
            break;
        }
        rows.push_back({p.key, paramTypeName(p.type), values, shownDefault(p.defaultValue, en)});
    }
    // Only the first three columns are padded, each to its widest cell plus two spaces; DEFAULT
    // comes last and gets no trailing spaces.
    std::array<std::size_t, 3> width{};
    for (const auto& row : rows)
        for (std::size_t c = 0; c < width.size(); ++c)
            width[c] = std::max(width[c], row[c].size());
    std::string out;
    for (const auto& row : rows) {
        for (std::size_t c = 0; c < width.size(); ++c)
            out.append(row[c]).append(width[c] - row[c].size() + 2, ' ');
        out.append(row[3]).append("\n");
    }
    return out;
}

std::string shortNumber(double value, const Tr& tr, std::string_view unit)
{
    int decimals = 0;
    // Finds the fewest decimals, up to six, at which rounding reproduces the value within 1e-9
    // relative (absolute below 1). 0.25 fails at 0 decimals (0) and at 1 (0.3) and stops at 2, 40
    // stops at 0, and 1/3 runs to six.
    while (decimals < 6) {
        const double scale = std::pow(10.0, decimals);
        if (std::abs(std::round(value * scale) / scale - value) <= 1e-9 * std::max(1.0, std::abs(value)))
            break;
        ++decimals;
    }
    return formatNumber(value, decimals, tr.language(), unit);
}

std::vector<std::string> setWarnings(DesignKind kind, const std::vector<std::pair<std::string, Json>>& sets,
                                     const Tr& tr)
{
    const std::vector<ParamInfo> params = paramInfo(kind);
    std::vector<std::string> out;
    // Each pair is checked on its own, in order, so a key set twice with bad values warns twice.
    for (const auto& [key, value] : sets) {
        const std::string option = "--set " + key;
        const auto p = std::find_if(params.begin(), params.end(), [&](const ParamInfo& i) { return i.key == key; });
        if (p == params.end()) {
            out.push_back(tr("cli_set_unknown_key",
                             {{"option", option}, {"kind", designKindName(kind)}}));
            continue;
        }
        // The default is shown in every type-mismatch message, written as the user would type it.
        const std::string fallback = shownDefault(p->defaultValue, tr);
        switch (p->type) {
        case ParamType::real:
        case ParamType::integer:
            // A JSON boolean is not a number here, so "--set width=true" warns as not a number.
            if (!value.is_number())
                out.push_back(tr("cli_set_not_number", {{"option", option}, {"given", given(value)}, {"default", fallback}}));
            else
                checkNumber(out, option, value.get<double>(), *p, p->type == ParamType::integer, tr);
            break;
        case ParamType::flag:
            if (!value.is_boolean())
                out.push_back(tr("cli_set_not_flag", {{"option", option}, {"given", given(value)}, {"default", fallback}}));
            break;
        case ParamType::choice:
            if (!value.is_string() ||
                std::find(p->choices.begin(), p->choices.end(), value.get<std::string>()) == p->choices.end())
                out.push_back(tr("cli_set_not_choice", {{"option", option},
                                                        {"given", given(value)},
                                                        {"choices", joined(p->choices, ", ")},
                                                        {"default", fallback}}));
            break;
        case ParamType::factors: {
            // A factors value must be an array of numbers exactly as long as the default list;
            // only then is each element checked as a real against lo and hi.
            const bool list = value.is_array() && value.size() == p->defaultValue.size() &&
                              std::all_of(value.begin(), value.end(), [](const Json& e) { return e.is_number(); });
            if (!list) {
                out.push_back(tr("cli_set_not_factors", {{"option", option},
                                                         {"given", given(value)},
                                                         {"count", std::to_string(p->defaultValue.size())},
                                                         {"default", fallback}}));
                break;
            }
            for (const Json& e : value)
                checkNumber(out, option, e.get<double>(), *p, false, tr);
            break;
        }
        }
    }
    return out;
}

std::vector<std::string> optionWarnings(const Options& o, const Tr& tr)
{
    std::vector<std::string> out;
    if (o.toleranceGiven) {
        // clamp returns its argument unchanged inside the range, so exact inequality means the
        // value was clamped.
        if (*o.toleranceGiven != o.files.tolerance) // clamped, else the same number
            out.push_back(tr("cli_clamped", {{"option", "--tolerance"},
                                             {"given", shortNumber(*o.toleranceGiven, tr, "mm")},
                                             {"lo", shortNumber(kMinTolerance, tr, "mm")},
                                             {"hi", shortNumber(kMaxTolerance, tr, "mm")},
                                             {"used", shortNumber(o.files.tolerance, tr, "mm")}}));
        // The tolerance shapes only compact meshes, so a clamped tolerance with a full mesh gets
        // both warnings.
        if (o.files.mesh != MeshDetail::compact)
            out.push_back(tr("cli_tolerance_unused"));
    }
    // Both sides divide the same given percent by 100, so the exact comparison fails only when
    // clampLightPerMm changed the value.
    if (o.lightPerMmGiven && o.lightPerMm && *o.lightPerMmGiven / 100 != *o.lightPerMm)
        out.push_back(tr("cli_clamped", {{"option", "--light-per-mm"},
                                         {"given", shortNumber(*o.lightPerMmGiven, tr, "%")},
                                         {"lo", shortNumber(kMinLightPerMm * 100, tr, "%")},
                                         {"hi", shortNumber(kMaxLightPerMm * 100, tr, "%")},
                                         {"used", shortNumber(*o.lightPerMm * 100, tr, "%")}}));
    // --set pairs are checked only when o.kind names a design kind, so the test pieces and
    // --design add no --set warnings here.
    if (const auto kind = designKindFromName(o.kind)) {
        std::vector<std::string> sets = setWarnings(*kind, o.sets, tr);
        out.insert(out.end(), sets.begin(), sets.end());
    }
    return out;
}

} // namespace vt::cli
