#!/usr/bin/env bash
# Builds Harbour, the free Clipper-compatible compiler that the round trip
# compiles the modules with, into PREFIX: its core only, without the
# contributed libraries. SOURCE is a Harbour source tree or a tarball of one
# (.tar.xz, .tar.gz, .tar.bz2). Afterwards PREFIX/bin/hbmk2 compiles and links
# a module with a main program:  hbmk2 -q0 MAKEDBFS.PRG main.prg -omakedbfs
#
# Nothing is built again while PREFIX holds a build of the same source. The
# source itself is never written to: the build runs in a copy. It needs gcc
# and make; CMAKE_BUILD_PARALLEL_LEVEL sets the number of jobs (all
# processors by default).
#
# Usage: build-harbour.sh SOURCE PREFIX
set -euo pipefail

[ $# = 2 ] || { echo "usage: build-harbour.sh SOURCE PREFIX" >&2; exit 2; }
source=$1
prefix=$2
[ -e "$source" ] || { echo "harbour: no source at $source" >&2; exit 1; }

missing=()
for tool in gcc make; do command -v "$tool" >/dev/null || missing+=("$tool"); done
[ ${#missing[@]} = 0 ] || { echo "harbour: the build needs ${missing[*]} (apt-get install ${missing[*]})" >&2; exit 1; }

# What identifies the source: a tarball's bytes, or a tree's file list with
# each file's size and time.
if [ -d "$source" ]; then
  source_id=$(cd "$source" && find . -type f -printf '%P %s %T@\n' | LC_ALL=C sort | sha256sum | cut -c1-16)
else
  source_id=$(sha256sum <"$source" | cut -c1-16)
fi
if [ -x "$prefix/bin/hbmk2" ] && [ "$(cat "$prefix/.source-id" 2>/dev/null)" = "$source_id" ]; then
  echo "harbour: $prefix/bin/hbmk2 is up to date"
  exit 0
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/schemakr-harbour-XXXXXX")
trap 'rm -rf "$work"' EXIT
if [ -d "$source" ]; then
  cp -a "$source/." "$work/source"
  tree=$work/source
else
  mkdir "$work/unpacked"
  tar -xf "$source" -C "$work/unpacked"
  # The tarball holds one folder, the tree (harbour-core/ in Harbour's own).
  tree=$(find "$work/unpacked" -mindepth 1 -maxdepth 1)
  [ -d "$tree" ] && [ "$(printf '%s\n' "$tree" | wc -l)" = 1 ] ||
    { echo "harbour: $source does not hold one source folder" >&2; exit 1; }
fi
[ -f "$tree/Makefile" ] && [ -d "$tree/src" ] || { echo "harbour: $source is no Harbour source tree" >&2; exit 1; }

rm -rf "$prefix"
mkdir -p "$prefix"
prefix=$(cd "$prefix" && pwd)
jobs=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}
started=$SECONDS
if ! (cd "$tree" && HB_BUILD_CONTRIBS=no HB_INSTALL_PREFIX="$prefix" make -j"$jobs" install) >"$work/build.log" 2>&1; then
  tail -n 30 "$work/build.log" >&2
  echo "harbour: the build failed" >&2
  exit 1
fi
[ -x "$prefix/bin/hbmk2" ] || { echo "harbour: the build made no $prefix/bin/hbmk2" >&2; exit 1; }
echo "$source_id" >"$prefix/.source-id"
echo "harbour: $prefix/bin/hbmk2, built in $((SECONDS - started)) s with $jobs jobs"
