#!/usr/bin/env bash
# The benchmark: schemakr driven through a pipe over a corpus of generated
# tables, against the floor (bench/floor.cc) over the same files, interleaved,
# several runs each with a warm cache. Prints the median time of each, their
# ratio, the time per table, the peak memory, and, for 1,000 tables, the
# system calls per table. Checks that both modules agree past the header.
#
#   bash bench/run.sh [SIZE...]        (default: 1000 20000 100000)
#
# Sizes below 100,000 are passed as file names by the shell; 100,000 tables
# stand in one directory and are found by schemakr's own '*.DBF'.
# RUNS (default 11) sets the runs per program; BENCH_DIR the work folder;
# BENCH_OUT where the modules go (a memory file system when there is one, so
# that the disk's write-back does not blur the comparison).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
work=${BENCH_DIR:-$root/build/bench}
out=${BENCH_OUT:-$( [ -d /dev/shm ] && echo /dev/shm/schemakr-bench || echo "$out")}
runs=${RUNS:-11}
sizes=("$@")
[ ${#sizes[@]} -gt 0 ] || sizes=(1000 20000 100000)

(cd "$root" && cmake --workflow --preset build >/dev/null)
schemakr=$root/build/default/schemakr
mkdir -p "$work/bin" "$out"
for tool in make_corpus floor measure; do
  if [ ! -x "$work/bin/$tool" ] || [ "$root/bench/$tool.cc" -nt "$work/bin/$tool" ]; then
    c++ -O2 -std=c++20 -o "$work/bin/$tool" "$root/bench/$tool.cc"
  fi
done
measure=$work/bin/measure
floor=$work/bin/floor

median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

printf '%-8s %-9s %10s %10s %7s %12s %12s %12s\n' tables expansion floor_s schemakr_s ratio us_per_table \
  floor_kib schemakr_kib
for n in "${sizes[@]}"; do
  corpus=$work/corpus-$n
  if [ ! -f "$corpus/.complete" ]; then
    rm -rf "$corpus" && mkdir -p "$corpus"
    "$work/bin/make_corpus" "$corpus" "$n" 1990
    touch "$corpus/.complete"
  fi
  cd "$corpus"
  if [ "$n" -ge 100000 ]; then
    expansion=program
    args=('*.DBF')
  else
    expansion=shell
    args=(*.DBF)
  fi
  out_floor=$out/floor-$n && out_schemakr=$out/schemakr-$n
  mkdir -p "$out_floor" "$out_schemakr"
  : > "$out/times-floor-$n" && : > "$out/times-schemakr-$n"
  for ((r = 0; r <= runs; r++)); do  # run 0 warms the cache and is not counted
    rm -f "$out_floor/OUT.PRG" "$out_schemakr/OUT.PRG"
    f=$("$measure" "$floor" "$out_floor/OUT.PRG" "${args[@]}")
    s=$("$measure" -i "$out_schemakr/OUT.PRG\nn" "$schemakr" "${args[@]}")
    if [ "$r" -gt 0 ]; then
      echo "$f" >> "$out/times-floor-$n"
      echo "$s" >> "$out/times-schemakr-$n"
    fi
  done
  if ! cmp -s <(tail -n +9 "$out_floor/OUT.PRG") <(tail -n +9 "$out_schemakr/OUT.PRG"); then
    echo "the two modules differ for $n tables" >&2
    exit 1
  fi
  tf=$(cut -d' ' -f1 "$out/times-floor-$n" | median)
  ts=$(cut -d' ' -f1 "$out/times-schemakr-$n" | median)
  mf=$(cut -d' ' -f2 "$out/times-floor-$n" | median)
  ms=$(cut -d' ' -f2 "$out/times-schemakr-$n" | median)
  awk -v n="$n" -v e="$expansion" -v tf="$tf" -v ts="$ts" -v mf="$mf" -v ms="$ms" 'BEGIN {
    printf "%-8d %-9s %10.4f %10.4f %7.3f %12.2f %12d %12d\n", n, e, tf, ts, ts / tf, ts / n * 1e6, mf, ms }'
done
fields=$(grep -c 'APPEND BLANK' "$out_schemakr/OUT.PRG" || true)
bytes=$(stat -c %s "$out_schemakr/OUT.PRG")
echo "last size: $fields fields, $bytes bytes of module"

if command -v strace >/dev/null && [ -d "$work/corpus-1000" ]; then
  cd "$work/corpus-1000"
  args=(*.DBF)
  rm -f "$out/OUT.PRG"
  strace -c -f -o "$out/strace-floor" "$floor" "$out/OUT.PRG" "${args[@]}" >/dev/null
  rm -f "$out/OUT.PRG"
  printf '%s\nn' "$out/OUT.PRG" | strace -c -f -o "$out/strace-schemakr" "$schemakr" "${args[@]}" >/dev/null
  calls() { awk '$NF == "total" { print $(NF - 2) }' "$1"; }
  reads() { awk '$NF == "read" { print $4 }' "$1"; }
  echo "system calls for 1000 tables: floor $(calls "$out/strace-floor") ($(reads "$out/strace-floor") reads)," \
    "schemakr $(calls "$out/strace-schemakr") ($(reads "$out/strace-schemakr") reads)"
fi
