#!/usr/bin/env bash
# One end-to-end run over the example tables under valgrind's memcheck, with
# the screen copy on and off; any error or leak fails it.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
binary=$(realpath "${1:-$root/build/default/schemakr}")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$root"/examples/*.DBF "$work"/
cd "$work"
for answer in n y; do
  rm -f OUT.PRG
  printf 'OUT.PRG\n%s' "$answer" | valgrind --quiet --error-exitcode=99 --leak-check=full \
    --show-leak-kinds=definite,indirect,possible --errors-for-leak-kinds=definite,indirect,possible \
    "$binary" '*.DBF' MISSING > stdout.txt 2> stderr.txt || { cat stderr.txt; exit 1; }
  grep -q 'SCHEMAKR Done!' stdout.txt
  [ "$(cat stderr.txt)" = "Unable to open MISSING.dbf" ] || { cat stderr.txt; exit 1; }
done
echo "valgrind: clean over $(ls *.DBF | wc -l) example tables, screen copy off and on"
