#!/usr/bin/env bash
# The plug-in's dialog inside GIMP, in a virtual X server with real X input
# (xdotool): GIMP shows the photo, and a batch call of the procedure in
# interactive mode opens "Kivo.Pro 3": Cancel leaves the image as it was;
# in the next, Gaussian Blur is added in the stack window and its slider
# dragged with real clicks; OK. The exported image must
# be what filterhost makes of the Stack the run left in the data file; one
# Ctrl+Z in GIMP's image window must give the photo back. Before that, a
# repeat must not apply a Stack that another GIMP session left: it fails with
# nothing to repeat, and leaves that session's data file. Screenshots
# go to SCREENSHOTS.
#
#   interactive_run.sh GIMP BUILD SOURCE FILTERHOST WORK_FOLDER SCREENSHOTS
# Runs inside xvfb-run; exits 77 (skipped) without xdotool or xwd.
set -euo pipefail
gimp=$1 build=$2 source=$3 filterhost=$4 work=$5 screenshots=$6
for tool in xdotool xwd; do command -v "$tool" >/dev/null || { echo "$tool not found"; exit 77; }; done
rm -rf "$work" && mkdir -p "$work" "$screenshots"
export GIMP2_DIRECTORY=$work/profile
for folder in brushes dynamics gradients palettes patterns tool-presets; do mkdir -p "$GIMP2_DIRECTORY/$folder"; done
"$source/scripts/install-gimp.sh" "$build" >/dev/null
data=$GIMP2_DIRECTORY/plug-ins/kivo-stack/Data/KivoStack.dat
# The last Stack of another GIMP session, which a repeat in this one must not apply.
printf '1:0:1:1:Custom:Gaussian Blur,8;' >"$data"
photo=$source/samples/astronaut.png
scripts=$source/scripts

. "$source/hostkit/tests/dialog_steps.sh"
same_pixels() {
  python3 -c 'import sys; sys.path.insert(0, sys.argv[1]); from pngfile import read_rgb
sys.exit(read_rgb(sys.argv[2]) != read_rgb(sys.argv[3]))' "$scripts" "$1" "$2"
}

cat >"$work/session.scm" <<EOF
(define img (car (gimp-file-load RUN-NONINTERACTIVE "$photo" "$photo")))
(define drw (car (gimp-image-get-active-drawable img)))
(define (export path) (file-png-save2 RUN-NONINTERACTIVE img drw path path 0 1 0 0 0 0 0 0 1))
(gimp-display-new img)
(if (not (catch #f (plug-in-kivo-stack RUN-WITH-LAST-VALS img drw "" "") #t))
    (close-output-port (open-output-file "$work/repeat-refused")))
(export "$work/stale-repeat.png")
(gimp-image-clean-all img)
(catch #f (plug-in-kivo-stack RUN-INTERACTIVE img drw "" ""))
(export "$work/cancelled.png")
(close-output-port (open-output-file "$work/cancel-exported"))
(plug-in-kivo-stack RUN-INTERACTIVE img drw "" "")
(export "$work/dialog.png")
(close-output-port (open-output-file "$work/exported"))
; the test gives one Ctrl+Z in the image window, which leaves the image clean
(define (wait-until-clean n) (if (and (> n 0) (= (car (gimp-image-is-dirty img)) 1)) (wait-until-clean (- n 1))))
(wait-until-clean 100000)
(export "$work/undone.png")
(gimp-quit 1)
EOF
"$gimp" -n -s -d -f -b "(load \"$work/session.scm\")" >"$work/gimp.log" 2>&1 &
pid=$!
trap 'kill "$pid" 2>/dev/null || true' EXIT
# Cancel first: the image stays as it was.
find_dialog 120
sleep 1  # mapped is not yet laid out on a loaded machine
xdotool mousemove --window "$dialog" 289 66 click 1
for _ in $(seq 600); do [ -e "$work/cancel-exported" ] && break; sleep 0.2; done
[ -e "$work/cancel-exported" ] || { echo "nothing was exported after Cancel"; cat "$work/gimp.log"; exit 1; }
[ -e "$work/repeat-refused" ] || { echo "the repeat did not fail with nothing to repeat"; exit 1; }
[ "$(cat "$data")" = '1:0:1:1:Custom:Gaussian Blur,8;' ] ||
  { echo "the repeat or Cancel changed the other session's data file to: $(cat "$data")"; exit 1; }
find_dialog 60
blur_and_ok "$screenshots/gimp-dialog-opened.png" "$screenshots/gimp-dialog-blurred.png"

for _ in $(seq 600); do [ -e "$work/exported" ] && break; sleep 0.2; done
[ -e "$work/exported" ] || { echo "no result was exported after OK"; cat "$work/gimp.log"; exit 1; }
# GIMP's image window, asked again while windows come and go.
image=
for _ in $(seq 50); do
  image=$(xdotool search --onlyvisible --name 'astronaut' 2>/dev/null | head -1) && [ -n "$image" ] && break
  sleep 0.2
done
[ -n "$image" ] || { echo "GIMP's image window was not found"; exit 1; }
xdotool mousemove --window "$image" 300 300 windowfocus --sync "$image" key ctrl+z
status=0
timeout 120 tail --pid="$pid" -f /dev/null || status=$?
trap - EXIT
[ "$status" -eq 0 ] || { echo "GIMP did not end"; kill "$pid"; cat "$work/gimp.log"; exit 1; }

same_pixels "$work/stale-repeat.png" "$photo" || { echo "a repeat applied another session's Stack"; exit 1; }
same_pixels "$work/cancelled.png" "$photo" || { echo "Cancel in the dialog changed the image"; exit 1; }
stack_text=$(cut -d: -f6- "$data")
case $stack_text in
  "Gaussian Blur,"*) ;;
  *) echo "the dialog applied \"$stack_text\", not one Gaussian Blur"; exit 1 ;;
esac
[ "$stack_text" != "Gaussian Blur,0;" ] || { echo "the slider did not move"; exit 1; }
"$filterhost" run --plugin "$build/plugin/KivoStack.8bf" --stack-text "$stack_text" "$photo" "$work/typed.png"
same_pixels "$work/dialog.png" "$work/typed.png" || { echo "GIMP's result differs from filterhost's"; exit 1; }
same_pixels "$work/undone.png" "$photo" || { echo "one undo did not restore the photo"; exit 1; }
echo "GIMP applied $stack_text from the dialog as filterhost does; one undo restored the photo"
