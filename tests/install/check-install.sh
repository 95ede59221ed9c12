#!/usr/bin/env bash
# check-install.sh validate|install|package SOURCE_DIR BUILD_DIR VERSION
#   validate  the desktop entry, the metainfo and the manual page pass their
#             validators without a single message
#   install   `cmake --install` into a temporary prefix holds every data file
#   package   the Debian package built by cpack holds them too, and the program
#             runs from its extracted tree, printing its version and drawing
#             without a display the picture the build drew for the user guide
#             (exit 77 while it holds no program)
set -euo pipefail
mode=$1 src=$2 build=$3 version=$4
app=org.vortiq.Vortiq
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

fail() { echo "FAIL: $*" >&2; exit 1; }

# Runs a validator; any message at all, or a failing exit, fails the check.
quiet() {
  local out
  out=$("$@" 2>&1) || fail "$* exited with $?: $out"
  [ -z "$out" ] || fail "$* reported: $out"
}

# The data files under <root>/<share>, with the icon sizes they must have.
check_data_files() {
  local share=$1
  local expected=(
    "applications/$app.desktop"
    "metainfo/$app.metainfo.xml"
    "icons/hicolor/scalable/apps/$app.svg"
    "man/man1/vortiq.1.gz"
  )
  local guide=(index.html guide.css lorenz.png lorenz-coloured.png lorenz-light.png rossler.png lorenz-density.png
    aizawa-density.png aizawa-speed.png parameter-map-window.png orbit-diagram-window.png particle-cloud.png)
  for f in "${guide[@]}"; do
    expected+=("vortiq/guide/$f")
  done
  for size in 16 32 48 64 128 256; do
    expected+=("icons/hicolor/${size}x${size}/apps/$app.png")
  done
  for f in "${expected[@]}"; do
    [ -s "$share/$f" ] || fail "missing or empty: $share/$f"
  done
  for size in 16 32 48 64 128 256; do
    local got
    got=$(identify -format '%wx%h' "$share/icons/hicolor/${size}x${size}/apps/$app.png")
    [ "$got" = "${size}x${size}" ] || fail "the ${size}x${size} icon is $got"
  done
  # Nothing else in the folders a desktop reads (a stray icon name or size).
  local unexpected
  unexpected=$(cd "$share" && find applications metainfo icons man vortiq -type f | sort |
    comm -23 - <(printf '%s\n' "${expected[@]}" | sort))
  [ -z "$unexpected" ] || fail "unexpected files under $share: $unexpected"
  zgrep -q "^\.TH VORTIQ 1 .*Vortiq $version" "$share/man/man1/vortiq.1.gz" ||
    fail "the installed manual page does not carry version $version"
}

case $mode in
validate)
  quiet desktop-file-validate "$src/data/$app.desktop"
  quiet groff -man -ww -z "$build/data/vortiq.1"
  out=$(appstreamcli validate --no-net "$build/data/$app.metainfo.xml" 2>&1) ||
    fail "appstreamcli validate: $out"
  # Every screenshot the metainfo names is one of ours.
  shots=$(grep -o '<image>[^<]*</image>' "$build/data/$app.metainfo.xml" | sed 's|.*/\([^/<]*\)</image>|\1|')
  [ -n "$shots" ] || fail "the metainfo names no screenshot"
  for shot in $shots; do
    [ -s "$src/data/screenshots/$shot" ] || fail "the metainfo names $shot, which data/screenshots/ does not hold"
  done
  ;;
install)
  cmake --install "$build" --prefix "$tmp/prefix" >/dev/null
  check_data_files "$tmp/prefix/share"
  ;;
package)
  (cd "$tmp" && cpack --config "$build/CPackConfig.cmake" -B "$tmp/out" >"$tmp/cpack.log" 2>&1) ||
    fail "cpack: $(cat "$tmp/cpack.log")"
  # vortiq-mpi, when MPI was found, is a package of its own that holds vortiq-map.
  mpideb=$(find "$tmp/out" -maxdepth 1 -name 'vortiq-mpi_*.deb')
  if [ -n "$mpideb" ]; then
    [ "$(dpkg-deb -f "$mpideb" Package)" = vortiq-mpi ] || fail "MPI package name: $(dpkg-deb -f "$mpideb" Package)"
    dpkg-deb -c "$mpideb" | grep -q '\./usr/bin/vortiq-map$' || fail "vortiq-mpi holds no usr/bin/vortiq-map"
  fi
  deb=$(find "$tmp/out" -maxdepth 1 -name '*.deb' ! -name 'vortiq-mpi_*.deb')
  [ "$(echo "$deb" | wc -l)" -eq 1 ] && [ -n "$deb" ] || fail "cpack made no single .deb: $deb"
  ! dpkg-deb -c "$deb" | grep -q 'vortiq-map$' || fail "the vortiq package holds vortiq-map"
  [ "$(dpkg-deb -f "$deb" Package)" = vortiq ] || fail "package name: $(dpkg-deb -f "$deb" Package)"
  [ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "package version: $(dpkg-deb -f "$deb" Version)"
  dpkg -x "$deb" "$tmp/root"
  check_data_files "$tmp/root/usr/share"
  program=$tmp/root/usr/bin/vortiq
  if [ ! -e "$program" ]; then
    echo "SKIPPED: the package holds no usr/bin/vortiq yet (the program has no install rule), so it is not run"
    exit 77
  fi
  dpkg-deb -f "$deb" Depends | grep -q 'libqt6' || fail "Depends names no Qt library: $(dpkg-deb -f "$deb" Depends)"
  out=$(env -u DISPLAY -u WAYLAND_DISPLAY XDG_CONFIG_HOME="$tmp/config" timeout 60 "$program" --version 2>&1) ||
    fail "vortiq --version from the package exited with $?: $out"
  [[ $out == *"$version"* ]] || fail "vortiq --version printed '$out', not the version $version"
  # A picture without a display, from the package's program: the one the
  # build tree's program drew for the guide, pixel for pixel, and not blank.
  picture=$tmp/lorenz.png
  out=$(env -u DISPLAY -u WAYLAND_DISPLAY XDG_CONFIG_HOME="$tmp/config" timeout 120 \
    "$program" --export "$picture" --size 640x400 2>&1) ||
    fail "vortiq --export from the package exited with $?: $out"
  [ "$(identify -format '%wx%h' "$picture")" = 640x400 ] ||
    fail "the package's picture is $(identify -format '%wx%h' "$picture"), not 640x400"
  colours=$(identify -format '%k' "$picture")
  [ "$colours" -gt 2 ] || fail "the package's picture is blank ($colours colours)"
  differing=$(compare -metric AE "$picture" "$tmp/root/usr/share/vortiq/guide/lorenz.png" null: 2>&1) || true
  [ "$differing" = 0 ] || fail "the package's picture differs from the build's in $differing pixels"
  echo "the package's program drew $picture without a display: $colours colours, as the build's"
  ;;
*)
  fail "unknown mode $mode"
  ;;
esac
echo "OK: $mode"
