#!/usr/bin/env bash
# Puts each damaged module of expected.tsv beside the sound ones of a copy of
# the filter's install folder and checks that filterhost leaves it out with
# its reason and runs the rest: "effects" exits with the expected status,
# names the module with a message matching its pattern and still lists every
# sound effect (and the module's sound one where it has one); a run of a
# sound module's effect is written; a run of the damaged effect is refused as
# unknown, naming the module. Never a crash.
#
#   fuzz/hostile/modules/run_hostile_modules.sh FILTERHOST PLUGIN_FOLDER DAMAGED_FOLDER
#
# DAMAGED_FOLDER holds the modules built from DamagedDescription.cpp; the
# others are written from a sound module by damage_module.py.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
[ $# -eq 3 ] || { sed -n '2,/^set -e/p' "$0" | sed '$d; s/^# \{0,1\}//' >&2; exit 2; }
filterhost=$1 plugin_folder=$2 damaged=$3

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
python3 "$here/damage_module.py" "$plugin_folder/KivoPlgs/Crispen.plug" "$work/damaged"
cp "$damaged"/*.plug "$work/damaged/"
python3 - "$work/in.png" <<'PY'
import struct, sys, zlib
def chunk(kind, data):
    return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data))
rows = b''.join(b'\0' + bytes((x * 40 + y * 20) % 256 for x in range(200) for _ in range(3)) for y in range(40))
png = b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', 200, 40, 8, 2, 0, 0, 0))
open(sys.argv[1], 'wb').write(png + chunk(b'IDAT', zlib.compress(rows)) + chunk(b'IEND', b''))
PY

failures=0
fail() {
  failures=$((failures + 1))
  printf 'FAIL %-30s %s\n' "$module" "$1"
  sed 's/^/     | /' "$log"
}
while IFS=$'\t' read -r module expected pattern kept what; do
  [[ -z $module || $module == \#* ]] && continue
  plugin=$work/plugin-$module
  "$here/../../../scripts/copy-install.sh" "$plugin_folder" "$plugin"
  cp "$work/damaged/$module" "$plugin/KivoPlgs/"
  log=$work/$module.log

  status=0
  "$filterhost" effects --plugin "$plugin/KivoStack.8bf" >"$log.out" 2>"$log" || status=$?
  cat "$log.out" >>"$log"
  if [ "$status" -ge 128 ] || grep -qE 'Sanitizer|runtime error:' "$log"; then
    fail "effects crashed or broke a sanitizer check (status $status)"; continue
  elif [ "$status" -ne "$expected" ]; then
    fail "effects: exit status $status, expected $expected"; continue
  elif ! grep -F "$module: " "$log" | grep -qE -- "$pattern"; then
    fail "effects: no message naming the module and matching: $pattern"; continue
  elif ! grep -q '^Gaussian Blur  \[Smoothing.plug\]' "$log.out" || ! grep -q '^Unsharp Mask  \[Crispen.plug\]' "$log.out"; then
    fail "effects: the sound modules' effects are not all listed"; continue
  elif [ "$kept" != - ] && ! grep -qF "$kept  [$module]" "$log.out"; then
    fail "effects: $kept of the module is not listed"; continue
  fi

  status=0
  "$filterhost" run --plugin "$plugin/KivoStack.8bf" --stack-text "Gaussian Blur,3;" "$work/in.png" "$work/out-$module.png" \
    >"$log" 2>&1 || status=$?
  if [ "$status" -ne 0 ] || [ ! -s "$work/out-$module.png" ]; then
    fail "a run of Gaussian Blur beside it: exit status $status"; continue
  fi
  if [ "$kept" != - ]; then
    status=0
    "$filterhost" run --plugin "$plugin/KivoStack.8bf" --stack-text "Damaged Effect;" "$work/in.png" \
      "$work/damaged-$module.png" >"$log" 2>&1 || status=$?
    if [ "$status" -ne 2 ] || ! grep -F "$module: " "$log" | grep -q 'left out' || ! grep -q 'unknown effect "Damaged Effect"' "$log"; then
      fail "a run of the damaged effect: exit status $status, expected 2 naming the module"; continue
    fi
  fi
  printf 'ok   %-30s %s  %s\n' "$module" "$expected" "$what"
done <"$here/expected.tsv"
[ "$failures" -eq 0 ]
