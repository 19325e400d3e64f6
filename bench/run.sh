#!/usr/bin/env bash
# The benchmark: schemakr driven through a pipe over a corpus of generated
# tables, against the floor (bench/floor.cc) over the same files, interleaved,
# several runs each with a warm cache. Prints the median time of each, the
# median of the runs' ratios with their spread, the time per table and the
# peak memory; for 1,000 tables the system calls per table, and for the
# program's own expansion the passes over the directory. Checks that both
# modules agree past the header, and says whether each target is met.
#
#   bash bench/run.sh [SIZE...]        (default: 1000 20000 100000)
#
# Sizes below 100,000 are passed as file names by the shell; 100,000 tables
# stand in one directory and are found by schemakr's own '*.DBF'.
# RUNS (default 11) sets the runs per program; BENCH_DIR the work folder;
# BENCH_OUT where the modules go (a memory file system when there is one, so
# that the disk's write-back does not blur the comparison); CPU pins both
# programs to that processor (taskset) on a machine shared with other work;
# SCHEMAKR names another build of the program to measure in place of the
# one the `build` workflow makes.
#
# With valgrind there, a run that holds 20,000 tables also counts the user
# instructions of each program (cachegrind) for the first 10,000 and for all
# 20,000 names: their difference over 10,000 is the cost per table, start-up
# apart, the same from run to run for one build however busy the machine.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
work=${BENCH_DIR:-$root/build/bench}
out=${BENCH_OUT:-$( [ -d /dev/shm ] && echo /dev/shm/schemakr-bench || echo "$work/out")}
runs=${RUNS:-11}
sizes=("$@")
[ ${#sizes[@]} -gt 0 ] || sizes=(1000 20000 100000)
pin=()
[ -n "${CPU:-}" ] && pin=(taskset -c "$CPU")

if [ -n "${SCHEMAKR:-}" ]; then
  schemakr=$(realpath "$SCHEMAKR")
  build="$schemakr (given by SCHEMAKR)"
else
  (cd "$root" && cmake --workflow --preset build >/dev/null)
  schemakr=$root/build/default/schemakr
  build="build/default/schemakr: preset default, $(sed -n 's/^CMAKE_BUILD_TYPE:[A-Z]*=//p' "$root/build/default/CMakeCache.txt"), $(sed -n 's/^CMAKE_CXX_COMPILER:[A-Z]*=//p' "$root/build/default/CMakeCache.txt")"
fi
echo "schemakr: $build; floor: bench/floor.cc, c++ -O2"
mkdir -p "$work/bin" "$out"
for tool in make_corpus floor measure; do
  if [ ! -x "$work/bin/$tool" ] || [ "$root/bench/$tool.cc" -nt "$work/bin/$tool" ]; then
    c++ -O2 -std=c++20 -o "$work/bin/$tool" "$root/bench/$tool.cc"
  fi
done
measure=$work/bin/measure
floor=$work/bin/floor

median() { sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
lowest() { sort -g | head -n 1; }
highest() { sort -g | tail -n 1; }
met() { if awk -v v="$1" -v l="$2" 'BEGIN { exit !(v <= l) }'; then echo met; else echo "NOT met"; fi; }
targets=()
declare -A peak

printf '%-8s %-9s %10s %10s %7s %15s %12s %12s %12s\n' tables expansion floor_s schemakr_s ratio ratio_range \
  us_per_table floor_kib schemakr_kib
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
  : > "$out/times-floor-$n" && : > "$out/times-schemakr-$n" && : > "$out/ratios-$n"
  for ((r = 0; r <= runs; r++)); do  # run 0 warms the cache and is not counted
    rm -f "$out_floor/OUT.PRG" "$out_schemakr/OUT.PRG"
    f=$("${pin[@]}" "$measure" "$floor" "$out_floor/OUT.PRG" "${args[@]}")
    s=$("${pin[@]}" "$measure" -i "$out_schemakr/OUT.PRG\nn" "$schemakr" "${args[@]}")
    if [ "$r" -gt 0 ]; then
      echo "$f" >> "$out/times-floor-$n"
      echo "$s" >> "$out/times-schemakr-$n"
      awk -v f="${f%% *}" -v s="${s%% *}" 'BEGIN { printf "%.4f\n", s / f }' >> "$out/ratios-$n"
    fi
  done
  if ! cmp -s <(tail -n +9 "$out_floor/OUT.PRG") <(tail -n +9 "$out_schemakr/OUT.PRG"); then
    echo "the two modules differ for $n tables" >&2
    exit 1
  fi
  if command -v strace >/dev/null; then
    # The module is a regular file, so it reaches its name by a rename,
    # as any module does, even on a memory file system under /dev.
    rm -f "$out_schemakr/OUT.PRG"
    printf '%s\nn' "$out_schemakr/OUT.PRG" |
      strace -f -e trace=rename,renameat,renameat2 -o "$out/strace-rename-$n" "$schemakr" "${args[@]}" >/dev/null
    renamed=$(grep -c '= 0$' "$out/strace-rename-$n" || true)
    targets+=("$n tables: the module renamed into place $renamed time(s) (once: $( [ "$renamed" = 1 ] && echo met || echo 'NOT met'))")
  fi
  tf=$(cut -d' ' -f1 "$out/times-floor-$n" | median)
  ts=$(cut -d' ' -f1 "$out/times-schemakr-$n" | median)
  mf=$(cut -d' ' -f2 "$out/times-floor-$n" | median)
  ms=$(cut -d' ' -f2 "$out/times-schemakr-$n" | median)
  ratio=$(median < "$out/ratios-$n")
  range="$(lowest < "$out/ratios-$n")-$(highest < "$out/ratios-$n")"
  peak[$n]="$mf $ms"
  awk -v n="$n" -v e="$expansion" -v tf="$tf" -v ts="$ts" -v r="$ratio" -v g="$range" -v mf="$mf" -v ms="$ms" 'BEGIN {
    printf "%-8d %-9s %10.4f %10.4f %7.3f %15s %12.2f %12d %12d\n", n, e, tf, ts, r, g, ts / n * 1e6, mf, ms }'
  if [ "$n" -ge 20000 ]; then
    targets+=("$n tables, $expansion expansion: median ratio $ratio of $runs interleaved runs <= 1.03: $(met "$ratio" 1.03)")
  fi
  if [ "$n" -eq 20000 ] && command -v valgrind >/dev/null; then
    names=("${args[@]:0:10000}")
    instructions() {  # PROGRAM TABLE... -> user instructions of one run
      rm -f "$out/OUT.PRG"
      if [ "$1" = "$floor" ]; then
        valgrind --tool=cachegrind --cache-sim=no --cachegrind-out-file=/dev/null --log-file="$out/cachegrind.log" \
          "$floor" "$out/OUT.PRG" "${@:2}" >/dev/null
      else
        printf '%s\nn' "$out/OUT.PRG" | valgrind --tool=cachegrind --cache-sim=no --cachegrind-out-file=/dev/null \
          --log-file="$out/cachegrind.log" "$schemakr" "${@:2}" >/dev/null
      fi
      awk '/I *refs:/ { gsub(",", "", $NF); print $NF }' "$out/cachegrind.log"
    }
    f10=$(instructions "$floor" "${names[@]}") && f20=$(instructions "$floor" "${args[@]}")
    s10=$(instructions "$schemakr" "${names[@]}") && s20=$(instructions "$schemakr" "${args[@]}")
    read -r floor_per_table schemakr_per_table ir < <(awk -v a="$f10" -v b="$f20" -v c="$s10" -v d="$s20" 'BEGIN {
      f = (b - a) / 10000; s = (d - c) / 10000; printf "%.0f %.0f %.3f\n", f, s, s / f }')
    echo "user instructions for 10,000 and 20,000 tables: floor $f10 and $f20, schemakr $s10 and $s20"
    targets+=("user instructions per table (cachegrind, 10,000 to 20,000 tables): floor $floor_per_table, schemakr $schemakr_per_table, ratio $ir <= 1.3: $(met "$ir" 1.3)")
  fi
  if [ "$expansion" = program ] && command -v strace >/dev/null; then
    rm -f "$out/OUT.PRG"
    strace -c -f -o "$out/strace-floor-$n" "$floor" "$out/OUT.PRG" "${args[@]}" >/dev/null
    rm -f "$out/OUT.PRG"
    printf '%s\nn' "$out/OUT.PRG" | strace -c -f -o "$out/strace-schemakr-$n" "$schemakr" "${args[@]}" >/dev/null
    passes() { awk '$NF == "getdents64" { print $4 }' "$1"; }
    pf=$(passes "$out/strace-floor-$n") && ps=$(passes "$out/strace-schemakr-$n")
    targets+=("$n tables: getdents64 calls, floor $pf, schemakr $ps (one directory pass: $( [ "$ps" -le "$pf" ] && echo met || echo 'NOT met'))")
  fi
done
fields=$(grep -c 'APPEND BLANK' "$out_schemakr/OUT.PRG" || true)
bytes=$(stat -c %s "$out_schemakr/OUT.PRG")
echo "last size: $fields fields, $bytes bytes of module"

if command -v strace >/dev/null && [ -d "$work/corpus-1000" ]; then
  # Two sizes give the calls per table apart from the constant of start-up.
  cd "$work/corpus-1000"
  all=(*.DBF)
  count_calls() {  # PROGRAM TABLE... -> total system calls
    rm -f "$out/OUT.PRG"
    if [ "$1" = "$floor" ]; then
      strace -c -f -o "$out/strace" "$floor" "$out/OUT.PRG" "${@:2}" >/dev/null
    else
      printf '%s\nn' "$out/OUT.PRG" | strace -c -f -o "$out/strace" "$schemakr" "${@:2}" >/dev/null
    fi
    awk '$NF == "total" { print $(NF - 2) }' "$out/strace"
  }
  f100=$(count_calls "$floor" "${all[@]:0:100}") && f1000=$(count_calls "$floor" "${all[@]}")
  s100=$(count_calls "$schemakr" "${all[@]:0:100}") && s1000=$(count_calls "$schemakr" "${all[@]}")
  echo "system calls for 100 and 1000 tables: floor $f100 and $f1000, schemakr $s100 and $s1000"
  read -r pf cf ps cs < <(awk -v a="$f100" -v b="$f1000" -v c="$s100" -v d="$s1000" 'BEGIN {
    pf = (b - a) / 900; ps = (d - c) / 900; printf "%.3f %.1f %.3f %.1f\n", pf, a - 100 * pf, ps, c - 100 * ps }')
  # Open, read and close: a call more for each table shows as 4.0.
  targets+=("system calls per table: floor $pf + $cf, schemakr $ps + $cs (3.0, as the floor's: $(met "$ps" 3.05))")
fi
if [ -n "${peak[20000]:-}" ] && [ -n "${peak[100000]:-}" ]; then
  read -r f20 s20 <<< "${peak[20000]}"
  read -r f100k s100k <<< "${peak[100000]}"
  targets+=("peak memory per table from 20,000 to 100,000 tables: floor $(( (f100k - f20) * 1024 / 80000 )) bytes, schemakr $(( (s100k - s20) * 1024 / 80000 )) bytes")
fi
for t in "${targets[@]}"; do echo "target: $t"; done
