#!/usr/bin/env bash
# A long apply stopped from its progress window in a virtual X server, with
# real X input (xdotool): the filter's dialog opens on a 12-megapixel photo
# with a slow Stack restored from the data file, OK starts the apply, and the
# progress window's Cancel button (then Esc) stops it. Each time: exit
# status 8, no output, no buffer left, and no settings warning (the host
# chooses the settings backend itself). The window is saved to SCREENSHOTS.
#
#   progress_cancel_run.sh FILTERHOST INSTALL_FOLDER WORK_FOLDER SCREENSHOTS
# Runs inside xvfb-run; exits 77 (skipped) without xdotool or xwd.
set -euo pipefail
filterhost=$1 install=$2 work=$3 screenshots=$4
for tool in xdotool xwd; do command -v "$tool" >/dev/null || { echo "$tool not found"; exit 77; }; done
rm -rf "$work" && mkdir -p "$work" "$screenshots"
"$(dirname "$0")/../../scripts/copy-install.sh" "$install" "$work/plugin"
plugin=$work/plugin/KivoStack.8bf
photo=$work/a-photograph-whose-file-name-is-far-too-long-for-any-caption-12mp.png
python3 - "$photo" <<'PY'
import random, struct, sys, zlib
width, height = 4000, 3000
rows = [b'\0' + random.Random(seed).randbytes(width * 3) for seed in range(61)]
chunk = lambda kind, data: struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data))
raw = b''.join(rows[y % len(rows)] for y in range(height))
with open(sys.argv[1], 'wb') as file:
    file.write(b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', width, height, 8, 2, 0, 0, 0))
               + chunk(b'IDAT', zlib.compress(raw, 1)) + chunk(b'IEND', b''))
PY
unset GSETTINGS_BACKEND
scripts=$(dirname "$0")/../../scripts
. "$(dirname "$0")/../../hostkit/tests/dialog_steps.sh"

cancel_with() {
  # The dialog opens with the Stack host window 5 applied last.
  printf '5:0:1:1:Custom:Simplifier One,108,109,109,100000,0;' >"$work/plugin/Data/KivoStack.dat"
  "$filterhost" run --plugin "$plugin" --host-window 5 --dialog "$photo" "$work/out.png" 2>"$work/err.txt" &
  pid=$!
  trap 'kill "$pid" 2>/dev/null || true' EXIT
  # A loaded machine, or the sanitizers, may take long to open the windows.
  find_dialog 180 || { echo "cancel by $1: the dialog did not open"; exit 1; }
  sleep 1
  xdotool mousemove --window "$dialog" 289 32 click 1  # OK
  progress=$(timeout 180 xdotool search --sync --onlyvisible --name '^Applying the Stack to ' | head -1) ||
    { echo "cancel by $1: no progress window"; cat "$work/err.txt"; exit 1; }
  sleep 1
  # The caption fits: the file name shortened in the middle.
  caption=$(xdotool getwindowname "$progress")
  [ "$caption" = "Applying the Stack to a-photograph-whos...caption-12mp.png" ] ||
    { echo "the progress window is captioned \"$caption\""; exit 1; }
  [ "$1" != button ] || screenshot "$screenshots/progress-window.png"
  case $1 in
    button) xdotool mousemove --window "$progress" 311 46 click 1 ;;
    escape) xdotool windowfocus --sync "$progress" key Escape ;;
  esac
  status=0
  wait "$pid" || status=$?
  trap - EXIT
  cat "$work/err.txt"
  if [ "$status" -ne 8 ] || [ -e "$work/out.png" ]; then
    echo "cancel by $1: exit status $status (expected 8), or an output was written"; exit 1
  fi
  grep -q "cancelled in the progress window; $work/out.png is not written" "$work/err.txt" ||
    { echo "cancel by $1: not reported as a cancel in the progress window"; exit 1; }
  if grep -qi "buffer\|warning\|critical" "$work/err.txt"; then echo "cancel by $1: more was said"; exit 1; fi
  echo "cancel by $1: exit status 8, nothing written"
}
cancel_with button
cancel_with escape
