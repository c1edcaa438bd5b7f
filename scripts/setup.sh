#!/usr/bin/env bash
# Installs whatever the build and the tests need and is missing, on Debian,
# as root. Safe to run again: it does nothing when all is there.
set -euo pipefail

packages=(
  cmake ninja-build g++ pkg-config googletest libgtest-dev
  libgtk-3-dev libgtk-layer-shell-dev
  g++-mingw-w64-i686 binutils-mingw-w64-i686 file
  wine wine32:i386 fonts-wine
  xvfb openbox xdotool x11-utils imagemagick
  dbus dbus-x11 at-spi2-core python3-pyatspi
  procps strace
  dpkg-dev desktop-file-utils appstream lintian dex libgtk-3-bin gir1.2-gtk-3.0 python3-gi xterm
  librsvg2-bin librsvg2-common
  weston sway mutter xwayland grim x11-xserver-utils
  nsis icoutils
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
if [ "$(id -u)" -ne 0 ]; then
  echo "setup: these packages are missing and installing them needs root: ${missing[*]}" >&2
  exit 1
fi
if ! dpkg --print-foreign-architectures | grep -qx i386; then
  dpkg --add-architecture i386
fi
export DEBIAN_FRONTEND=noninteractive
apt-get -o DPkg::Lock::Timeout=1200 update -q
apt-get -o DPkg::Lock::Timeout=1200 install -y -q --no-install-recommends "${missing[@]}"
