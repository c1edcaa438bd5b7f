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
  nsis icoutils osslsigncode openssl e2fsprogs
  # other desktops the GTK program is tried on: panels, window managers,
  # and the locales below (xterm above is the window typed into)
  tint2 fluxbox xfwm4 xfce4-panel locales
  # the desktops people use most: KDE Plasma, LXQt, MATE, GNOME Shell,
  # Cinnamon, icewm (plasma-desktop brings Plasma's desktop shell, marco's
  # settings live in mate-settings-daemon-common); wmctrl makes a window
  # full-screen
  kwin-x11 kwin-wayland plasma-workspace plasma-desktop lxqt-panel marco mate-panel
  mate-settings-daemon-common gnome-shell cinnamon cinnamon-session icewm wmctrl
  # KWin on Wayland gives its output only to its own screenshot tool, a Qt
  # program that needs Qt's Wayland platform there
  kde-spectacle qtwayland5
  # their sessions, which run the login entries
  lxqt-session mate-session-manager gnome-session
  # GIO's remote-file module, as every GNOME, Cinnamon or MATE desktop has
  # it: the program must not start its daemon nor its threads
  gvfs
  # GIO's settings store and the desktop's schemas, through which GTK on
  # Wayland reads the desktop's font and theme: the program must still find
  # that module of GIO's
  dconf-gsettings-backend gsettings-desktop-schemas
  # the screen reader the accessibility tests listen to, and the speech
  # service it talks to (its dummy output module, silent through libao)
  orca speech-dispatcher libao4
)

# Locales the end-to-end tests run the program in: one with a decimal comma,
# one written right to left.
locales=(de_DE ar_EG)

need_root() {
  if [ "$(id -u)" -ne 0 ]; then
    echo "setup: $1 needs root" >&2
    exit 1
  fi
}

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  need_root "installing ${missing[*]}"
  if ! dpkg --print-foreign-architectures | grep -qx i386; then
    dpkg --add-architecture i386
  fi
  export DEBIAN_FRONTEND=noninteractive
  apt-get -o DPkg::Lock::Timeout=1200 update -q
  apt-get -o DPkg::Lock::Timeout=1200 install -y -q --no-install-recommends "${missing[@]}"
fi

absent=()
for l in "${locales[@]}"; do
  locale -a | grep -qx "$l.utf8" || absent+=("$l")
done
if [ ${#absent[@]} -gt 0 ]; then
  need_root "generating the locales ${absent[*]}"
  for l in "${absent[@]}"; do
    # Uncommented where Debian lists it, added where it does not.
    sed -i "s/^# *\($l\.UTF-8 UTF-8\)/\1/" /etc/locale.gen
    grep -qx "$l.UTF-8 UTF-8" /etc/locale.gen || echo "$l.UTF-8 UTF-8" >> /etc/locale.gen
  done
  locale-gen
fi
