#!/usr/bin/env bash
# A default recording made in the real program, as a user makes it: Vortiq is
# started, the curve drawn, "Record GIF movie..." (Ctrl+A) opened, Auto rotate
# ticked (Alt+R) and the dialog confirmed with its defaults (512 × 512, one
# turn at speed 10: 360 frames); when the save dialog appears every frame has
# been taken. Reports the frames per second from confirming the dialog to the
# save dialog and the process's resident peak (VmHWM) at that moment, which is
# the recording's peak: the frames are all held, nothing is written yet. Then
# the file is saved and its frames counted.
#
# The recording is made on the parallel encoding road (the default) and on
# the one-worker road of before (VORTIQ_GIF_ENCODING=pipelined), in
# BENCH_ROUNDS interleaved rounds (default 2); the medians and their ratio are
# reported, and whether the two roads wrote the same file.
#
# Usage: bench_recording_program_gui <vortiq executable> (on an X display;
# scripts/with-xvfb.sh gives one). MB are 2^20 bytes, as the program's own
# memory panel counts them.
set -euo pipefail
program=$1
limit_mb=300
frames_expected=360

results=$(mktemp -d)
pid=""
out=""
cleanup() {
  [ -z "$pid" ] || { kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; }
  [ -z "$out" ] || rm -rf "$out"
  rm -rf "$results"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
kb() { awk -v key="$1:" '$1 == key { print $2 }' "/proc/$pid/status"; }

# One recording on the road $1; its file is kept as $results/$1.gif.
record_once() {
road=$1
out=$(mktemp -d)
export XDG_CONFIG_HOME="$out/config"
cd "$out"
VORTIQ_GIF_ENCODING=$road "$program" &
pid=$!

window=$(timeout 20 xdotool search --sync --onlyvisible --name '^Vortiq$' | head -1) || true
[ -n "$window" ] || fail "no window titled Vortiq"
xdotool windowfocus --sync "$window"
# The curve is computed 100 ms after activation: the point set's memory counts
# from when it shows.
shown=""
for _ in $(seq 100); do
  import -window root "$out/screen.png"
  white=$(convert "$out/screen.png" -fill black +opaque white -fill white -opaque white -format '%[fx:round(mean*w*h)]' info:)
  [ "$white" -gt 20000 ] && { shown=1; break; }
  sleep 0.1
done
[ -n "$shown" ] || fail "the curve did not show"
before_kb=$(kb VmRSS)

xdotool key ctrl+a
dialog=$(timeout 10 xdotool search --sync --onlyvisible --name '^GIF recording settings' | head -1) || true
[ -n "$dialog" ] || fail "Ctrl+A did not open the recording settings"
xdotool windowfocus --sync "$dialog"
xdotool key alt+r
# Alt+R ticks the box by a click that holds it down for a moment, and
# "Create GIF" takes Enter only once a box is ticked: Enter is pressed again
# until the dialog closes; the time counts from the Enter that closed it.
closed=""
for _ in $(seq 50); do
  start=$(date +%s%N)
  xdotool key Return
  sleep 0.1
  if ! xdotool search --onlyvisible --name '^GIF recording settings' >/dev/null 2>&1; then closed=1; break; fi
done
[ -n "$closed" ] || fail "the settings dialog did not start a recording (Auto rotate not ticked?)"
saved=""
for _ in $(seq 3000); do
  if xdotool search --onlyvisible --name '^Save As' >/dev/null 2>&1; then saved=1; break; fi
  sleep 0.1
done
end=$(date +%s%N)
[ -n "$saved" ] || fail "the recording did not reach its save dialog within 300 s"
peak_kb=$(kb VmHWM)

xdotool type --delay 15 "$out/movie"
xdotool key Return
# The one-worker road compresses every frame while it saves.
for _ in $(seq 1200); do [ -s "$out/movie.gif" ] && ! xdotool search --onlyvisible --name '^Save As' >/dev/null 2>&1 && break; sleep 0.1; done
[ -s "$out/movie.gif" ] || fail "no file written"
frames=$(giftext "$out/movie.gif" | grep -c '^Image #')

seconds=$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.2f", (b - a) / 1e9 }')
rate=$(awk -v n="$frames" -v s="$seconds" 'BEGIN { printf "%.1f", n / s }')
peak_mb=$((peak_kb / 1024))
echo "  $road: $frames frames in $seconds s, $rate frames/s; resident before $((before_kb / 1024)) MB, peak $peak_mb MB; file $(stat -c %s "$out/movie.gif") bytes; load $(cut -d' ' -f1 /proc/loadavg)"
[ "$frames" -eq "$frames_expected" ] || fail "the file holds $frames frames, not $frames_expected"
echo "$rate $peak_mb" >>"$results/$road.txt"
cp "$out/movie.gif" "$results/$road.gif"
kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; pid=""
cd /; rm -rf "$out"; out=""
}

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
rounds=${BENCH_ROUNDS:-2}
for _ in $(seq "$rounds"); do
  record_once pipelined
  record_once parallel
done
one=$(cut -d' ' -f1 "$results/pipelined.txt" | median)
all=$(cut -d' ' -f1 "$results/parallel.txt" | median)
peak=$(cut -d' ' -f2 "$results/parallel.txt" | sort -n | tail -1)
same=no
cmp -s "$results/pipelined.gif" "$results/parallel.gif" && same=yes
echo "default recording in the program (confirming the dialog to the save dialog, median of $rounds interleaved rounds):"
echo "  one encoding worker $one frames/s; $(nproc) workers $all frames/s: $(awk -v a="$all" -v b="$one" 'BEGIN { printf "%.2f", a / b }')x; files identical: $same"
verdict=met
[ "$peak" -le "$limit_mb" ] || verdict="NOT met"
echo "  resident peak on the parallel road $peak MB; target <= $limit_mb MB: $verdict"
