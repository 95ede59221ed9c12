#!/usr/bin/env bash
# A soak run of the real program: Vortiq animates the ball (Ctrl+P) with
# automatic rotation (Ctrl+R) for SOAK_MINUTES minutes (default 10), then makes
# SOAK_RECORDINGS recordings in a row (default 10): Ctrl+A, the settings
# dialog confirmed with its defaults (one turn of the rotation: SOAK_FRAMES
# frames, default 360), and each file saved under a name of its own. Every
# file is read back with gifsicle: it must hold all the frames and loop. The
# resident memory (VmRSS) is sampled every SOAK_SAMPLE seconds (default 5) into
# soak.csv (seconds, phase, resident kB).
#
# Fails when the resident memory grows by more than 5 MB (5 × 2^20 bytes)
# after the first minute of the animation (the median of the minute after it
# against the median of the last minute: single samples swing by several MB as
# the allocator takes and returns pages; an animation shorter than 3 minutes
# uses shorter windows, one of a minute is not judged), or after the first
# recording (the memory after the last save against the memory after the
# first save); or when a recording does not finish or its file is wrong.
#
# Usage: soak.sh <vortiq executable> [output folder] (on an X display;
# scripts/with-xvfb.sh gives one). The CSV and the recordings stay in the
# output folder (default: a new temporary folder, printed at the end).
set -euo pipefail
program=$(realpath "$1")
out=$(realpath -m "${2:-$(mktemp -d)}")
minutes=${SOAK_MINUTES:-10}
recordings=${SOAK_RECORDINGS:-10}
frames_expected=${SOAK_FRAMES:-360}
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
mb() { awk -v k="$1" 'BEGIN { printf "%.1f MB", k / 1024 }'; }
phase_file="$out/.phase"
set_phase() { echo "$1" >"$phase_file"; }
# The memory after things settled: the smallest of three samples a second apart
# (the allocator hands pages back a little after a burst).
settled_kb() {
  local a b c
  a=$(rss_kb); sleep 1; b=$(rss_kb); sleep 1; c=$(rss_kb)
  printf '%s\n%s\n%s\n' "$a" "$b" "$c" | sort -n | head -1
}
# Waits up to $1 seconds for the command after it to succeed.
wait_for() {
  local deadline=$(($(date +%s) + $1))
  shift
  until "$@"; do
    [ "$(date +%s)" -lt "$deadline" ] || return 1
    sleep 0.2
  done
}
visible() { xdotool search --onlyvisible --name "$1" >/dev/null 2>&1; }
idle() { [ "$(xdotool getwindowname "$window")" = "Vortiq" ]; }
# The titles of the visible windows other than the main one (dialogs, boxes).
others() { xdotool search --onlyvisible --name . 2>/dev/null | grep -vx "$window" | xargs -r -n1 xdotool getwindowname; }
save_dialog_closed() { ! visible '^Save As'; }
idle_or_asking() { idle || [ -n "$(others)" ]; }
median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

window=$(timeout 20 xdotool search --sync --onlyvisible --name '^Vortiq$' | head -1) || true
[ -n "$window" ] || fail "no window titled Vortiq"
# There is no window manager: after a dialog closes nothing has the focus, so
# the main window is given it before every key meant for it.
focus_main() { xdotool windowfocus --sync "$window"; }
focus_main
sleep 2  # the curve is computed 100 ms after activation

started=$(date +%s%N)
echo "seconds,phase,rss_kb" >"$csv"
set_phase animation
(
  while kill -0 "$pid" 2>/dev/null; do
    echo "$(awk -v t="$(date +%s%N)" -v s="$started" 'BEGIN { printf "%.1f", (t - s) / 1e9 }'),$(cat "$phase_file"),$(rss_kb)" >>"$csv"
    sleep "$sample"
  done
) &
sampler=$!

# The window title does not change with the animation, its scene does: two
# shots of the scene (the window less its status bar) a few seconds apart
# must differ.
scene_changes() {
  local size
  size=$(xdotool getwindowgeometry "$window" | awk '/Geometry/ { split($2, s, "x"); print s[1] "x" s[2] - 40 "+0+0" }')
  import -window "$window" -crop "$size" "$out/.shot-a.png"
  sleep 3
  import -window "$window" -crop "$size" "$out/.shot-b.png"
  local differing
  differing=$(compare -metric AE "$out/.shot-a.png" "$out/.shot-b.png" null: 2>&1 || true)
  rm -f "$out/.shot-a.png" "$out/.shot-b.png"
  [ "${differing%% *}" != "0" ]
}
animation_started=$(date +%s)
xdotool key ctrl+p
scene_changes || fail "Ctrl+P did not start the animation: the scene stays the same"
xdotool key ctrl+r

animation_s=$(awk -v m="$minutes" 'BEGIN { printf "%d", m * 60 }')
sleep "$((animation_s - ($(date +%s) - animation_started)))"
animation_last_kb=$(rss_kb)
# The median resident memory of the animation samples from $1 to $2 seconds.
median_kb() {
  awk -F, -v from="$1" -v to="$2" '$2 == "animation" && $1 >= from && $1 < to { print $3 }' "$csv" | median
}
last=$(tail -1 "$csv" | cut -d, -f1)
# Windows of a minute each, shorter for a short animation.
span=$(awk -v t="$last" 'BEGIN { w = (t - 60) / 2; print (w > 60 ? 60 : w) }')
animation_judged=$(awk -v w="$span" 'BEGIN { print (w >= 10 ? 1 : 0) }')
start_kb=$(head -2 "$csv" | tail -1 | cut -d, -f3)
if [ "$animation_judged" = 1 ]; then
  animation_base_kb=$(median_kb 60 "$((60 + ${span%.*}))")
  animation_end_kb=$(median_kb "$(awk -v t="$last" -v w="$span" 'BEGIN { print t - w }')" 1e9)
fi

# A recording stops the animation itself; the rotation stays on, so the
# dialog opens with Auto rotate ticked.
after_first_kb=""
recorded_times=""
saved_times=""
for i in $(seq "$recordings"); do
  set_phase "recording-$i"
  focus_main
  xdotool key ctrl+a
  dialog=$(timeout 30 xdotool search --sync --onlyvisible --name '^GIF recording settings' | head -1) || true
  [ -n "$dialog" ] || fail "recording $i: Ctrl+A did not open the recording settings"
  xdotool windowfocus --sync "$dialog"
  xdotool key Return
  wait_for 10 visible '^Vortiq \[Recording' || fail "recording $i: the settings dialog did not start it"
  recording_started=$(date +%s)
  wait_for 1200 visible '^Save As' || fail "recording $i did not reach its save dialog within 20 minutes"
  recorded_s=$(($(date +%s) - recording_started))
  save=$(xdotool search --onlyvisible --name '^Save As' | head -1)
  xdotool windowfocus --sync "$save"
  xdotool type --delay 15 "$out/soak-$i"
  save_started=$(date +%s)
  xdotool key Return
  # The save runs on a worker thread, "Vortiq [Saving (N%)]" in the caption;
  # the window is back to its plain caption when it is done.
  wait_for 10 save_dialog_closed || fail "recording $i: the save dialog did not take the name"
  wait_for 1200 idle_or_asking || fail "recording $i: the save did not end within 20 minutes"
  idle || fail "recording $i: the save did not end, instead: $(others | tr '\n' ' ')"
  saved_s=$(($(date +%s) - save_started))
  file="$out/soak-$i.gif"
  [ -s "$file" ] || fail "recording $i: no file written"
  info=$(gifsicle --info "$file" 2>&1) || fail "recording $i: gifsicle cannot read $file: $info"
  frames=$(awk 'NR == 1 { print $3 }' <<<"$info")
  [ "$frames" = "$frames_expected" ] || fail "recording $i: $frames frames in $file, not $frames_expected"
  grep -q '^  loop forever$' <<<"$info" || fail "recording $i: $file does not loop"
  kb=$(settled_kb)
  [ -n "$after_first_kb" ] || after_first_kb=$kb
  echo "recording $i: $frames frames, looping, $(stat -c %s "$file") bytes; recorded in $recorded_s s, saved in $saved_s s; resident $(mb "$kb")"
  recorded_times+="$recorded_s"$'\n'
  saved_times+="$saved_s"$'\n'
done
after_last_kb=$(settled_kb)
set_phase end
sleep 1

peak_kb=$(awk '$1 == "VmHWM:" { print $2 }' "/proc/$pid/status")
echo "soak: $minutes min of animation, $recordings recordings; samples in $csv"
echo "  resident at the start $(mb "$start_kb"), at the end of the animation $(mb "$animation_last_kb"), peak $(mb "$peak_kb")"
status=0
if [ "$animation_judged" = 1 ]; then
  animation_growth=$((animation_end_kb - animation_base_kb))
  echo "  animation: median $(mb "$animation_base_kb") over the $span s after the first minute, $(mb "$animation_end_kb") over the last $span s: growth $animation_growth kB (limit $limit_kb)"
  [ "$animation_growth" -le "$limit_kb" ] || { echo "FAIL: memory grew by $animation_growth kB during the animation" >&2; status=1; }
else
  echo "  animation: too short to judge its memory (the rule starts after the first minute)"
fi
if [ -n "$after_first_kb" ]; then
  recording_growth=$((after_last_kb - after_first_kb))
  echo "  recordings: resident $(mb "$after_first_kb") after the first save, $(mb "$after_last_kb") after the last: growth $recording_growth kB (limit $limit_kb)"
  echo "  median recording $(median <<<"${recorded_times%$'\n'}") s, median save $(median <<<"${saved_times%$'\n'}") s"
  [ "$recording_growth" -le "$limit_kb" ] || { echo "FAIL: memory grew by $recording_growth kB over the recordings" >&2; status=1; }
fi
exit $status
