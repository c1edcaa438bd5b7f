#!/usr/bin/env bash
# Sets up, builds and makes the Debian package of the Linux program:
# build/native/package/velktime_<version>_<arch>.deb. Install it with
#   apt install ./build/native/package/velktime_<version>_<arch>.deb
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
"$root/scripts/build.sh"
cd "$root/build/native"
cpack --config CPackConfig.cmake >/dev/null
ls "$root"/build/native/package/velktime_*.deb
