#!/usr/bin/env bash
# Runs every benchmark executable of a build (bench_*); each prints its ratios
# against the baseline it measures in the same run. Benchmarks that need a
# display get their own virtual X server.
set -euo pipefail
build=${1:-build}
here=$(cd "$(dirname "$0")" && pwd)
status=0
while IFS= read -r bench; do
  echo "== $(basename "$bench")"
  case "$(basename "$bench")" in
    *_gl|*_gui) "$here/with-xvfb.sh" "$bench" || status=1 ;;
    *) "$bench" || status=1 ;;
  esac
done < <(find "$build/bench" -type f -executable -name 'bench_*' | sort)
exit $status
