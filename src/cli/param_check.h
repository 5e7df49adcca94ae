#pragma once
// What the command line knows about a kind's parameters, read from the kind's
// own table, and what it tells the user about the values it was given: a
// value clamped into its range, a key or a name the kind does not know, an
// option that has no effect. Each fact is one line, in the report's language.
#include <string>
#include <utility>
#include <vector>

#include "cli/options.h"
#include "core/build/design.h"
#include "core/params/json.h"
#include "core/params/param_table.h"
#include "l10n/strings.h"

namespace vt::cli {

// One key of a kind's parameter map as its table describes it.
struct ParamInfo {
    std::string key;
    ParamType type = ParamType::real;
    double lo = 0, hi = 0;            // real, integer, factors (each element)
    std::vector<std::string> choices; // choice: the names, in the enumeration's order
    Json defaultValue;                // as the kind's default map holds it
};

// Every key of the kind's parameter map, in the map's order.
std::vector<ParamInfo> paramInfo(DesignKind kind);

// "real", "integer", "flag", "choice" or "factors".
std::string paramTypeName(ParamType type);

// The listing `params KIND` prints: one aligned row per key with its type,
// range or choices and default; or, for `json`, one JSON object.
std::string paramListing(DesignKind kind, bool json);

// A number as short as it can be written exactly (up to six decimals), in the
// language's display form, with the unit after a blank when one is given.
std::string shortNumber(double value, const Tr& tr, std::string_view unit = {});

// One line per value of `--set` that is not used as given: a key the kind does
// not have, a value of the wrong type or an unknown name (the default is
// used), a number outside the key's range (clamped).
std::vector<std::string> setWarnings(DesignKind kind, const std::vector<std::pair<std::string, Json>>& sets,
                                     const Tr& tr);

// One line for each option changed or ignored: --tolerance and --light-per-mm
// clamped into their ranges, --tolerance without --mesh compact; then the
// lines of setWarnings for a kind named on the command line.
std::vector<std::string> optionWarnings(const Options& options, const Tr& tr);

} // namespace vt::cli
