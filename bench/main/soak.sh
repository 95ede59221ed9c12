#!/usr/bin/env bash
# A soak run of the real program: Vortiq animates the ball (Ctrl+P) with
# automatic rotation (Ctrl+R) for SOAK_MINUTES minutes (default 10), then makes
# SOAK_RECORDINGS recordings in a row (default 10): Ctrl+A, the settings
# dialog confirmed with its defaults, and each file saved under a name of its
# own once the save dialog appears. The frames of every file are counted with
# giftext. The resident memory (VmRSS) is sampled every SOAK_SAMPLE seconds
# (default 5) into soak.csv (seconds, phase, resident kB).
#
# Fails when the resident memory grows by more than 5 MB (2^20 bytes) over the
# animation after its first minute (the median of the last minute's samples
# against the median of the second minute's; single samples swing by several
# MB as the allocator takes and returns pages; a shorter animation compares
# its last and first halves), or over the recordings after the first one (the
# memory after the last save against the memory after the first save); or
# when a recording does not reach its save dialog or its file lacks frames.
#
# Usage: soak.sh <vortiq executable> [output folder] (on an X display;
# scripts/with-xvfb.sh gives one). The CSV stays in the output folder (default:
# a new temporary folder, printed at the end).
set -euo pipefail
program=$1
out=${2:-$(mktemp -d)}
minutes=${SOAK_MINUTES:-10}
recordings=${SOAK_RECORDINGS:-10}
sample=${SOAK_SAMPLE:-5}
limit_kb=$((5 * 1024))
mkdir -p "$out"
csv="$out/soak.csv"
config=$(mktemp -d)
export XDG_CONFIG_HOME="$config"
cd "$out"

"$program" &
pid=$!
sampler=""
cleanup() {
  [ -z "$sampler" ] || kill "$sampler" 2>/dev/null || true
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  rm -rf "$config"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
rss_kb() { awk '$1 == "VmRSS:" { print $2 }' "/proc/$pid/status"; }
now() { awk -v t="$(date +%s%N)" -v s="$started" 'BEGIN { printf "%.1f", (t - s) / 1e9 }'; }
phase_file="$out/.phase"
set_phase() { echo "$1" >"$phase_file"; }
# The memory after things settled: the smallest of three samples a second apart
# (the allocator hands pages back a little after a burst).
settled_kb() {
  local a b c
  a=$(rss_kb); sleep 1; b=$(rss_kb); sleep 1; c=$(rss_kb)
  printf '%s\n%s\n%s\n' "$a" "$b" "$c" | sort -n | head -1
}

window=$(timeout 20 xdotool search --sync --onlyvisible --name '^Vortiq$' | head -1) || true
[ -n "$window" ] || fail "no window titled Vortiq"
focus_main() { xdotool windowactivate "$window" 2>/dev/null || true; xdotool windowfocus --sync "$window"; }
focus_main
sleep 2  # the curve is computed 100 ms after activation

started=$(date +%s%N)
echo "seconds,phase,rss_kb" >"$csv"
set_phase animation
(
  while kill -0 "$pid" 2>/dev/null; do
    echo "$(now),$(cat "$phase_file"),$(rss_kb)" >>"$csv"
    sleep "$sample"
  done
) &
sampler=$!

xdotool key ctrl+p
sleep 0.5
xdotool key ctrl+r
# The window title does not change with animation, its picture does: two
# shots of the window a few seconds apart must differ.
picture_changes() {
  import -window "$window" "$out/.shot-a.png"
  sleep 3
  import -window "$window" "$out/.shot-b.png"
  local differing
  differing=$(compare -metric AE "$out/.shot-a.png" "$out/.shot-b.png" null: 2>&1 || true)
  rm -f "$out/.shot-a.png" "$out/.shot-b.png"
  [ "${differing%% *}" != "0" ]
}
picture_changes || fail "Ctrl+P did not start the animation: the window's picture stays the same"

total_s=$(awk -v m="$minutes" 'BEGIN { printf "%d", m * 60 }')
animation_started=$(($(date +%s) - 2))
while [ "$(($(date +%s) - animation_started))" -lt "$total_s" ]; do
  sleep 1
done
# The median resident memory of the animation samples from $1 to $2 seconds.
median_kb() {
  awk -F, -v from="$1" -v to="$2" '$2 == "animation" && $1 >= from && $1 < to { print $3 }' "$csv" |
    sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'
}
last=$(tail -1 "$csv" | cut -d, -f1)
if [ "$total_s" -ge 180 ]; then
  animation_base_kb=$(median_kb 60 120)
  animation_end_kb=$(median_kb "$(awk -v t="$last" 'BEGIN { print t - 60 }')" 1e9)
else
  half=$(awk -v t="$last" 'BEGIN { print t / 2 }')
  animation_base_kb=$(median_kb 0 "$half")
  animation_end_kb=$(median_kb "$half" 1e9)
fi
# A recording stops the animation itself; the rotation stays on, so the
# dialog opens with Auto rotate ticked (one turn: 360 frames by default).

set_phase recording
after_first_kb=""
for i in $(seq "$recordings"); do
  set_phase "recording-$i"
  focus_main
  xdotool key ctrl+a
  dialog=$(timeout 15 xdotool search --sync --onlyvisible --name '^GIF recording settings' | head -1) || true
  [ -n "$dialog" ] || fail "recording $i: Ctrl+A did not open the recording settings"
  xdotool windowfocus --sync "$dialog"
  sleep 0.5
  xdotool key Return
  saved=""
  for _ in $(seq 6000); do
    if xdotool search --onlyvisible --name '^Save As' >/dev/null 2>&1; then saved=1; break; fi
    sleep 0.1
  done
  [ -n "$saved" ] || fail "recording $i did not reach its save dialog within 600 s"
  save=$(xdotool search --onlyvisible --name '^Save As' | head -1)
  xdotool windowfocus --sync "$save"
  xdotool type --delay 15 "$out/soak-$i"
  xdotool key Return
  for _ in $(seq 300); do
    [ -s "$out/soak-$i.gif" ] && ! xdotool search --onlyvisible --name '^Save As' >/dev/null 2>&1 && break
    sleep 0.1
  done
  [ -s "$out/soak-$i.gif" ] || fail "recording $i: no file written"
  frames=$(giftext "$out/soak-$i.gif" | grep -c '^Image #') || true
  [ "$frames" -gt 0 ] || fail "recording $i: the file holds no frame"
  kb=$(settled_kb)
  [ -n "$after_first_kb" ] || after_first_kb=$kb
  echo "recording $i: $frames frames, $(stat -c %s "$out/soak-$i.gif") bytes, resident $((kb / 1024)) MB"
done
after_last_kb=$(settled_kb)
set_phase end
sleep 1

peak_kb=$(awk '$1 == "VmHWM:" { print $2 }' "/proc/$pid/status")
animation_growth=$((animation_end_kb - animation_base_kb))
after_first_kb=${after_first_kb:-$after_last_kb}
recording_growth=$((after_last_kb - after_first_kb))
echo "soak: $minutes min of animation, $recordings recordings; samples in $csv"
echo "  animation: resident $((animation_base_kb / 1024)) MB in the second minute, $((animation_end_kb / 1024)) MB in the last (medians): growth $animation_growth kB"
echo "  recordings: resident $((after_first_kb / 1024)) MB after the first, $((after_last_kb / 1024)) MB after the last: growth $recording_growth kB"
echo "  resident peak $((peak_kb / 1024)) MB; limit for growth $limit_kb kB"
status=0
[ "$animation_growth" -le "$limit_kb" ] || { echo "FAIL: memory grew by $animation_growth kB during the animation" >&2; status=1; }
[ "$recording_growth" -le "$limit_kb" ] || { echo "FAIL: memory grew by $recording_growth kB over the recordings" >&2; status=1; }
exit $status
