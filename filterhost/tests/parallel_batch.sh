#!/usr/bin/env bash
# The README's GNU parallel batch: eight filterhost processes over 32 images,
# sharing one install folder, give every image the bytes one process gives it.
#
#   parallel_batch.sh FILTERHOST INSTALL_FOLDER STACK_FILE WORK_FOLDER
# Exits 77 (skipped) without GNU parallel, or while the filter has no dialog
# that can load a Stack file.
set -euo pipefail
filterhost=$1 install=$2 stack=$3 work=$4
command -v parallel >/dev/null || { echo "GNU parallel not found"; exit 77; }
rm -rf "$work" && mkdir -p "$work/in" "$work/single" "$work/parallel"
"$(dirname "$0")/../../scripts/copy-install.sh" "$install" "$work/plugin"
printf '1:0:1:0:Custom:' >"$work/plugin/Data/KivoStack.dat"
plugin=$work/plugin/KivoStack.8bf

python3 - "$(dirname "$0")/../../scripts" "$work/in" <<'PY'
import sys
sys.path.insert(0, sys.argv[1])
from pngfile import write_rgb
for n in range(32):
    write_rgb(f'{sys.argv[2]}/image{n:02}.png', 192 + n, 96,
              lambda x, y: tuple(((x * (n + 3)) ^ (y * 5) ^ (c * 77)) % 256 for c in range(3)))
PY

status=0
"$filterhost" run --plugin "$plugin" --stack "$stack" "$work/in/image00.png" "$work/probe.png" 2>"$work/probe.txt" ||
  status=$?
if [ "$status" -eq 9 ] && grep -q "dialog did not open" "$work/probe.txt"; then
  echo "the filter's dialog cannot load a Stack file yet"; exit 77
fi
[ "$status" -eq 0 ] || { cat "$work/probe.txt"; exit 1; }

pairs=()
for image in "$work"/in/*.png; do pairs+=("$image" "$work/single/$(basename "$image")"); done
"$filterhost" run --plugin "$plugin" --stack "$stack" "${pairs[@]}"

# The README's example, as it stands there.
parallel -j 8 "$filterhost" run --plugin "$plugin" --stack "$stack" {} "$work/parallel/{/}" ::: "$work"/in/*.png

failures=0
for image in "$work"/in/*.png; do
  name=$(basename "$image")
  cmp -s "$work/single/$name" "$work/parallel/$name" || { echo "$name differs"; failures=$((failures + 1)); }
done
echo "$failures of 32 outputs differ"
exit $((failures != 0))
