#!/usr/bin/env bash
# Installs what is missing, builds the release programs and starts Vitrelle.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake --preset release
cmake --build --preset release
echo "The runnable program arrives with the command-line program, vitrelle-cli."
