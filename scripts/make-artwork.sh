#!/usr/bin/env bash
# Regenerates assets/images/vitrelle_logo.jpg and vitrelle_banner.jpg from our
# own models (tools/artwork). Needs the packages of scripts/install-deps.sh.
# An optional argument names a folder for PNG copies of the two pictures.
# Builds in its own folder so that the usual build trees keep their options.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$root/build/artwork"
font=/usr/share/fonts/truetype/comfortaa/Comfortaa-Bold.ttf

launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release "${launcher[@]}" \
  -DVITRELLE_ARTWORK=ON -DVITRELLE_WERROR=ON -DVITRELLE_TESTS=OFF -DVITRELLE_BENCH=OFF
cmake --build "$build" --target vitrelle-artwork
mkdir -p "$root/assets/images" "$@"
"$build/tools/artwork/vitrelle-artwork" "$root/assets/samples/chelsea.jpg" "$font" "$root/assets/images" "$@"
echo "wrote $root/assets/images/vitrelle_logo.jpg and vitrelle_banner.jpg"
