#pragma once
#include "cli/options.h"

namespace vt::cli {

inline constexpr int kSuccess = 0;
inline constexpr int kFailed = 1;
inline constexpr int kUsageError = 2;

// Runs a parsed command; messages go to standard error, reports to standard output.
int run(const Options& options);

} // namespace vt::cli
