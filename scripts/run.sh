#!/usr/bin/env bash
# Sets up, builds and starts the program (the GTK build) on this desktop.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
"$root/scripts/build.sh"
exec "$root/build/native/platform/gtk/VelkTime"
