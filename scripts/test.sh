#!/usr/bin/env bash
# Sets up, builds and runs every test: unit tests on the simulated backend,
# and the end-to-end tests of the GTK program and of the .exe under Wine;
# then the unit tests again under the sanitizers (scripts/sanitize.sh),
# built at a lower priority while the main suite runs.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
"$root/scripts/build.sh"
mkdir -p "$root/build"
nice -n 10 "$root/scripts/sanitize.sh" build >"$root/build/asan-build.log" 2>&1 &
sanitized=$!
status=0
(cd "$root/build/native" && ctest --output-on-failure --parallel "$(nproc)" "$@") || status=$?
if wait "$sanitized"; then
  "$root/scripts/sanitize.sh" test || status=$?
else
  echo "test: the sanitizer build failed:" >&2
  tail -n 50 "$root/build/asan-build.log" >&2
  status=1
fi
exit "$status"
