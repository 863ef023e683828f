#!/usr/bin/env bash
# Copies an install folder for a test of its own: the filter, its modules
# and an empty Data folder. The source's Data folder is left out: another
# run may be writing its data file (a temporary file renamed into place)
# while the copy is made.
#
#   scripts/copy-install.sh FROM TO
set -euo pipefail
[ $# -eq 2 ] || { echo "usage: $0 FROM TO" >&2; exit 2; }
from=$1 to=$2
mkdir -p "$to/Data"
cp "$from/KivoStack.8bf" "$to/"
cp -r "$from/KivoPlgs" "$to/"
