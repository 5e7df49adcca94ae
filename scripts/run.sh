#!/usr/bin/env bash
# Installs what is missing, builds the release program and starts the Vitrelle
# window. Without a display it says so and runs a short demonstration of
# vitrelle-cli instead: a lithophane of the sample photo exported as STL and its
# preview rendered as a PNG.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake --preset release

if [[ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]]; then
  cmake --build --preset release --target vitrelle
  exec build/release/src/host/vitrelle "$@"
fi

echo "No display (neither DISPLAY nor WAYLAND_DISPLAY is set): the window cannot open here."
echo "Running the command-line demonstration instead."
echo
cmake --build --preset release --target vitrelle-cli

cli=build/release/src/cli/vitrelle-cli
photo=assets/samples/chelsea.jpg
out=build/demo
mkdir -p "$out"

"$cli" export litho --photo "$photo" --name Chelsea --out "$out" --lang en
"$cli" render litho --photo "$photo" --png "$out/Chelsea_preview.png" >/dev/null
echo
echo "The lithophane is in $(realpath "$out")/Chelsea.stl"
echo "Its preview, lit from behind, is $(realpath "$out")/Chelsea_preview.png"
