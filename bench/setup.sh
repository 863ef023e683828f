#!/usr/bin/env bash
# Installs the Debian packages of the benchmarks' peers (the Python bindings
# of the computer-vision, scientific and image-processing libraries they are
# compared with, and the vips command line for the end-to-end runs).
# Idempotent; runs as root or through sudo.
set -euo pipefail

packages=(python3-opencv python3-scipy python3-skimage libvips-tools)
installed=$(dpkg-query -W -f='${Status}\n' "${packages[@]}" 2>/dev/null | grep -c 'install ok installed' || true)
[ "$installed" -eq ${#packages[@]} ] && exit 0

if [ "$(id -u)" -eq 0 ]; then as_root=(); else as_root=(sudo); fi
echo "bench/setup.sh: installing ${packages[*]}" >&2
"${as_root[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${as_root[@]}" apt-get install -y -qq --no-install-recommends "${packages[@]}" >/dev/null
