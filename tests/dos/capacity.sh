#!/usr/bin/env bash
# How much SCHEMAKR.EXE holds in DOSBox: how many table names one argument
# list takes before R6008, and how many fields one table may have before the
# reader's allocation message, with the screen copy off (n) and on (y).
# Prints one line per run; not a test. Then, as the names and the tables
# share one data segment, the largest table that fits behind lists of
# several lengths, found by halving (one line for each length).
#
# Usage: capacity.sh DOS_PROGRAM BUILD_DIR [shared]
#   (BUILD_DIR receives RUN.COM, made from run.S as e2e_dos.sh does;
#   "shared" measures the shared room alone)
set -uo pipefail
dos_program=$(realpath "$1")
build_dir=$(realpath -m "$2")
here=$(cd "$(dirname "$0")" && pwd)
mkdir -p "$build_dir"
"$(command -v clang || command -v clang-14)" --target=i386-none-elf -m16 -c "$here/run.S" -o "$build_dir/run.o"
"$(command -v ld.lld || command -v ld.lld-14)" --oformat=binary -Ttext=0x100 -e _start "$build_dir/run.o" -o "$build_dir/RUN.COM"

work=$(mktemp -d "${TMPDIR:-/tmp}/schemakr-capacity-XXXXXX")
trap 'rm -rf "$work"' EXIT
drive=$work/c
mkdir -p "$drive/R" "$drive/T" "$drive/W"
cp "$dos_program" "$drive/SCHEMAKR.EXE"
cp "$build_dir/RUN.COM" "$drive/"

table() {  # FIELDS
  local i length=$((32 + 32 * $1 + 1))
  printf '\003\132\007\004\000\000\000\000'
  printf "\\$(printf %03o $((length % 256)))\\$(printf %03o $((length / 256)))\\013\\000"
  head -c 20 /dev/zero
  for ((i = 0; i < $1; i++)); do
    printf 'F%-10s' "$i" | tr ' ' '\000'
    printf 'C\000\000\000\000\012\000'
    head -c 14 /dev/zero
  done
  printf '\r\032'
}
table 1 >"$drive/T/T0000.DBF"
for ((i = 1; i < 1000; i++)); do cp "$drive/T/T0000.DBF" "$drive/T/$(printf 'T%04d' $i).DBF"; done

runs=() fits=() batch=$'@echo off\r\n'
add_run() {  # FOLDER TAIL WHAT [INPUT]
  local n=${#runs[@]} name
  name=$(printf 'M%03d' "$n")
  runs+=("$3")
  {
    printf 'C:\\R\\%s\0C:\\R\\%s.OUT\0C:\\R\\%s.ERR\0C:\\R\\%s.ST\0C:\\SCHEMAKR.EXE\0\0' "${4:-IN}" "$name" "$name" "$name"
    printf "\\$(printf %03o ${#2})%s\\000" "$2"
  } >"$drive/R/$name.RUN"
  batch+="CD \\$1"$'\r\nIF EXIST OUT.PRG DEL OUT.PRG\r\nC:\\RUN.COM C:\\R\\'"$name.RUN"$'\r\n'
}
printf 'OUT.PRG\r\nn' >"$drive/R/IN"
printf 'OUT.PRG\r\ny' >"$drive/R/INY"

session() {
  batch+=$'exit\r\n'
  printf '%s' "$batch" >"$drive/ALL.BAT"
  printf '[cpu]\ncycles=max\n' >"$work/dosbox.conf"
  SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy timeout 900 \
    dosbox -conf "$work/dosbox.conf" -c "mount c \"$drive\"" -c "c:" -c "ALL.BAT" >/dev/null 2>&1
  batch=$'@echo off\r\n'
}
result() {  # N -> status and first message
  local name
  name=$(printf 'M%03d' "$1")
  status=$(cut -d' ' -f1 "$drive/R/$name.ST" 2>/dev/null || echo none)
  message=$(tr -d '\r' <"$drive/R/$name.ERR" 2>/dev/null | grep -v '^$' | head -1)
}
patterns() {  # COUNT PATTERN
  local i
  for ((i = 0; i < $1; i++)); do printf '%s ' "$2"; done
}

# The shared room: for each list length, the most fields that one more
# table (..\W\Wnnnn, behind the list) may have with n and with y, found by
# halving, one DOSBox session for each step of all the lengths at once.
shared_room() {
  local counts=(0 250 500 1000 1500 1650) i count low_n low_y high_n high_y mid step k h m
  for i in "${!counts[@]}"; do low_n[i]=0 low_y[i]=0 high_n[i]=1400 high_y[i]=1400; done
  list_of() {  # COUNT: patterns naming COUNT tables of T
    k=$(($1 / 1000)) h=$(($1 % 1000 / 100)) m=$(($1 % 100 / 10))
    printf '%s' "$(patterns $k '*.DBF')$(patterns $h 'T00*.DBF')$(patterns $m 'T000*.DBF')"
  }
  for ((step = 0; step < 11; step++)); do
    local before=${#runs[@]}
    for i in "${!counts[@]}"; do
      for answer in n y; do
        if [ $answer = n ]; then mid=$(((low_n[i] + high_n[i] + 1) / 2)); else mid=$(((low_y[i] + high_y[i] + 1) / 2)); fi
        [ -f "$drive/W/W$mid.DBF" ] || table "$mid" >"$drive/W/W$mid.DBF"
        add_run T "$(list_of "${counts[i]}")..\W\W$mid" "$i $answer $mid" "$([ $answer = y ] && echo INY)"
      done
    done
    session
    for ((n = before; n < ${#runs[@]}; n++)); do
      result $n
      read -r i answer mid <<<"${runs[n]}"
      if [ "$status" = 0 ] && [ -z "$message" ]; then
        [ $answer = n ] && low_n[i]=$mid || low_y[i]=$mid
      else
        [ $answer = n ] && high_n[i]=$((mid - 1)) || high_y[i]=$((mid - 1))
      fi
    done
  done
  for i in "${!counts[@]}"; do
    echo "${counts[i]} names and one table: at most ${low_n[i]} fields with n, ${low_y[i]} with y"
  done
}
if [ "${3:-}" = shared ]; then shared_room; exit 0; fi

# Names of 9 characters (T0000.DBF): thousands by '*.DBF', hundreds by
# 'T00*.DBF' (T0000 to T0099), tens by 'T000*.DBF'; first by the hundred,
# then by ten above the most that fitted.
for ((k = 1; k <= 20; k++)); do
  add_run T "$(patterns $k '*.DBF')" $((k * 1000))
done
for ((k = 1; k <= 12; k++)); do
  for ((h = 1; h <= 9; h++)); do
    tail="$(patterns $k '*.DBF')$(patterns $h 'T00*.DBF')"
    if [ ${#tail} -le 126 ]; then add_run T "$tail" $((k * 1000 + h * 100)); fi
  done
done
field_run() {  # FIELDS
  [ -f "$drive/W/W$1.DBF" ] || table "$1" >"$drive/W/W$1.DBF"
  add_run W "W$1" "a table of $1 fields, n:"
  add_run W "W$1" "a table of $1 fields, y:" INY
}
# Fields by ten, then by one above the most that fitted with both answers.
for ((fields = 1000; fields <= 1300; fields += 10)); do field_run $fields; done
for fields in 1400 1600 2046; do field_run $fields; done
# The usage screen's own form: the names behind a directory prefix (17
# characters for C:\CLIPPER\W1000\).
for count in 400 500 600 700 800 900 1000; do
  mkdir -p "$drive/CLIPPER/W$count"
  for ((i = 0; i < count; i++)); do cp "$drive/T/T0000.DBF" "$drive/CLIPPER/W$count/$(printf 'T%04d' $i).DBF"; done
  add_run T "C:\\CLIPPER\\W$count\\*.DBF" "$count names behind C:\\CLIPPER\\W$count\\:"
done
first=${#runs[@]}
session
most=0
for ((n = 0; n < first; n++)); do
  result $n
  case ${runs[n]} in
    a*) echo "${runs[n]%:} status $status${message:+, $message}"
        fields=${runs[n]#a table of }; fields=${fields%% *}
        if [ "$status" = 0 ] && [ -z "$message" ]; then
          [ "${fits[fields]:-0}" = 0 ] && fits[fields]=1 || fits[fields]=2
        fi ;;
    *:) echo "${runs[n]%:} status $status${message:+, $message}" ;;
    *) echo "${runs[n]} names: status $status${message:+, $message}"
       [ "$status" = 0 ] && [ "${runs[n]}" -gt $most ] && most=${runs[n]} ;;
  esac
done
most_fields=0
for fields in "${!fits[@]}"; do [ "${fits[fields]}" = 2 ] && [ "$fields" -gt $most_fields ] && most_fields=$fields; done
for ((m = 1; m <= 9; m++)); do field_run $((most_fields + m)); done
k=$((most / 1000)) h=$((most % 1000 / 100))
for ((m = 1; m <= 9; m++)); do
  tail="$(patterns $k '*.DBF')$(patterns $h 'T00*.DBF')$(patterns $m 'T000*.DBF')"
  if [ ${#tail} -le 126 ]; then add_run T "$tail" $((most + m * 10)); fi
done
session
for ((n = first; n < ${#runs[@]}; n++)); do
  result $n
  case ${runs[n]} in
    a*) echo "${runs[n]%:} status $status${message:+, $message}" ;;
    *) echo "${runs[n]} names: status $status${message:+, $message}" ;;
  esac
done
shared_room
