#!/usr/bin/env bash
# Runs a command on a virtual X display of its own, with Mesa's software OpenGL.
# The display number comes from Xvfb itself (-displayfd), so parallel runs never collide.
# A server that names its display but then takes no connection (seen once
# when many tests started servers at the same moment) is replaced by a new one.
set -euo pipefail
tmp=$(mktemp -d)
xvfb=
cleanup() {
  if [ -n "$xvfb" ]; then
    kill "$xvfb" 2>/dev/null || true
    wait "$xvfb" 2>/dev/null || true
  fi
  rm -rf "$tmp"
}
trap cleanup EXIT

# Starts a server; true once it takes a connection, with its display in $number.
start_server() {
  rm -f "$tmp/display"
  mkfifo "$tmp/display"
  Xvfb -displayfd 3 -screen 0 1920x1200x24 -nolisten tcp +extension GLX 3>"$tmp/display" 2>"$tmp/xvfb.log" &
  xvfb=$!
  if ! read -r -t 30 number <"$tmp/display"; then
    return 1
  fi
  for _ in $(seq 50); do
    DISPLAY=":$number" xdotool getdisplaygeometry >/dev/null 2>&1 && return 0
    sleep 0.1
  done
  return 1
}

for attempt in 1 2 3; do
  start_server && break
  kill "$xvfb" 2>/dev/null || true
  wait "$xvfb" 2>/dev/null || true
  xvfb=
  if [ "$attempt" -eq 3 ]; then
    echo "Xvfb did not start:" >&2
    cat "$tmp/xvfb.log" >&2
    exit 1
  fi
done
export DISPLAY=":$number" LIBGL_ALWAYS_SOFTWARE=1 QT_QPA_PLATFORM=xcb
"$@"
