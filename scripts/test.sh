#!/usr/bin/env bash
# Installs what is missing, builds everything (benchmarks included) with
# warnings as errors, runs every test, then runs each benchmark once with a
# minimal time so that none can stop building or running unnoticed.
# Pass a ctest label to run only those tests: bash scripts/test.sh fast
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake --preset ci
cmake --build --preset ci
if (($#)); then
  ctest --preset ci --parallel "$(nproc)" --label-regex "$1"
  exit 0
fi
ctest --preset ci --parallel "$(nproc)"

# One short pass of every benchmark: the figures are not looked at here, only
# that each program runs to its end without an error.
failed=0
for bench in build/ci/bench/bench_*; do
  [[ -x "$bench" && -f "$bench" ]] || continue
  if ! QT_QPA_PLATFORM=offscreen "$bench" --benchmark_min_time=0.001 >"$bench.log" 2>&1 ||
      grep -q "ERROR OCCURRED" "$bench.log"; then
    echo "benchmark failed: $bench (see $bench.log)" >&2
    failed=1
  fi
done
exit "$failed"
