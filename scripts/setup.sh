#!/usr/bin/env bash
# Installs the Debian packages the build and the tests use; with --tests also
# GIMP 2.10 and libgimp, for the GIMP plug-in and its tests (the plug-in is
# built only where libgimp is installed), and openbox, the window manager
# whose maximise the dialog's GTK test uses. Idempotent: only missing packages
# are installed. Runs as root or through sudo.
set -euo pipefail

packages=(
  build-essential cmake pkg-config
  libgtest-dev
  libpng-dev libjpeg-dev libtiff-dev zlib1g-dev libexiv2-dev libdeflate-dev
  libgtk-3-dev xvfb xauth xdotool x11-apps
  python3-pil exiv2
  parallel
  clang libclang-rt-14-dev
)
if [ "${1:-}" = "--tests" ]; then
  packages+=(gimp libgimp2.0-dev openbox)
fi

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$package")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -eq 0 ]; then as_root=(); else as_root=(sudo); fi
echo "setup: installing ${missing[*]}" >&2
"${as_root[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${as_root[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
