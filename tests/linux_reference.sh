#!/usr/bin/env bash
# The Linux build that the Windows and DOS end-to-end tests compare their
# modules with, made before those tests run (the CTest fixture
# linux_reference) in a folder of the test build's own, BINARY_DIR: no other
# build tree builds or runs that program, so two test runs side by side, or a
# build of build/default beside them, never relink a program that a test of
# another run is running. A folder that is configured already is only
# brought up to date, with the settings it has; an empty one is configured by
# the default preset first. A PROGRAM elsewhere than in BINARY_DIR must
# exist. Whatever fails ends in one line that names what is missing; the
# build's own output stays in BINARY_DIR/linux-reference.log.
#
# Usage: linux_reference.sh CMAKE SOURCE_DIR BINARY_DIR PROGRAM
set -uo pipefail
cmake=$1 source=$2 binary=$3 program=$4

if [ "$program" != "$binary/schemakr" ]; then
  [ -x "$program" ] || { echo "no Linux build of schemakr to compare with: $program is missing"; exit 1; }
  exit 0
fi
log=$binary/linux-reference.log
mkdir -p "$binary"
if [ ! -f "$binary/CMakeCache.txt" ]; then
  (cd "$source" && "$cmake" --preset default -B "$binary") >"$log" 2>&1 || {
    echo "no Linux build of schemakr to compare with: \`cmake --preset default\` failed (a C++ compiler for Linux is needed; see $log)"
    exit 1
  }
fi
"$cmake" --build "$binary" --target schemakr >"$log" 2>&1 && [ -x "$program" ] || {
  echo "no Linux build of schemakr to compare with: building $program failed (see $log)"
  exit 1
}
echo "the Linux build to compare with: $program"
