#!/usr/bin/env bash
# Installs the GIMP 2.10 plug-in of a build tree (default: build) for the
# user: the folder plug-ins/kivo-stack of the GIMP profile, which is
# $GIMP2_DIRECTORY when set, else ~/.config/GIMP/2.10. The folder holds the
# plug-in program, the filter, its modules and their libraries; a reinstall
# keeps its Data folder (the last Stack and the saved Stack files).
set -euo pipefail
build=${1:-build}
profile=${GIMP2_DIRECTORY:-$HOME/.config/GIMP/2.10}
if [ ! -x "$build/plugin/kivo-stack" ]; then
  echo "install-gimp: $build holds no GIMP plug-in; build it with libgimp2.0-dev installed" >&2
  exit 1
fi
folder=$(sed -n 's/^KIVO_GIMP_PLUGIN_DIR:[A-Z]*=//p' "$build/CMakeCache.txt")
target="$profile/plug-ins/kivo-stack"
mkdir -p "$profile/plug-ins"
# Staged beside the target, so that the new folder replaces the old by a rename.
stage=$(mktemp -d "$profile/plug-ins/.kivo-stack-XXXXXX")
trap 'rm -rf "$stage"' EXIT
cmake --install "$build" --component gimp --prefix "$stage" >/dev/null
if [ -d "$target/Data" ]; then
  rm -rf "$stage/$folder/Data"
  mv "$target/Data" "$stage/$folder/Data"
fi
rm -rf "$target"
mv "$stage/$folder" "$target"
echo "installed $target"
