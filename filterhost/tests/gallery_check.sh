#!/usr/bin/env bash
# The README's gallery is what the effects make now: the gallery made again by
# scripts/make-gallery.sh from this build has the committed one's pixels and
# table.
#
#   gallery_check.sh SOURCE_TREE FILTERHOST PLUGIN WORK_FOLDER
set -euo pipefail
source=$1 filterhost=$2 plugin=$3 work=$4
rm -rf "$work"
"$source/scripts/make-gallery.sh" "$work" "$filterhost" "$plugin" >/dev/null
failures=0
# Pixels, not bytes: the PNG encoder may change without the effects changing.
python3 - "$source/scripts" "$work" "$source/docs/gallery" <<'PY' || failures=$((failures + 1))
import os, sys
sys.path.insert(0, sys.argv[1])
from pngfile import read_rgb
stale = [name for name in sorted(os.listdir(sys.argv[2])) if name.endswith('.png') and
         (not os.path.exists(os.path.join(sys.argv[3], name)) or
          read_rgb(os.path.join(sys.argv[2], name)) != read_rgb(os.path.join(sys.argv[3], name)))]
for name in stale:
    print(f'docs/gallery/{name} is not what the effects make now')
sys.exit(1 if stale else 0)
PY
python3 - "$work/gallery.md" "$source/README.md" <<'PY' || failures=$((failures + 1))
import sys
table, readme = open(sys.argv[1]).read(), open(sys.argv[2]).read()
sys.exit(0 if table in readme else "the README's gallery table is not the one scripts/make-gallery.sh writes")
PY
[ "$failures" -eq 0 ] || echo "run scripts/make-gallery.sh and put docs/gallery/gallery.md into the README"
exit $((failures != 0))
