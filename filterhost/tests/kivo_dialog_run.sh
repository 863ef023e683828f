#!/usr/bin/env bash
# The filter's own dialog under filterhost run --dialog in a virtual X server,
# driven by real X input (xdotool) as a user drives it: Gaussian Blur picked
# in the stack window and added, its slider dragged, the preview waited for,
# OK. The output, and that of a second pair (a repeated run), must be what
# --stack-text makes of the Stack the run left in the data file. Then Cancel
# and Esc: nothing written, exit status 8. Last, filterhost about: its box closes with
# a click, exit status 0. Screenshots go to SCREENSHOTS.
#
#   kivo_dialog_run.sh FILTERHOST INSTALL_FOLDER PHOTO WORK_FOLDER SCREENSHOTS
# Runs inside xvfb-run; exits 77 (skipped) without xdotool or xwd.
set -euo pipefail
filterhost=$1 install=$2 photo=$3 work=$4 screenshots=$5
for tool in xdotool xwd; do command -v "$tool" >/dev/null || { echo "$tool not found"; exit 77; }; done
rm -rf "$work" && mkdir -p "$work" "$screenshots"
scripts=$(dirname "$0")/../../scripts
"$scripts/copy-install.sh" "$install" "$work/plugin"
# A data file of another host window: nothing to restore, and no box about a missing file.
printf '1:0:1:0:Custom:' >"$work/plugin/Data/KivoStack.dat"
plugin=$work/plugin/KivoStack.8bf

. "$(dirname "$0")/../../hostkit/tests/dialog_steps.sh"

"$filterhost" run --plugin "$plugin" --dialog "$photo" "$work/dialog.png" "$photo" "$work/repeated.png" \
  2>"$work/err.txt" &
pid=$!
trap 'kill "$pid" 2>/dev/null || true' EXIT
find_dialog 30
blur_and_ok "$screenshots/dialog-run-opened.png" "$screenshots/dialog-run-blurred.png"

status=0
wait "$pid" || status=$?
trap - EXIT
cat "$work/err.txt"
[ "$status" -eq 0 ] || { echo "--dialog: exit status $status"; exit 1; }
stack_text=${stack_text:-$(cut -d: -f6- "$work/plugin/Data/KivoStack.dat")}
case $stack_text in
  "Gaussian Blur,"*) ;;
  *) echo "the dialog applied \"$stack_text\", not one Gaussian Blur"; exit 1 ;;
esac
[ "$stack_text" != "Gaussian Blur,0;" ] || { echo "the slider did not move"; exit 1; }
"$filterhost" run --plugin "$plugin" --stack-text "$stack_text" "$photo" "$work/typed.png"
cmp "$work/dialog.png" "$work/typed.png"
cmp "$work/repeated.png" "$work/typed.png"  # the pair after the dialog's repeats its Stack
echo "--dialog applied $stack_text as --stack-text does"

# Cancel, then Esc: nothing written, exit status 8.
cancel_with() {
  "$filterhost" run --plugin "$plugin" --dialog "$photo" "$work/cancelled.png" 2>"$work/err.txt" &
  pid=$!
  trap 'kill "$pid" 2>/dev/null || true' EXIT
  dialog=$(timeout 30 xdotool search --sync --onlyvisible --name '^Kivo\.Pro 3$' | head -1)
  sleep 0.5
  case $1 in
    button) xdotool mousemove --window "$dialog" 289 66 click 1 ;;
    escape) xdotool key Escape ;;
  esac
  status=0
  wait "$pid" || status=$?
  trap - EXIT
  if [ "$status" -ne 8 ] || [ -e "$work/cancelled.png" ]; then
    echo "cancel by $1: exit status $status (expected 8)"; cat "$work/err.txt"; exit 1
  fi
}
cancel_with button
cancel_with escape

"$filterhost" about --plugin "$plugin" &
pid=$!
trap 'kill "$pid" 2>/dev/null || true' EXIT
box=
for _ in $(seq 50); do
  for window in $(xdotool search --onlyvisible --name '^$' 2>/dev/null); do
    size=$(xdotool getwindowgeometry "$window" | sed -n 's/.*Geometry: //p')
    # Neither the screen-wide root nor GTK's 1 x 1 helper window.
    [ "$size" != "1x1" ] && [ "${size%x*}" -lt 1000 ] && box=$window
  done
  [ -n "$box" ] && break
  sleep 0.2
done
[ -n "$box" ] || { echo "about: no box was shown"; exit 1; }
sleep 0.3
screenshot "$screenshots/about-box.png"
xdotool mousemove --window "$box" 50 50 click 1
status=0
wait "$pid" || status=$?
trap - EXIT
[ "$status" -eq 0 ] || { echo "about: exit status $status"; exit 1; }
