#!/usr/bin/env bash
# Cancel in GIMP's progress window while the filter runs, clicked with real X
# input (xdotool) in a virtual X server. GIMP does not tell the plug-in: it
# asks it to quit on its pipe and kills it 10 ms later, whatever it is doing,
# so the filter's abort test never hears of it. The pixels go back to GIMP
# only after the filter has ended, so the call must end as cancelled at
# once, the image be as it was and its undo history empty (not dirty). A
# screenshot of the progress window goes to SCREENSHOTS.
#
#   progress_cancel.sh GIMP BUILD SOURCE WORK_FOLDER SCREENSHOTS
# Runs inside xvfb-run; exits 77 (skipped) without xdotool or xwd.
set -euo pipefail
gimp=$1 build=$2 source=$3 work=$4 screenshots=$5
for tool in xdotool xwd; do command -v "$tool" >/dev/null || { echo "$tool not found"; exit 77; }; done
rm -rf "$work" && mkdir -p "$work" "$screenshots"
export GIMP2_DIRECTORY=$work/profile
for folder in brushes dynamics gradients palettes patterns tool-presets; do mkdir -p "$GIMP2_DIRECTORY/$folder"; done
"$source/scripts/install-gimp.sh" "$build" >/dev/null
photo=$source/samples/astronaut.png
scripts=$source/scripts
. "$source/hostkit/tests/dialog_steps.sh"
# Two PNG files of one encoder hold the same pixels when their image data
# chunks are the same (their metadata carries the time of the export).
same_image_data() {
  python3 -c 'import sys, struct
def data(path):
    png, at, out = open(path, "rb").read(), 8, b""
    while at < len(png):
        size, kind = struct.unpack(">I4s", png[at:at + 8])
        out += png[at + 8:at + 8 + size] if kind == b"IDAT" else b""
        at += size + 12
    return out
sys.exit(data(sys.argv[1]) != data(sys.argv[2]))' "$1" "$2"
}

# The call has no display, so GIMP shows its progress in a window of its own.
cat >"$work/session.scm" <<EOF
(define img (car (gimp-file-load RUN-NONINTERACTIVE "$photo" "$photo")))
(gimp-image-scale img 2000 1500)
(define drw (car (gimp-image-get-active-drawable img)))
(define (export path) (file-png-save2 RUN-NONINTERACTIVE img drw path path 0 1 0 0 0 0 0 0 1))
(define (mark name) (close-output-port (open-output-file (string-append "$work/" name))))
(export "$work/before.png")
(gimp-image-clean-all img)
; Minutes of work for the filter, so that the click comes in the middle
; however loaded the machine is; the cancel ends it at once.
(define (times n text) (if (= n 0) "" (string-append text (times (- n 1) text))))
(mark "calling")
(define answer (catch "failed" (plug-in-kivo-stack RUN-NONINTERACTIVE img drw "" (times 40 "Simplifier One,108,109,109,300,0;"))))
(let ((port (open-output-file "$work/answer"))) (write answer port) (close-output-port port))
(mark "returned")
(mark (string-append "dirty-" (number->string (car (gimp-image-is-dirty img)))))
(export "$work/after.png")
(gimp-quit 1)
EOF
"$gimp" -n -s -d -f -b "(load \"$work/session.scm\")" >"$work/gimp.log" 2>&1 &
pid=$!
trap 'kill "$pid" 2>/dev/null || true' EXIT
for _ in $(seq 600); do [ -e "$work/calling" ] && break; sleep 0.2; done
[ -e "$work/calling" ] || { echo "GIMP did not reach the call"; cat "$work/gimp.log"; exit 1; }
progress=$(timeout 300 xdotool search --sync --onlyvisible --name '^Progress$' | head -1)
[ -n "$progress" ] || { echo "GIMP's progress window did not open"; cat "$work/gimp.log"; exit 1; }
sleep 1
screenshot "$screenshots/gimp-progress.png"
# Cancel, at the bottom right of the window; clicked again while the window
# stays (a click that comes before the pointer's entry is seen is lost).
eval "$(xdotool getwindowgeometry --shell "$progress")"
xdotool mousemove --window "$progress" $((WIDTH - 55)) $((HEIGHT - 28))
for _ in $(seq 5); do
  sleep 1
  xdotool click 1
  sleep 2
  xdotool search --onlyvisible --name '^Progress$' >/dev/null || break
done
for _ in $(seq 150); do [ -e "$work/returned" ] && break; sleep 0.2; done
[ -e "$work/returned" ] || { echo "the call did not end at the cancel"; cat "$work/gimp.log"; exit 1; }
status=0
timeout 120 tail --pid="$pid" -f /dev/null || status=$?
trap - EXIT
[ "$status" -eq 0 ] || { echo "GIMP did not end"; kill "$pid"; cat "$work/gimp.log"; exit 1; }

# Script-Fu answers (#t) for a call that succeeded, (#f) for a cancelled one.
[ "$(cat "$work/answer")" = "(#f)" ] || { echo "the call was not cancelled: it answered $(cat "$work/answer")"; exit 1; }
[ -e "$work/dirty-0" ] || { echo "the cancelled call left the image dirty: $(ls "$work")"; exit 1; }
same_image_data "$work/after.png" "$work/before.png" || { echo "the cancelled call changed the image"; exit 1; }
echo "Cancel in GIMP's progress window ended the plug-in; the image is as it was and not dirty"
