#!/usr/bin/env bash
# Sets up, builds both programs and runs the benchmark; arguments go to
# bench.py (see --help), e.g. --runs 5 --peer 'xclock=xclock -update 1'.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
"$root/scripts/build.sh"
exec /usr/bin/python3 "$root/bench/bench.py" "$@"
