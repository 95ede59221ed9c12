#!/usr/bin/env bash
# Takes the AppStream screenshots from the program itself on a virtual display:
#   scripts/with-xvfb.sh data/screenshots/take-screenshots.sh build/src/program/vortiq
# Writes vortiq-default.png (as the program starts) and vortiq-coloured.png
# (coloured lines, the ball a little way along the curve) beside this script.
set -euo pipefail
program=$(realpath "$1")
here=$(cd "$(dirname "$0")" && pwd)
tmp=$(mktemp -d)
export XDG_CONFIG_HOME=$tmp/config
"$program" &
pid=$!
trap 'kill $pid 2>/dev/null || true; rm -rf "$tmp"' EXIT

window=
for _ in $(seq 150); do
  window=$(xdotool search --onlyvisible --name '^Vortiq$' 2>/dev/null | head -1) && [ -n "$window" ] && break
  sleep 0.2
done
[ -n "$window" ] || { echo "the Vortiq window did not appear" >&2; exit 1; }

# Grabs the window once it has stopped changing.
grab_settled() {
  local out=$1 previous=$tmp/previous.png current=$tmp/current.png
  import -window "$window" "$previous"
  for _ in $(seq 100); do
    sleep 0.3
    import -window "$window" "$current"
    if cmp -s <(convert "$previous" rgb:-) <(convert "$current" rgb:-); then
      cp "$current" "$out"
      return
    fi
    mv "$current" "$previous"
  done
  echo "the window did not settle for $out" >&2
  exit 1
}

grab_settled "$here/vortiq-default.png"
xdotool windowactivate --sync "$window" 2>/dev/null || true
xdotool key --window "$window" ctrl+c ctrl+p
sleep 2
xdotool key --window "$window" Pause
grab_settled "$here/vortiq-coloured.png"
