#!/usr/bin/env bash
# Sets up, builds and runs every test: unit tests on the simulated backend,
# and the end-to-end tests of the GTK program and of the .exe under Wine.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
"$root/scripts/build.sh"
cd "$root/build/native"
ctest --output-on-failure --parallel "$(nproc)" "$@"
