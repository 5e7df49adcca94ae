#!/usr/bin/env bash
# Installs what is missing, builds the release programs and runs a short
# demonstration of vitrelle-cli on the sample photo: a lithophane exported as
# STL and its preview rendered as a PNG.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake --preset release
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
