#!/usr/bin/env bash
# Installs what is missing, builds the release programs and writes the Debian
# package build/package/vitrelle_<version>_<arch>.deb with CPack. Install it
# with: apt-get install ./build/package/vitrelle_*.deb
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake --preset release
# Only what the package holds: the tests and benchmarks of the release tree are
# not needed for it.
cmake --build --preset release --target vitrelle vitrelle-cli vitrelle_packaging_files
cpack --config build/release/CPackConfig.cmake -B build/package
rm -rf build/package/_CPack_Packages
ls -l build/package/*.deb
