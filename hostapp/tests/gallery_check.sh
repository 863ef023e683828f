#!/usr/bin/env bash
# The README's gallery is what the effects make now: the gallery made again by
# scripts/make-gallery.sh from this build equals the committed one, pictures
# and table.
#
#   gallery_check.sh SOURCE_TREE FILTERHOST PLUGIN WORK_FOLDER
set -euo pipefail
source=$1 filterhost=$2 plugin=$3 work=$4
rm -rf "$work"
"$source/scripts/make-gallery.sh" "$work" "$filterhost" "$plugin" >/dev/null
failures=0
for made in "$work"/*.png; do
  cmp -s "$made" "$source/docs/gallery/$(basename "$made")" ||
    { echo "docs/gallery/$(basename "$made") is not what the effects make now"; failures=$((failures + 1)); }
done
python3 - "$work/gallery.md" "$source/README.md" <<'PY' || failures=$((failures + 1))
import sys
table, readme = open(sys.argv[1]).read(), open(sys.argv[2]).read()
sys.exit(0 if table in readme else "the README's gallery table is not the one scripts/make-gallery.sh writes")
PY
[ "$failures" -eq 0 ] || echo "run scripts/make-gallery.sh and put docs/gallery/gallery.md into the README"
exit $((failures != 0))
