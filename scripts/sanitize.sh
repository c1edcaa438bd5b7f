#!/usr/bin/env bash
# The unit tests (those of the simulated backend and the GTK backend's own)
# built with AddressSanitizer and UndefinedBehaviorSanitizer, in a tree of
# their own, build/asan; any report fails the run.
#
#   scripts/sanitize.sh          build, then run them
#   scripts/sanitize.sh build    only build (scripts/test.sh does this while
#                                the main suite runs)
#   scripts/sanitize.sh test     only run them
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
tree="$root/build/asan"
step=${1:-all}

if [ "$step" = all ] || [ "$step" = build ]; then
  flags="-O1 -g -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined"
  cmake -S "$root" -B "$tree" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
    -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" >/dev/null
  cmake --build "$tree" --target velk_tests velk_gtk_tests
fi
if [ "$step" = all ] || [ "$step" = test ]; then
  cd "$tree"
  # Leaks are reported too; a sanitizer's report ends the test with an error.
  ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0} \
  UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1} \
    ctest -L unit -E '^tests\.labels$' --output-on-failure --parallel "$(nproc)"
fi
