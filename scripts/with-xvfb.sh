#!/usr/bin/env bash
# Runs a command on a virtual X display of its own, with Mesa's software OpenGL.
# The display number comes from Xvfb itself (-displayfd), so parallel runs never collide.
set -euo pipefail
tmp=$(mktemp -d)
mkfifo "$tmp/display"
Xvfb -displayfd 3 -screen 0 1920x1200x24 -nolisten tcp +extension GLX 3>"$tmp/display" 2>"$tmp/xvfb.log" &
xvfb=$!
cleanup() { kill "$xvfb" 2>/dev/null || true; wait "$xvfb" 2>/dev/null || true; rm -rf "$tmp"; }
trap cleanup EXIT
if ! read -r -t 30 number <"$tmp/display"; then
  echo "Xvfb did not start:" >&2
  cat "$tmp/xvfb.log" >&2
  exit 1
fi
export DISPLAY=":$number" LIBGL_ALWAYS_SOFTWARE=1 QT_QPA_PLATFORM=xcb
"$@"
