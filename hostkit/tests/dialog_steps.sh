# Steps in the filter's dialog with real X input (xdotool) in a virtual X
# server, for the tests of every host that shows it. Sourced; needs $work (a
# scratch folder) and $scripts (the repository's scripts folder).

# The whole screen as PNG.
screenshot() {
  xwd -root -silent >"$work/screen.xwd"
  python3 -c 'import sys; sys.path.insert(0, sys.argv[1]); from pngfile import write_screen; write_screen(*sys.argv[2:])' \
    "$scripts" "$work/screen.xwd" "$1"
}

# Waits up to SECONDS for the dialog and its stack window: $dialog, $stack.
find_dialog() {
  dialog=$(timeout "$1" xdotool search --sync --onlyvisible --name '^Kivo\.Pro 3$' | head -1)
  stack=$(timeout 30 xdotool search --sync --onlyvisible --name '^Custom$' | head -1)
}

# Gaussian Blur added from Available Effects (Simplifier One, Two, Three,
# Directional Blur, Gaussian Blur: the fifth row) with Add >>, its slider
# dragged from its thumb at 0 to the right, the preview waited for; the
# screen before and after in OPENED and BLURRED; then OK.
blur_and_ok() {
  sleep 1
  screenshot "$1"
  xdotool mousemove --window "$stack" 47 93 click 1
  sleep 0.3
  xdotool mousemove --window "$stack" 145 46 click 1
  sleep 0.5
  xdotool mousemove --window "$dialog" 19 317 mousedown 1 mousemove --window "$dialog" 50 317 sleep 0.1 \
    mousemove --window "$dialog" 80 317 mouseup 1
  sleep 1.5  # the preview follows 400 ms after the last change
  screenshot "$2"
  xdotool mousemove --window "$dialog" 289 32 click 1
}
