#!/usr/bin/env bash
# A default recording made in the real program, as a user makes it: Vortiq is
# started, the curve drawn, "Record GIF movie..." (Ctrl+A) opened, Auto rotate
# ticked (Alt+R) and the dialog confirmed with its defaults (512 × 512, one
# turn at speed 10: 360 frames); when the save dialog appears every frame has
# been taken. Then the file name is typed and the GIF written. Reports the
# frames per second from confirming the dialog to the save dialog and to the
# file written, and the process's resident peak (VmHWM) at the save dialog
# and after the save.
#
# The recording is made on today's road (frames kept compressed, the GIF made
# at the save) and on the road of before, which also reduced every frame for
# the GIF while recording (VORTIQ_GIF_ENCODING=while-recording), in
# BENCH_ROUNDS interleaved rounds (default 2); the medians and their ratios
# are reported, and whether the two roads wrote the same file.
#
# With a second executable (an earlier build of the program, e.g. one built
# from an older commit; or BENCH_EARLIER_VORTIQ, which `make bench` passes
# on), the recording is also made with that one on its own default road, in
# the same interleaved rounds, and compared with today's.
#
# Usage: bench_recording_program_gui <vortiq executable> [<earlier vortiq>]
# (on an X display; scripts/with-xvfb.sh gives one). MB are 2^20 bytes, as
# the program's own memory panel counts them.
set -euo pipefail
# Each recording runs in a folder of its own: the programs are named by their
# absolute paths, so a relative one given here still starts.
program=$(realpath -e "$1")
earlier=${2:-${BENCH_EARLIER_VORTIQ:-}}
[ -z "$earlier" ] || earlier=$(realpath -e "$earlier")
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

# One recording on the road $1 of the program $2 (today's by default); its
# file is kept as $results/$1.gif.
record_once() {
road=$1
out=$(mktemp -d)
export XDG_CONFIG_HOME="$out/config"
cd "$out"
if [ "$road" = earlier ]; then "$2" & else VORTIQ_GIF_ENCODING=$road "$program" & fi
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
  save_dialog=$(xdotool search --onlyvisible --name '^Save As' 2>/dev/null | head -1) || true
  if [ -n "$save_dialog" ]; then saved=1; break; fi
  sleep 0.1
done
end=$(date +%s%N)
[ -n "$saved" ] || fail "the recording did not reach its save dialog within 300 s"
peak_kb=$(kb VmHWM)
# Typed keys go to the focused window: on a loaded machine the dialog may
# show before it has the focus.
xdotool windowfocus --sync "$save_dialog"

xdotool type --delay 15 "$out/movie"
typed=$(date +%s%N)
xdotool key Return
# The file is renamed into place when complete; the caption turns back to
# "Vortiq" when the end step is over.
written=""
for _ in $(seq 3000); do
  if [ -s "$out/movie.gif" ] && xdotool search --onlyvisible --name '^Vortiq$' >/dev/null 2>&1; then written=1; break; fi
  sleep 0.05
done
written_at=$(date +%s%N)
[ -n "$written" ] || fail "no file written"
save_peak_kb=$(kb VmHWM)
frames=$(giftext "$out/movie.gif" | grep -c '^Image #')

seconds=$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.2f", (b - a) / 1e9 }')
rate=$(awk -v n="$frames" -v s="$seconds" 'BEGIN { printf "%.1f", n / s }')
# The typing of the name is left out of the total.
total=$(awk -v a="$start" -v e="$end" -v t="$typed" -v b="$written_at" 'BEGIN { printf "%.2f", (b - a - (t - e)) / 1e9 }')
total_rate=$(awk -v n="$frames" -v s="$total" 'BEGIN { printf "%.1f", n / s }')
peak_mb=$((peak_kb / 1024))
save_peak_mb=$((save_peak_kb / 1024))
echo "  $road: $frames frames recorded in $seconds s ($rate frames/s), to the file written $total s ($total_rate frames/s); resident before $((before_kb / 1024)) MB, peak at the save dialog $peak_mb MB, after the save $save_peak_mb MB; file $(stat -c %s "$out/movie.gif") bytes; load $(cut -d' ' -f1 /proc/loadavg)"
[ "$frames" -eq "$frames_expected" ] || fail "the file holds $frames frames, not $frames_expected"
echo "$rate $total_rate $peak_mb $save_peak_mb" >>"$results/$road.txt"
cp "$out/movie.gif" "$results/$road.gif"
kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; pid=""
cd /; rm -rf "$out"; out=""
}

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
rounds=${BENCH_ROUNDS:-2}
for _ in $(seq "$rounds"); do
  [ -z "$earlier" ] || record_once earlier "$earlier"
  record_once while-recording
  record_once at-save
done
column() { cut -d' ' -f"$2" "$results/$1.txt"; }
old_rec=$(column while-recording 1 | median); new_rec=$(column at-save 1 | median)
old_total=$(column while-recording 2 | median); new_total=$(column at-save 2 | median)
old_peak=$(column while-recording 4 | sort -n | tail -1); new_peak=$(column at-save 4 | sort -n | tail -1)
same=no
cmp -s "$results/while-recording.gif" "$results/at-save.gif" && same=yes
echo "default recording in the program (median of $rounds interleaved rounds; before = GIF reduced while recording):"
echo "  recording (dialog confirmed to the save dialog): before $old_rec, now $new_rec frames/s: $(ratio "$new_rec" "$old_rec")x"
echo "  to the file written: before $old_total, now $new_total frames/s: $(ratio "$new_total" "$old_total")x"
echo "  files identical: $same"
verdict=met
[ "$new_peak" -le "$limit_mb" ] || verdict="NOT met"
echo "  resident peak over recording and save: before $old_peak MB, now $new_peak MB; target <= $limit_mb MB: $verdict"
if [ -n "$earlier" ]; then
  earlier_rec=$(column earlier 1 | median); earlier_total=$(column earlier 2 | median)
  cmp -s "$results/earlier.gif" "$results/at-save.gif" && same=yes || same=no
  echo "against the earlier program $earlier (same rounds):"
  echo "  recording: earlier $earlier_rec, now $new_rec frames/s: $(ratio "$new_rec" "$earlier_rec")x"
  echo "  to the file written: earlier $earlier_total, now $new_total frames/s: $(ratio "$new_total" "$earlier_total")x"
  echo "  files identical: $same"
fi
