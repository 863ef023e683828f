#!/usr/bin/env bash
# filterhost run --dialog in a virtual X server, driven by real X input
# (xdotool): OK applies the test filter as a scripted OK does, Cancel writes
# nothing (exit 8).
#
#   dialog_run.sh FILTERHOST TEST_FILTER WORK_FOLDER
# Runs inside xvfb-run; exits 77 (skipped) without xdotool.
set -euo pipefail
filterhost=$1 filter=$2 work=$3
command -v xdotool >/dev/null || { echo "xdotool not found"; exit 77; }
rm -rf "$work" && mkdir -p "$work"
python3 - "$(dirname "$0")/../../scripts" "$work/in.png" <<'PY'
import sys
sys.path.insert(0, sys.argv[1])
from pngfile import write_rgb
write_rgb(sys.argv[2], 200, 120, lambda x, y: tuple((x * 7 + y + c * 50) % 256 for c in range(3)))
PY

# Runs the dialog and clicks the button whose centre is at (x, y) of the
# dialog's client area; answers filterhost's exit status.
run_and_click() {
  local out=$1 x=$2 y=$3 status=0
  "$filterhost" run --plugin "$filter" --dialog "$work/in.png" "$out" 2>>"$work/err.txt" &
  local pid=$!
  local window
  window=$(timeout 20 xdotool search --sync --onlyvisible --name '^Test Filter$' | head -1)
  sleep 0.3
  xdotool mousemove --window "$window" "$x" "$y" click 1
  wait "$pid" || status=$?
  return "$status"
}

failures=0
# OK: dialog units (140, 11) are pixels (210, 17); Cancel (140, 29) is (210, 47).
status=0; run_and_click "$work/ok.png" 210 17 || status=$?
if [ "$status" -ne 0 ] || [ ! -s "$work/ok.png" ]; then
  echo "OK: exit status $status, output $(ls "$work")"; failures=$((failures + 1))
fi
status=0; run_and_click "$work/cancel.png" 210 47 || status=$?
if [ "$status" -ne 8 ] || [ -e "$work/cancel.png" ] || ! grep -q "cancelled in the dialog" "$work/err.txt"; then
  echo "Cancel: exit status $status (expected 8)"; cat "$work/err.txt"; failures=$((failures + 1))
fi
# The click on OK gives what the same click in a script gives.
printf 'click 1\n' >"$work/ok.txt"
"$filterhost" run --plugin "$filter" --script "$work/ok.txt" "$work/in.png" "$work/scripted.png"
cmp "$work/ok.png" "$work/scripted.png" || failures=$((failures + 1))
exit $((failures != 0))
