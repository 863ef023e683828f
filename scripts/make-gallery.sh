#!/usr/bin/env bash
# The README's gallery: every effect on a small copy of the bundled photo,
# made by the real build through filterhost --stack-text.
#
#   scripts/make-gallery.sh [OUT_FOLDER [FILTERHOST [PLUGIN]]]
# writes OUT_FOLDER (default docs/gallery) with before.png, one PNG an effect
# and gallery.md, the README's table of them (which links docs/gallery).
set -euo pipefail
cd "$(dirname "$0")/.."
out=${1:-docs/gallery}
filterhost=${2:-build/bin/filterhost}
plugin=${3:-build/plugin/KivoStack.8bf}
mkdir -p "$out"

# Each effect with settings that show it (within its panel's bounds).
effects=(
  "Simplifier One,108,109,109,300,0;"
  "Simplifier Two,115,109,109,1000,20;"
  "Simplifier Three,108,4,48,480,4800;"
  "Simplifier HSV,115,109,109,300,0;"
  "Radial Simplifier,108,109,109,300,0;"
  "Radial Screen;"
  "Radial Blur;"
  "Highlights White,98,111,109,1000,0;"
  "Lowlights Black,98,99,109,1000,0;"
  "Highlights Colour,98,109,109,1000,0,1,10;"
  "Spread White,8;"
  "Spread Black,8;"
  "Gaussian Blur,4;"
  "Directional Blur,8,0;"
  "Unsharp Mask,3,4,4;"
)

# The top three quarters of the photo at a third of its size, each pixel
# the mean of a 3 x 3 block: 170 x 128.
python3 - samples/astronaut.png "$out/before.png" <<'PY'
import sys
sys.path.insert(0, 'scripts')
from pngfile import read_rgb, write_rgb
_, _, rows = read_rgb(sys.argv[1])
mean = lambda x, y, c: sum(rows[3 * y + j][(3 * x + i) * 3 + c] for j in range(3) for i in range(3)) // 9
write_rgb(sys.argv[2], 170, 128, lambda x, y: (mean(x, y, 0), mean(x, y, 1), mean(x, y, 2)))
PY

{
  echo "| effect | Stack text | result |"
  echo "|---|---|---|"
  echo "| (the photo) | | ![before](docs/gallery/before.png) |"
  for stack in "${effects[@]}"; do
    name=${stack%%[,;]*}
    file=$(echo "$name" | tr 'A-Z ' 'a-z-').png
    "$filterhost" run --plugin "$plugin" --png-level 9 --stack-text "$stack" "$out/before.png" "$out/$file"
    echo "| $name | \`$stack\` | ![$name](docs/gallery/$file) |"
  done
} >"$out/gallery.md"
echo "wrote $out"
