#!/bin/sh
# Builds the libFuzzer targets (clang, AddressSanitizer, UndefinedBehaviorSanitizer)
# in build-fuzz and runs each for FUZZ_SECONDS seconds (default 60), seeded from
# the corpus of each format and the inputs of earlier findings. Exits non-zero on any
# finding: a crash, a sanitizer report, a leak, an input slower than a second
# or an allocation above the codec's bound.
#
# Bound: a frame holds at most 4096 pixels per byte of its data, so an input of
# at most 16 KB may not allocate more than 64 MB at once (-malloc_limit_mb=80
# leaves room for the decoder's tables and the save buffer). The data-file
# readers hold at most about 12 bytes of memory per byte of input.
set -eu
# One process per target (libFuzzer's default; -jobs would send the output to
# fuzz-N.log files in the working folder).

cd "$(dirname "$0")/.."
FUZZ_SECONDS="${FUZZ_SECONDS:-60}"
BUILD="${FUZZ_BUILD:-build-fuzz}"
TARGETS="${FUZZ_TARGETS:-fuzz_gif_load fuzz_gif_roundtrip fuzz_pointset_load fuzz_csv_load}"

# The seed folders of a target.
seeds() {
  case "$1" in
    fuzz_gif_*) echo tests/data/gif/corpus tests/data/gif/fuzz-regressions ;;
    fuzz_pointset_load) echo tests/data/pointset/corpus ;;
    fuzz_csv_load) echo tests/data/csv/corpus ;;
  esac
}

CC=clang CXX=clang++ cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DVORTIQ_FUZZ=ON -DVORTIQ_QT=OFF -DVORTIQ_BENCH=OFF -DVORTIQ_SANITIZE=address \
  -DVORTIQ_ONLY_MODULES=common >/dev/null
# shellcheck disable=SC2086
cmake --build "$BUILD" -j2 --target $TARGETS

status=0
for target in $TARGETS; do
  work="$BUILD/fuzz-corpus/$target"
  artifacts="$BUILD/fuzz-artifacts"
  mkdir -p "$work" "$artifacts"
  echo "== $target for $FUZZ_SECONDS s"
  # shellcheck disable=SC2046  # seeds lists several folders
  if ! "$BUILD/fuzz/$target" -max_total_time="$FUZZ_SECONDS" -timeout=1 \
      -rss_limit_mb=1024 -malloc_limit_mb=80 -max_len=16384 -detect_leaks=1 -print_final_stats=1 \
      -artifact_prefix="$artifacts/$target-" \
      "$work" $(seeds "$target"); then
    echo "$target: finding; the input is in $artifacts" >&2
    status=1
  fi
done
exit $status
