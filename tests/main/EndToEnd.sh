#!/usr/bin/env bash
# Runs the built program as a user would, on the display this script is given:
# waits for its window, checks a screenshot of it, saves the point set with the
# keyboard through the real save dialog, checks the file, records a few GIF
# frames and saves them, opens the user guide found beside the program, and
# leaves with Alt+F4.
# Usage: EndToEnd.sh <vortiq executable> <scratch folder>
set -euo pipefail
program=$1
out=$2
rm -rf "$out"
mkdir -p "$out"
cd "$out"
# Qt's save dialog keeps its folder history in the user's settings: not ours.
export XDG_CONFIG_HOME="$out/config"

fail() { echo "FAIL: $*" >&2; exit 1; }
# Pixels of one exact colour in a picture.
count_colour() { convert "$1" -fill black +opaque "$2" -fill white -opaque "$2" -format '%[fx:round(mean*w*h)]' info:; }

# The desktop's opener, as Qt calls it for a file address: a stand-in that
# notes what it was asked to open.
mkdir -p "$out/bin"
printf '#!/bin/sh\necho "$@" >> "%s/opened"\n' "$out" > "$out/bin/xdg-open"
chmod +x "$out/bin/xdg-open"

PATH="$out/bin:$PATH" "$program" &
pid=$!
trap 'kill $pid 2>/dev/null || true' EXIT

window=$(timeout 20 xdotool search --sync --onlyvisible --name '^Vortiq$' | head -1)
[ -n "$window" ] || fail "no window titled Vortiq"
xdotool windowfocus --sync "$window"
# The curve is computed 100 ms after the window is activated: look until it shows.
for _ in $(seq 100); do
  import -window root "$out/screenshot.png"
  white=$(count_colour "$out/screenshot.png" white)
  [ "$white" -gt 20000 ] && break
  sleep 0.1
done
blue=$(count_colour "$out/screenshot.png" 'rgb(0,0,255)')
echo "screenshot: $white white pixels (curve and axes), $blue blue pixels (demo label)"
[ "$white" -gt 20000 ] || fail "the curve is not on the screen ($white white pixels)"
[ "$blue" -gt 1500 ] || fail "the demo label is not on the screen ($blue blue pixels)"

# Save Numira set...: Ctrl+D, a file name typed into the dialog, Enter.
xdotool key ctrl+d
dialog=$(timeout 10 xdotool search --sync --onlyvisible --name '^Save As$' | head -1) || true
[ -n "$dialog" ] || fail "Ctrl+D did not open the save dialog"
# There is no window manager: the dialog has the keyboard once focused.
xdotool windowfocus --sync "$dialog"
xdotool type --delay 15 "$out/lorenz"
xdotool key Return
for _ in $(seq 300); do [ -f "$out/lorenz.nrd" ] && break; sleep 0.1; done
[ -f "$out/lorenz.nrd" ] || fail "no file written"
size=$(stat -c %s "$out/lorenz.nrd")
digest=$(sha256sum "$out/lorenz.nrd" | cut -d' ' -f1)
echo "lorenz.nrd: $size bytes, SHA-256 $digest"
[ "$size" -eq 4000020 ] || fail "wrong size"
[ "$digest" = 373557a521736c0db4fedf53c2a96abbb1591fd2ad317e3014fe6fd299eb3cf5 ] || fail "wrong content"

# Record GIF movie...: Ctrl+A, Auto rotate (Alt+R), Enter; the caption shows
# the progress exactly as written (no name appended by the window system);
# Shift+Ctrl+A stops and offers the save dialog for the frames taken so far.
xdotool windowfocus --sync "$window"
xdotool key ctrl+a
settings=$(timeout 10 xdotool search --sync --onlyvisible --name '^GIF recording settings$' | head -1) || true
[ -n "$settings" ] || fail "Ctrl+A did not open the recording settings"
xdotool windowfocus --sync "$settings"
xdotool key alt+r
# Alt+R ticks the box by a click that holds it down for a moment, and
# "Create GIF" takes Enter only once a box is ticked: Enter is pressed again
# until the recording runs.
caption=""
for _ in $(seq 300); do
  xdotool search --onlyvisible --name '^GIF recording settings$' >/dev/null 2>&1 && xdotool key Return
  caption=$(xdotool getwindowname "$window")
  [[ $caption =~ ^Vortiq\ \[Recording\ GIF\ \([0-9]+%\)\]$ ]] && break
  sleep 0.1
done
echo "caption while recording: $caption"
[[ $caption =~ ^Vortiq\ \[Recording\ GIF\ \([0-9]+%\)\]$ ]] || fail "no recording caption"
xdotool windowfocus --sync "$window"
xdotool key shift+ctrl+a
dialog=$(timeout 10 xdotool search --sync --onlyvisible --name '^Save As$' | head -1) || true
[ -n "$dialog" ] || fail "Shift+Ctrl+A did not offer to save the recording"
xdotool windowfocus --sync "$dialog"
xdotool type --delay 15 "$out/movie"
xdotool key Return
for _ in $(seq 300); do [ -s "$out/movie.gif" ] && break; sleep 0.1; done
[ -s "$out/movie.gif" ] || fail "no GIF written"
frames=$(giftext "$out/movie.gif" | grep -c '^Image #')
echo "movie.gif: $frames frames"
[ "$frames" -ge 1 ] || fail "the GIF holds no frame"
for _ in $(seq 300); do [ "$(xdotool getwindowname "$window")" = Vortiq ] && break; sleep 0.1; done
[ "$(xdotool getwindowname "$window")" = Vortiq ] || fail "the caption did not return to Vortiq"

# Help → User guide (Shift+F1): the guide built beside the program, in the
# place an install gives it relative to bin/vortiq.
guide=$(realpath "$(dirname "$program")/../share/vortiq/guide/index.html")
xdotool windowfocus --sync "$window"
xdotool key shift+F1
for _ in $(seq 100); do [ -s "$out/opened" ] && break; sleep 0.1; done
echo "Shift+F1 opened: $(cat "$out/opened" 2>/dev/null)"
[ "$(cat "$out/opened" 2>/dev/null)" = "file://$guide" ] || fail "Shift+F1 did not open file://$guide"

# Alt+F4 is the program's own Exit command.
xdotool windowfocus --sync "$window"
xdotool key alt+F4
for _ in $(seq 300); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$pid" 2>/dev/null; then fail "Alt+F4 did not end the program"; fi
wait "$pid" || fail "the program ended with an error"
trap - EXIT
echo "PASS"
