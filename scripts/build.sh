#!/usr/bin/env bash
# Configures and builds everything into build/: the GTK program, the tests
# and, through the native tree, the Windows .exe.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cmake -S "$root" -B "$root/build/native" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELK_REQUIRE_ALL=ON >/dev/null
cmake --build "$root/build/native" --parallel
