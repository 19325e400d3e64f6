#!/usr/bin/env bash
# SCHEMAKR.EXE in DOSBox: the cases of the table below run from batch files,
# those on no disk image all in one DOSBox session, each case on a FAT image
# in a session of its own, after which `fsck.fat -n` checks that image. Each
# runs through RUN.COM (built here from run.S), which puts standard input,
# output and error on files of their own (or leaves the input on the console
# and types keys into the BIOS keyboard buffer) and writes the return code to
# a file. Then each case's standard output, standard error, status and module
# are compared with what is expected: the modules with what the Linux build
# writes for the same tables, arguments and answers, the texts exactly.
#
# Usage: e2e_dos.sh DOS_PROGRAM LINUX_PROGRAM EXAMPLES_DIR BUILD_DIR PACKAGE CPU286_PROGRAM SEAMS_PROGRAM
#   PACKAGE         SCHEMAKR.ZIP, unpacked into C:\PKG, whose BIN\SCHEMAKR runs
#   CPU286_PROGRAM  a test build whose processor test answers "80286"
#   SEAMS_PROGRAM   a test build that raises INT 23h at a key, INT 24h at a
#                   write or fails a find next where SKSEAM says, as real DOS
#                   would and DOSBox cannot
# Skipped (status 77) without dosbox, mtools, fsck.fat or python3; fails without the Linux build. With KEEP_WORK
# set the DOS drive and the Linux runs stay in TMPDIR for a look.
set -uo pipefail

absolute() { [[ $1 == /* ]] && echo "$1" || echo "$PWD/$1"; }
dos_program=$(absolute "$1")
linux_program=$(absolute "$2")
examples=$(absolute "$3")
build_dir=$(absolute "$4")
package=$(absolute "${5:-SCHEMAKR.ZIP}")
cpu286_program=$(absolute "${6:-CPU286.EXE}")
seams_program=$(absolute "${7:-SEAMS.EXE}")
here=$(cd "$(dirname "$0")" && pwd)

command -v dosbox >/dev/null || { echo "note: no dosbox; skipped"; exit 77; }
command -v mformat >/dev/null || { echo "note: no mtools; skipped"; exit 77; }
[ -x "$linux_program" ] || { echo "FAIL: no Linux build at $linux_program to compare with"; exit 1; }
[ -f "$dos_program" ] || { echo "FAIL: no DOS program at $dos_program"; exit 1; }
[ -f "$package" ] || { echo "FAIL: no package at $package"; exit 1; }
[ -f "$cpu286_program" ] || { echo "FAIL: no test build for the processor test at $cpu286_program"; exit 1; }
[ -f "$seams_program" ] || { echo "FAIL: no test build with the host's seams at $seams_program"; exit 1; }
command -v fsck.fat >/dev/null || { echo "note: no fsck.fat (dosfstools); skipped"; exit 77; }

# The runner, a .COM at 100h.
mkdir -p "$build_dir"
cc=$(command -v clang || command -v clang-14)
lld=$(command -v ld.lld || command -v ld.lld-14)
"$cc" --target=i386-none-elf -m16 -c "$here/run.S" -o "$build_dir/run.o" &&
  "$lld" --oformat=binary -Ttext=0x100 -e _start "$build_dir/run.o" -o "$build_dir/RUN.COM" ||
  { echo "FAIL: RUN.COM could not be built"; exit 1; }

work=$(mktemp -d "${TMPDIR:-/tmp}/schemakr-dos-XXXXXX")
trap '[ -n "${KEEP_WORK:-}" ] && echo "kept $work" || rm -rf "$work"' EXIT
drive=$work/c              # C: in DOSBox
mkdir -p "$drive/R" "$work/linux" "$work/proto"
cp "$dos_program" "$drive/SCHEMAKR.EXE"
cp "$build_dir/RUN.COM" "$drive/RUN.COM"
cp "$cpu286_program" "$drive/CPU286.EXE"
cp "$seams_program" "$drive/SEAMS.EXE"
mkdir -p "$drive/PKG"
(cd "$drive/PKG" && cmake -E tar xf "$package") || { echo "FAIL: the package could not be unpacked"; exit 1; }

failures=0
fail() {
  echo "FAIL [$case_id]: $*"
  failures=$((failures + 1))
}

# ---- tables -----------------------------------------------------------------------
# Made by tests/support/dbf_maker.py, which describes their layout.
command -v python3 >/dev/null || { echo "note: no python3 to make the tables; skipped"; exit 77; }
# A table of COUNT character fields F0, F1, ... whose first field is named
# FIRST (which tells the tables apart in a module); made once, then copied.
table_bytes() {  # FIRST COUNT
  local fields=("$1") i
  for ((i = 1; i < $2; i++)); do fields+=("F$i"); done
  python3 "$here/../support/dbf_maker.py" - "${fields[@]}"
}

# KIND: a field name (a one-field table), =short (a header cut short),
# =trunc (two fields announced, one there), =version (not dBASE III),
# =zero (a header length of 0), =Nf
# (N fields), =example (the example table of that name).
make_table() {  # PATH KIND
  local path=$1 kind=$2 proto=$work/proto/$2
  mkdir -p "$(dirname "$path")"
  [ "$kind" = =example ] && proto=$examples/${path##*/}
  if [ ! -f "$proto" ]; then
    case $kind in
      =short) table_bytes S 1 | head -c 10 >"$proto" ;;
      =trunc) table_bytes T 2 | head -c 64 >"$proto" ;;
      =version) { printf '\004'; table_bytes V 1 | tail -c +2; } >"$proto" ;;
      =zero) { table_bytes Z 1 | head -c 8; printf '\000\000'; table_bytes Z 1 | tail -c +11; } >"$proto" ;;
      =*f) table_bytes F0 "${kind:1:-1}" >"$proto" ;;
      *) table_bytes "$kind" 1 >"$proto" ;;
    esac
  fi
  cp "$proto" "$path"
}

. "$here/../support/case_lists.sh"

# TABLES ("|" list) under ROOT: PATH:KIND, @dir:PATH for a directory, and
# @many:N:KIND for T0000.DBF ... With SEP "/" a backslash separates (the DOS
# side, where a path from a backslash lies on C:'s root); with SEP "\" it is
# part of the name (the Linux side, where the program opens the path as DOS
# would have been given it).
make_tables() {  # ROOT SEP TABLES
  local root=$1 sep=$2 entry path n i
  split_list "$3"
  for entry in "${items[@]}"; do
    case $entry in
      @dir:*)
        path=${entry#@dir:}
        [ "$sep" = / ] && path=${path//\\//}
        mkdir -p "$root/$path" ;;
      @many:*)
        n=${entry#@many:}; n=${n%%:*}
        make_table "$root/T0000.DBF" "${entry##*:}"
        for ((i = 1; i < n; i++)); do cp "$root/T0000.DBF" "$root/$(printf 'T%04d.DBF' $i)"; done ;;
      *)
        path=${entry%:*}
        if [ "$sep" = / ]; then
          path=${path//\\//}
          [[ $path == /* ]] && { make_table "$drive$path" "${entry##*:}"; continue; }
        fi
        make_table "$root/$path" "${entry##*:}" ;;
    esac
  done
}

module_tables() {
  sed -n 's/^  @24,5 SAY "Creating \(.*\)"\r$/\1/p' "$1"
}

# ---- the table of cases ----------------------------------------------------------------
# dos_case ID TAIL TABLES INPUT STATUS OUT ERRORS BLOCKS ARGS
#   TAIL    the command tail behind the program's name (at most 126 bytes;
#           @NUL@ stands for a zero byte)
#   TABLES  what the case's folder (the current directory) holds, see
#           make_tables; a path from \ lies on C:'s root
#   INPUT   standard input, printf %b text (a file; never the console)
#   STATUS  the exit status
#   OUT     standard output, printf %b text; @plain for the usual run's,
#           @usage for the usage screen, @echo for a run with the screen copy,
#           @linux for the Linux build's module alone
#   ERRORS  the lines on standard error ("|" list); @starts:TEXT for one line
#           that begins with TEXT (a reason in DOS's words follows)
#   BLOCKS  the table names of the module's blocks; - for no module
#   ARGS    the arguments (after expansion) the Linux build gets for the same
#           module; - for no comparison
# Optional, set before the call: ver (the DOS version, "2 11"), program (the
# program RUN.COM starts, C:\SCHEMAKR.EXE), keys (typed
# at the console instead of INPUT: "|" list of a character, CR, or x3B for
# an extended key's scan code), module (the module's name, OUT.PRG; from a
# backslash a path on C:'s root), linux_input, linux_tables, linux_module
# (the module's name on the Linux side), screen (with keys: the rows of the
# text screen, cleared before the run, that are not blank; "|" list), post
# (a command run in the case's folder after the run, failing the case when
# it fails), left (keys left over, 0), input_on_d (INPUT as a file on the
# floppy, D:), seam (SKSEAM for the test build with the host's seams, which
# then runs instead of the program), out_on_d (standard output a file on the
# floppy, D:\Cnnn.OUT), closed (1: the runner closes standard output,
# which then has no file), on_screen (standard output and error both the
# console, CON: OUT and ERRORS are then empty).
# A case whose tail, answers, keys or runner's files name D: or E: is a case
# on that FAT image: it runs in a DOSBox session of its own that has that
# image and no other (DOSBox 0.74 mixes up the FATs of two images written in
# one session), and `fsck.fat -n` checks the image after it. The cases on no
# image share one session, which has no image at all, so that a case cannot
# reach one unseen.
n_cases=0
batch=$'@echo off\r\n'
image_cases=()
dos_case() {
  case_id=$1
  local tail=$2 tables=$3 input=$4 n=$((n_cases + 1))
  local name folder
  name=$(printf 'C%03d' $n)
  folder=$drive/$name
  n_cases=$n
  ids[n]=$1 want_status[n]=$5 want_out[n]=$6 want_err[n]=$7 want_blocks[n]=$8
  module_of[n]=${module:-OUT.PRG} screen_of[n]=${screen:-}
  [[ ${module_of[n]} == \\* ]] && module_of[n]=../${module_of[n]//\\//}
  post_of[n]=${post:-} left_of[n]=${left:-0} out_on_d_of[n]=${out_on_d:-}
  mkdir -p "$folder"
  make_tables "$folder" / "$tables"
  [ ${#tail} -le 126 ] || [[ $tail == *@NUL@* ]] || fail "a tail of ${#tail} bytes cannot be given"

  # The control file for RUN.COM.
  local keys_bytes=() key count=0
  if [ -n "${keys:-}" ]; then
    split_list "$keys"
    for key in "${items[@]}"; do
      case $key in
        CR) keys_bytes+=('\r\034') ;;
        x*) keys_bytes+=("\\000\\$(printf %03o $((16#${key#x})))") ;;
        *) keys_bytes+=("$(printf '%s' "$key" | sed 's/\\/\\\\/g')\\000") ;;
      esac
      count=$((count + 1))
    done
  else
    printf '%b' "$input" >"$drive/R/$name.IN"
    [ -z "${input_on_d:-}" ] || mcopy -o -i "$drive/D.IMG" "$drive/R/$name.IN" "::$name.IN" ||
      fail "the input could not be put on the floppy"
  fi
  {
    if [ -n "${input_on_d:-}" ]; then printf 'D:\\%s.IN' "$name"
    elif [ -z "${keys:-}" ]; then printf 'C:\\R\\%s.IN' "$name"; fi
    [ -n "${seam:-}" ] && program='C:\SEAMS.EXE'
    if [ -n "${closed:-}" ]; then printf '\0'
    elif [ -n "${on_screen:-}" ]; then printf '\0CON'
    elif [ -n "${out_on_d:-}" ]; then printf '\0D:\\%s.OUT' "$name"; else printf '\0C:\\R\\%s.OUT' "$name"; fi
    if [ -n "${on_screen:-}" ]; then printf '\0CON'; else printf '\0C:\\R\\%s.ERR' "$name"; fi
    printf '\0C:\\R\\%s.ST\0%s\0' "$name" "${program:-C:\\SCHEMAKR.EXE}"
    [ -z "${keys:-}" ] || printf 'C:\\R\\%s.SCR' "$name"
    printf '\0'
    local raw=${tail//@NUL@/X}
    printf "\\$(printf %03o ${#raw})"
    printf '%s' "$tail" | sed 's/@NUL@/\x00/g' | head -c ${#raw}
    printf "\\$(printf %03o $count)"
    for key in "${keys_bytes[@]}"; do printf "$key"; done
  } >"$drive/R/$name.RUN"
  [ $count -le 15 ] || fail "more than 15 keys"
  # A closed standard output, or the console, leaves nothing to read: what
  # the case expects of it is compared with no bytes.
  [ -z "${closed:-}${on_screen:-}" ] || : >"$drive/R/$name.OUT"
  [ -z "${on_screen:-}" ] || : >"$drive/R/$name.ERR"

  local lines="CD \\$name"$'\r\n'
  [ -n "${ver:-}" ] && lines+="ver set $ver"$'\r\n'
  [ -n "${seam:-}" ] && lines+="SET SKSEAM=$seam"$'\r\n'
  lines+="C:\\RUN.COM C:\\R\\$name.RUN"$'\r\n'
  [ -n "${ver:-}" ] && lines+=$'ver set 5 0\r\n'
  [ -n "${seam:-}" ] && lines+=$'SET SKSEAM=\r\n'
  image_of[n]=
  local letter
  for letter in D E; do
    grep -qai "$letter:" "$drive/R/$name.RUN" "$drive/R/$name.IN" 2>/dev/null || continue
    [ -z "${image_of[n]}" ] || fail "names two images, which one session cannot hold"
    image_of[n]=$letter
  done
  if [ -n "${image_of[n]}" ]; then
    image_cases+=("$n")
    printf '%s' $'@echo off\r\n'"${lines}exit"$'\r\n' >"$drive/R/$name.BAT"
  else
    batch+=$lines
  fi

  # The Linux build's module for the same tables and answers.
  linux_of[n]=-
  if [ "$9" != - ]; then
    local dir=$work/linux/$name
    mkdir -p "$dir"
    make_tables "$dir" '\' "${linux_tables:-$tables}"
    split_list "$9"
    local li
    if [ -n "${linux_input+set}" ]; then li=$linux_input
    elif [ -n "${keys:-}" ]; then li=$(keys_text "$keys"; echo x) li=${li%x}
    else li=$(printf '%b' "$input" | tr -d '\r'; echo x) li=${li%x}; fi
    (cd "$dir" && printf '%s' "$li" | "$linux_program" "${items[@]}" >"$dir.out" 2>"$dir.err")
    linux_of[n]=$dir/${linux_module:-${module:-OUT.PRG}}
  fi
  unset ver keys program module linux_input linux_tables linux_module post left screen input_on_d seam out_on_d closed on_screen
}

# What typed keys are as bytes on a Linux standard input.
keys_text() {
  split_list "$1"
  local key
  for key in "${items[@]}"; do
    case $key in CR) printf '\n' ;; x*) ;; *) printf '%s' "$key" ;; esac
  done
}

OK_RUN='OUT.PRG\r\nn'

# ---- the DOS version ------------------------------------------------------------
# Below 2.0 the program ends at once: nothing shown, nothing made.
ver='1 0' post='[ "$(ls)" = A.DBF ]' \
  dos_case version-1.0 'A' '|A.DBF:A' "$OK_RUN" 0 '' '' - -
# On 2.x slot 0 is "C", read as a table, then the typed tables.
ver='2 11' dos_case version-2.11 'A' '|A.DBF:A' "$OK_RUN" 0 @plain '|Unable to open C.dbf' '|A.dbf' '|C|A'
ver='2 11' dos_case version-2.11-no-arguments '' '|A.DBF:A' "$OK_RUN" 0 @plain '|Unable to open C.dbf' '' '|C'
ver='2 11' dos_case version-2.11-table-c '' '|C.DBF:C' "$OK_RUN" 0 @plain '' '|C.dbf' '|C'
for v in '3 30' '5 0' '6 22'; do
  ver=$v dos_case "version-${v/ /.}" 'A' '|A.DBF:A' "$OK_RUN" 0 @plain '' '|A.dbf' '|A'
  ver=$v post='[ "$(ls)" = A.DBF ]' dos_case "usage-${v/ /.}" '' '|A.DBF:A' "$OK_RUN" 1 @usage '' - -
done

# ---- the processor ------------------------------------------------------------------
# Below a 386 one line on standard error, status 255, nothing else done (a
# test build whose processor test answers "80286"; DOSBox has no older one).
program='C:\CPU286.EXE' post='[ "$(ls)" = A.DBF ]' \
  dos_case refused-below-386 'A' '|A.DBF:A' "$OK_RUN" 255 '' '|SCHEMAKR needs an 80386 or later.' - -
ver='2 11' program='C:\CPU286.EXE' post='[ "$(ls)" = A.DBF ]' \
  dos_case refused-below-386-dos-2 'A' '|A.DBF:A' "$OK_RUN" 255 '' '|SCHEMAKR needs an 80386 or later.' - -

# ---- the package, unpacked: BIN\SCHEMAKR runs from its folder -------------------------
program='C:\PKG\BIN\SCHEMAKR.EXE' dos_case package-program 'A' '|A.DBF:A' "$OK_RUN" 0 @plain '' '|A.dbf' '|A'
program='C:\PKG\BIN\SCHEMAKR.EXE' post='[ "$(ls)" = A.DBF ]' \
  dos_case package-usage '' '|A.DBF:A' "$OK_RUN" 1 @usage '' - -

# ---- the command tail, split by the program's own rules --------------------------------
# (a name that DOS cannot open shows in its message what arrived)
dos_case only-blanks $' \t  \t' '' "$OK_RUN" 1 @usage '' - -
dos_case blanks-and-tab $'  a  b\tc  ' '|A.DBF:A|B.DBF:B|C.DBF:C' "$OK_RUN" 0 @plain '' '|a.dbf|b.dbf|c.dbf' '|a|b|c'
dos_case quoted-blank '"my file.dbf"' '' "$OK_RUN" 0 @plain '|Unable to open my file.dbf' '' '|my file.dbf'
dos_case quotes-inside 'ab"c d"e' '' "$OK_RUN" 0 @plain '|Unable to open abc de.dbf' '' '|abc de'
dos_case quoted-sections-join '"a""b"' '|AB.DBF:AB' "$OK_RUN" 0 @plain '' '|ab.dbf' '|ab'
dos_case empty-quoted '""' '' "$OK_RUN" 0 @plain '|Unable to open .dbf' '' '|'
dos_case quote-open-to-end '"abc def' '' "$OK_RUN" 0 @plain '|Unable to open abc def.dbf' '' '|abc def'
dos_case backslash-quote 'a\"b' '' "$OK_RUN" 0 @plain '|Unable to open a"b.dbf' '' '|a"b'
dos_case two-backslashes-quote 'a\\"b c"' '' "$OK_RUN" 0 @plain '|Unable to open a\b c.dbf' '' '|a\b c'
dos_case three-backslashes-quote 'a\\\"b' '' "$OK_RUN" 0 @plain '|Unable to open a\"b.dbf' '' '|a\"b'
dos_case one-backslash 'a\b' '|A\B.DBF:AB' "$OK_RUN" 0 @plain '' '|b.dbf' '|a\b'
dos_case two-backslashes 'a\\b' '' "$OK_RUN" 0 @plain '|Unable to open a\\b.dbf' '' '|a\\b'
dos_case zero-byte-ends-the-tail 'A@NUL@ B' '|A.DBF:A|B.DBF:B' "$OK_RUN" 0 @plain '' '|A.dbf' '|A'
dos_case quoted-backslash-quote '"a\"b"' '' "$OK_RUN" 0 @plain '|Unable to open a"b.dbf' '' '|a"b'
# The longest tail DOS holds: its last byte is read too.
tail126="$(printf 'A.DBF %.0s' {1..20})ABCDEF"
dos_case tail-of-126-bytes "$tail126" '|A.DBF:A|ABCDEF.DBF:ABCDEF' "$OK_RUN" 0 @plain '' \
  "$(printf '|A.dbf%.0s' {1..20})|ABCDEF.dbf" "$(printf '|A.DBF%.0s' {1..20})|ABCDEF"

# ---- /? and --help as the only argument -------------------------------------------
# Asked before /? could be taken as a pattern, quoted or not, whatever slot 0
# holds: the usage screen, status 0, nothing made. Beside a table, or behind a
# directory part, it names a table; --version is no DOS habit.
post='[ -z "$(ls)" ]' dos_case slash-question ' /?' '' "$OK_RUN" 0 @usage '' - -
post='[ -z "$(ls)" ]' dos_case slash-question-no-blank '/?' '' "$OK_RUN" 0 @usage '' - -
post='[ -z "$(ls)" ]' dos_case slash-question-quoted ' "/?"' '' "$OK_RUN" 0 @usage '' - -
post='[ -z "$(ls)" ]' dos_case help ' --help' '' "$OK_RUN" 0 @usage '' - -
ver='2 11' post='[ -z "$(ls)" ]' dos_case slash-question-2.11 ' /?' '' "$OK_RUN" 0 @usage '' - -
dos_case help-beside-a-table '--help A' '|--HELP.DBF:HELP|A.DBF:A' "$OK_RUN" 0 @plain '' '|--help.dbf|A.dbf' '|--help|A'
dos_case help-behind-a-directory '.\--help' '|--HELP.DBF:HELP' "$OK_RUN" 0 @plain '' '|--help.dbf' '|./--help'
dos_case version-names-a-table '--version' '' "$OK_RUN" 0 @plain '|Unable to open --version.dbf' '' -

# ---- wildcards, matched by DOS's find first / find next --------------------------------
sorted='|A-B.DBF:AB1|A.DBF:A|A1.DBF:A1|AB.DBF:AB2|A_1.DBF:A_1|NOTES.TXT:NOTES'
dos_case sorted-matches '*.DBF' "$sorted" "$OK_RUN" 0 @plain '' \
  '|A-B.dbf|A.dbf|A1.dbf|AB.dbf|A_1.dbf' '|A-B.DBF|A.DBF|A1.DBF|AB.DBF|A_1.DBF'
dos_case lower-case-pattern 'a*.dbf' "$sorted" "$OK_RUN" 0 @plain '' \
  '|A-B.dbf|A.dbf|A1.dbf|AB.dbf|A_1.dbf' '|A-B.DBF|A.DBF|A1.DBF|AB.DBF|A_1.DBF'
six='|A.DBF:A|CUSTOM.DBF:CUSTOM|CUSTOMER.DBF:CUSTOMER|ORDERS.DBF:ORDERS'
dos_case six-question-marks '??????.DBF' "$six" "$OK_RUN" 0 @plain '' \
  '|A.dbf|CUSTOM.dbf|ORDERS.dbf' '|A.DBF|CUSTOM.DBF|ORDERS.DBF'
dos_case quoted-pattern '"*.DBF"' "$sorted" "$OK_RUN" 0 @plain '|Unable to open *.dbf' '' '|NOT-THERE'
dos_case empty-quotes-in-pattern '*"".DBF' "$sorted" "$OK_RUN" 0 @plain '|Unable to open *.dbf' '' '|NOT-THERE'
dos_case no-match 'Q*.XYZ A' "$sorted" "$OK_RUN" 0 @plain '|Unable to open Q*.dbf' '|A.dbf' '|NOT-THERE|A'
# (DOS's own rule: a ? at the end of the name also matches nothing, so A?
# matches A as well.)
dos_case twice-and-literal 'A?.DBF a1.dbf A?.DBF' "$sorted" "$OK_RUN" 0 @plain '' \
  '|A.dbf|A1.dbf|AB.dbf|a1.dbf|A.dbf|A1.dbf|AB.dbf' '|A.DBF|A1.DBF|AB.DBF|a1.dbf|A.DBF|A1.DBF|AB.DBF'
sub='|SUB\A.DBF:SUBA|SUB\B.DBF:SUBB|SUB\NOTES:NOTES|@dir:SUB\X.DBF|@dir:EMPTY'
dos_case subdirectory-prefix 'SUB\*.DBF' "$sub" "$OK_RUN" 0 @plain '|Unable to open SUB\X.dbf' \
  '|A.dbf|B.dbf' '|SUB\A.DBF|SUB\B.DBF|SUB\X.DBF'
dos_case prefix-as-typed 'sub\*.dbf' "$sub" "$OK_RUN" 0 @plain '|Unable to open sub\X.dbf' \
  '|A.dbf|B.dbf' '|sub\A.DBF|sub\B.DBF|sub\X.DBF'
dos_case all-names-in-subdirectory 'SUB\*.*' "$sub" "$OK_RUN" 0 @plain \
  '|Unable to open SUB\NOTES.dbf|Unable to open SUB\X.dbf' '|A.dbf|B.dbf' '|SUB\A.DBF|SUB\B.DBF|SUB\NOTES|SUB\X.DBF'
dos_case only-dot-entries 'EMPTY\*' "$sub" "$OK_RUN" 0 @plain '|Unable to open EMPTY\*.dbf' '' '|NOT-THERE'
dos_case wildcard-in-directory 'S*\A.DBF' "$sub" "$OK_RUN" 0 @plain '|Unable to open S*\A.dbf' '' '|NOT-THERE'
linux_tables=${sorted//|/|C:} dos_case drive-prefix 'C:*.DBF' "$sorted" "$OK_RUN" 0 @plain '' \
  '|C:A-B.dbf|C:A.dbf|C:A1.dbf|C:AB.dbf|C:A_1.dbf' '|C:A-B.DBF|C:A.DBF|C:A1.DBF|C:AB.DBF|C:A_1.DBF'
linux_tables='|C:\DATA\CUST.DBF:CUST|C:\DATA\ORD.DBF:ORD' \
  dos_case drive-and-path-prefix 'C:\DATA\*.DBF' '|\DATA\CUST.DBF:CUST|\DATA\ORD.DBF:ORD' "$OK_RUN" 0 @plain '' \
  '|CUST.dbf|ORD.dbf' '|C:\DATA\CUST.DBF|C:\DATA\ORD.DBF'
dos_case colon-not-a-drive 'ABC:*.DBF' "$sorted" "$OK_RUN" 0 @plain '|Unable to open ABC:*.dbf' '' '|NOT-THERE'
# A FAT floppy (D:) whose root holds a hidden and a system table beside an
# ordinary one and a directory X.DBF: the pattern leaves the first two out,
# a name opens them.
linux_tables='|D:A.DBF:DA|D:H.DBF:DH|D:S.DBF:DS|@dir:D:X.DBF' \
  dos_case hidden-and-system-left-out 'D:*.DBF D:H D:S' '' "$OK_RUN" 0 @plain \
  '|Unable to open D:X.dbf' '|D:A.dbf|D:H.dbf|D:S.dbf' '|D:A.DBF|D:X.DBF|D:H|D:S'
mkdir -p "$work/floppy"
make_table "$work/floppy/A.DBF" DA
make_table "$work/floppy/H.DBF" DH
make_table "$work/floppy/S.DBF" DS
mformat -C -i "$drive/D.IMG" -f 1440 :: &&
  mcopy -i "$drive/D.IMG" "$work/floppy/A.DBF" "$work/floppy/H.DBF" "$work/floppy/S.DBF" :: &&
  mmd -i "$drive/D.IMG" ::X.DBF &&
  mattrib -i "$drive/D.IMG" +h ::H.DBF && mattrib -i "$drive/D.IMG" +s ::S.DBF ||
  fail "the floppy image could not be made"
# Old modules to be replaced on D:, and one that a full disk leaves as it was.
make_table "$work/floppy/OLD" OLD
for old in REN.PRG CPY.PRG V2.PRG BIG.PRG OUTA.PRG OUTB.PRG; do mcopy -i "$drive/D.IMG" "$work/floppy/OLD" "::$old"; done
mattrib -i "$drive/D.IMG" +s ::REN.PRG && mattrib -i "$drive/D.IMG" +s ::CPY.PRG || fail "D: could not be filled"
# A long old module of text lines, which a shorter one replaces; a read-only one.
for ((i = 0; i < 300; i++)); do printf '* OLD LINE %04d\r\n' $i; done >"$work/floppy/LONG"
mcopy -i "$drive/D.IMG" "$work/floppy/LONG" ::LONG.PRG && mcopy -i "$drive/D.IMG" "$work/floppy/OLD" ::RO.PRG &&
  mattrib -i "$drive/D.IMG" +r ::RO.PRG || fail "D: could not be filled"
# E: a floppy whose root directory (one sector: 16 entries) is full.
mformat -C -i "$drive/E.IMG" -f 1440 -r 1 :: && make_table "$work/floppy/EA.DBF" EA &&
  make_table "$work/floppy/EB.DBF" EB && mcopy -i "$drive/E.IMG" "$work/floppy/EA.DBF" ::A.DBF &&
  mcopy -i "$drive/E.IMG" "$work/floppy/EB.DBF" ::B.DBF &&
  for i in $(seq 1 13); do mcopy -i "$drive/E.IMG" "$work/floppy/OLD" "::F$i"; done &&
  mcopy -i "$drive/E.IMG" "$work/floppy/LONG" ::F14 || fail "E: could not be made"

# ---- the dialogue, answers on standard input --------------------------------------
prompt='Enter name of output file: '
exists='\aFile OUT.PRG already EXISTS!  Overwrite? '
screen_n='Display Output to Screen? n\r\n\r\nSCHEMAKR Done!'
# A module made on the FAT floppy is an ordinary file: no hidden or system
# attribute keeps it from DIR and *.PRG (a folder of the host keeps none).
module=- post='mattrib -i ../D.IMG ::ATTR.PRG | grep -q "::/ATTR.PRG" &&
  ! mattrib -i ../D.IMG ::ATTR.PRG | cut -c1-10 | grep -q "[HSR]" &&
  [ "$(mtype -i ../D.IMG ::ATTR.PRG | head -c 3)" = "* S" ]' \
  dos_case module-attributes 'A' '|A.DBF:A' 'D:\\ATTR.PRG\r\nn' 0 @plain '' - -
# Standard input a file on D:, a drive whose number sets the bits that mean
# "console" in a device's information: still a file, whose key is shown on
# standard output as typed (the console's would be shown by DOS on the
# screen). Seven names too long for DOS and the name fill the host's 512
# bytes of input exactly, so that the key comes with the next read.
too_long=$(printf 'O%.0s' {1..64})
pad_lines=$(for i in 1 2 3 4 5 6; do printf '%s\\r\\n' "$too_long"; done; printf '%s\\r\\n' "$too_long$(printf 'O%.0s' {1..41})")
refused="Output file name too long: at most 63 characters.\\r\\n"
input_on_d=1 post='[ "$(head -c 3 OUT.PRG)" = "* S" ]' \
  dos_case input-file-on-d 'A' '|A.DBF:A|OUT.PRG:OLD' "${pad_lines}OUT.PRG\\r\\nYn" 0 \
  "$prompt$(for i in 1 2 3 4 5 6 7; do printf '%s' "$refused$prompt"; done)${exists}Y\\r\\n$screen_n" '' '|A.dbf' -

# ---- the module replaces the named file only when it is whole ---------------------
# The named file is deleted and the new one renamed, also where standard
# input (closed first), output or error is another file on its drive: a
# system attribute tells this from a copy (which keeps it). Each leaves no
# other file behind.
d_files() { mdir -i "$drive/D.IMG" -a -b :: | tr -d '\r' | LC_ALL=C sort | tr '\n' ' '; }
# (The text is taken whole before it is compared: mtype writes a file in
# pieces of 512 bytes, and under pipefail a reader that stops after three
# bytes would end mtype by SIGPIPE and fail the case now and then.)
d_module() { [ "$(mtype -i ../D.IMG "::$1" | head -c 3)" = '* S' ]; }
d_attributes() { mattrib -i ../D.IMG "::$1" | cut -c1-10 | tr -d ' '; }
module=- post='d_module REN.PRG && [[ $(d_attributes REN.PRG) != *S* ]] && [ "$(d_files)" = "$d_listing" ]' \
  dos_case replaced-by-rename 'A' '|A.DBF:A' 'D:\\REN.PRG\r\nYn' 0 \
  "${prompt}\\aFile D:\\REN.PRG already EXISTS!  Overwrite? Y\\r\\n$screen_n" '' - -
out_on_d=1 module=- post='d_module CPY.PRG && [[ $(d_attributes CPY.PRG) != *S* ]] && [ "$(d_files)" = "$d_listing" ]' \
  dos_case output-on-the-drive-replaced-by-rename 'A' '|A.DBF:A' 'D:\\CPY.PRG\r\nYn' 0 \
  "${prompt}\\aFile D:\\CPY.PRG already EXISTS!  Overwrite? Y\\r\\n$screen_n" '' - -
# The module as the Linux build writes it for the same name, the date left
# out: IMAGE NAME (on the image) LINUX_NAME (in the case's Linux folder).
date_sed='s|^\* Generated by SCHEMAKR [0-9][0-9]/[0-9][0-9]/[0-9][0-9]\r$|* Generated by SCHEMAKR DATE\r|'
image_module_is() { cmp -s <(mtype -i "../$1" "::$2" | sed "$date_sed") <(sed "$date_sed" "../../linux/${PWD##*/}/$3"); }
# README.TXT's batch: the answers file on the module's drive, a module
# shorter than the old one. Standard input is closed before the module is
# put in place, which then replaces the old one by rename: no old line is
# left behind it.
input_on_d=1 module=- linux_module='D:\LONG.PRG' linux_input=$'D:\\LONG.PRG\nn' \
  post='image_module_is D.IMG LONG.PRG "D:\\LONG.PRG" && [ "$(d_files)" = "$d_listing" ]' \
  dos_case shorter-module-answers-on-d 'A' '|A.DBF:A' 'D:\\LONG.PRG\r\nYn' 0 \
  "${prompt}\\aFile D:\\LONG.PRG already EXISTS!  Overwrite? Y\\r\\n$screen_n" '' - '|A'
# Standard output redirected to the output name (D:\Cnnn.OUT, emptied by the
# runner as COMMAND.COM empties it): the module goes in through that handle,
# whole, and the run ends as on Linux with status 1.
named_output=$(printf 'C%03d.OUT' $((n_cases + 1)))
out_on_d=1 module=- linux_module="D:\\$named_output" linux_input="D:\\$named_output"$'\nn' \
  post='[ "$(d_files)" = "$d_listing" ]' \
  dos_case output-redirected-to-the-module 'A' '|A.DBF:A' "D:\\\\$named_output\\r\\nYn" 1 @linux \
  '|Unable to write to standard output: it is the output file' - '|A'
# The same on DOS 2, which resolves no name: the name as given tells.
named_output=$(printf 'C%03d.OUT' $((n_cases + 1)))
ver='2 11' out_on_d=1 module=- linux_module="D:\\$named_output" linux_input="D:\\$named_output"$'\nn' \
  post='[ "$(d_files)" = "$d_listing" ]' \
  dos_case output-redirected-to-the-module-dos-2 'A' '|A.DBF:A' "D:\\\\$named_output\\r\\nYn" 1 @linux \
  '|Unable to open C.dbf|Unable to write to standard output: it is the output file' - '|C|A'
# The same with a module over 64 KiB (a table of 1,024 fields): every length
# and position of the copy is taken whole.
big_output=$(printf 'C%03d.OUT' $((n_cases + 1)))
out_on_d=1 module=- linux_module="D:\\$big_output" linux_input="D:\\$big_output"$'\nn' \
  post='[ "$(d_files)" = "$d_listing" ] && [ "$(mdir -i ../D.IMG ::'"$big_output"' | grep -c "[0-9][0-9][0-9][0-9][0-9] ")" = 1 ]' \
  dos_case output-redirected-to-a-module-over-64k 'W' '|W.DBF:=1024f' "D:\\\\$big_output\\r\\nYn" 1 @linux \
  '|Unable to write to standard output: it is the output file' - '|W'
# The answers file named as the output: read to its end and closed before it
# is replaced, it becomes the whole module.
answers=$(printf 'C%03d.IN' $((n_cases + 1)))
input_on_d=1 module=- linux_module="D:\\$answers" linux_input="D:\\$answers"$'\nn' \
  post="image_module_is D.IMG $answers 'D:\\$answers' && [ \"\$(d_files)\" = \"\$d_listing\" ]" \
  dos_case answers-file-as-output 'A' '|A.DBF:A' "D:\\\\$answers\\r\\nYn" 0 \
  "${prompt}\\aFile D:\\$answers already EXISTS!  Overwrite? Y\\r\\n$screen_n" '' - '|A'
# A read-only module is refused, as DOS refuses to open it for writing
# (DOSBox's FAT disks would open it), and keeps its bytes and attribute.
module=- post='d_module_old RO.PRG && [[ $(d_attributes RO.PRG) == *R* ]] && [ "$(d_files)" = "$d_listing" ]' \
  dos_case read-only-module 'A' '|A.DBF:A' 'D:\\RO.PRG\r\nYn' 1 \
  "${prompt}\\aFile D:\\RO.PRG already EXISTS!  Overwrite? Y\\r\\n\\aERROR opening output file D:\\RO.PRG.\\r\\n" \
  '|Unable to create output file D:\RO.PRG: Access denied' - -
# DOS 2 has no 5Ah: the new file is a made name that find first shows free.
ver='2 11' module=- post='d_module V2.PRG && [[ $(d_attributes V2.PRG) != *[HS]* ]] && [ "$(d_files)" = "$d_listing" ]' \
  dos_case replaced-on-dos-2 'A' '|A.DBF:A' 'D:\\V2.PRG\r\nYn' 0 \
  "${prompt}\\aFile D:\\V2.PRG already EXISTS!  Overwrite? Y\\r\\n$screen_n" '|Unable to open C.dbf' - -
# A table argument that names the output file is the table it still is.
module=A.DBF post='[ "$(ls | tr "\n" " ")" = "A.DBF B.DBF " ]' \
  dos_case table-named-as-output 'B A' '|A.DBF:A|B.DBF:B' 'A.DBF\r\nYn' 0 \
  "${prompt}\\aFile A.DBF already EXISTS!  Overwrite? Y\\r\\n$screen_n" '' '|B.dbf|A.dbf' '|B|A'
# A directory with no room for another entry (E:'s root, full) takes no new
# file: the named file is written in place, one line says so (with the
# reason DOSBox gives, "File not found"; DOS says "Access denied"), and it is
# then the module, no table.
module=- post='[ "$(mtype -i ../E.IMG ::A.DBF | grep -c "Creating")" = 1 ]' \
  dos_case directory-full-in-place 'E:B E:A' '' 'E:A.DBF\r\nYn' 0 \
  "${prompt}\\aFile E:A.DBF already EXISTS!  Overwrite? Y\\r\\n$screen_n" \
  '|Writing E:A.DBF in place: its directory takes no new file (File not found)|E:A.dbf is the output file, skipped' - -

# DOS 3.x tells files apart by the name DOS resolves (60h), as DOS 5 does:
# E:\A and E:A.DBF are one file, the output, skipped.
ver='3 30' module=- post='[ "$(mtype -i ../E.IMG ::A.DBF | grep -c "Creating")" = 1 ]' \
  dos_case dos-3-tells-the-output-by-its-resolved-name 'E:B E:\A' '' 'E:A.DBF\r\nYn' 0 \
  "${prompt}\\aFile E:A.DBF already EXISTS!  Overwrite? Y\\r\\n$screen_n" \
  '|Writing E:A.DBF in place: its directory takes no new file (File not found)|E:\A.dbf is the output file, skipped' - -

# Written in place, a module shorter than the old file: the old file is
# deleted and made anew, and keeps none of its old lines.
module=- linux_module='E:F14' linux_input=$'E:F14\nn' post='image_module_is E.IMG F14 E:F14' \
  dos_case shorter-module-in-place 'A' '|A.DBF:A' 'E:F14\r\nYn' 0 \
  "${prompt}\\aFile E:F14 already EXISTS!  Overwrite? Y\\r\\n$screen_n" \
  '|Writing E:F14 in place: its directory takes no new file (File not found)' - '|A'

# Ctrl-C and critical errors, raised by the test build where real DOS raises
# them: the new file goes, the old module stays, one line says so.
seam_listing='A.DBF OUT.PRG'
# Ctrl-C from the first question on is the program's own: before any module
# exists it ends the run with status 1 and no line, and nothing is made.
seam=L1 module=- post='[ "$(ls)" = A.DBF ]' \
  dos_case ctrl-c-at-name-question 'A' '|A.DBF:A' 'OUT.PRG\r\nYn' 1 "$prompt" '' - -
seam=K1 module=- post='cmp -s OUT.PRG ../../proto/OLD && [ "$(ls | tr "\n" " ")" = "$seam_listing " ]' \
  dos_case ctrl-c-at-overwrite-question 'A' '|A.DBF:A|OUT.PRG:OLD' 'OUT.PRG\r\nYn' 1 "$prompt$exists" '' - -
# DOSBox gives Ctrl-C typed at the console as the byte 03h: in the name's
# line, and as the key of the screen question, where the new file goes.
keys="|$(printf '\003')|CR" module=- post='[ "$(ls)" = A.DBF ]' \
  dos_case console-ctrl-c-in-name 'A' '|A.DBF:A' '' 1 "$prompt" '' - -
# Ctrl-Z at the start of a typed line ends the input, as a file's end does.
keys="|$(printf '\032')|CR" module=- post='[ "$(ls)" = A.DBF ]' \
  dos_case console-ctrl-z-ends-the-input 'A' '|A.DBF:A' '' 1 \
  "$prompt\\r\\nNo output file name given: the input has ended.\\r\\n" '' - -
keys="|O|U|T|.|P|R|G|CR|$(printf '\003')" module=- post='[ "$(ls)" = A.DBF ]' \
  dos_case console-ctrl-c-at-screen-question 'A' '|A.DBF:A' '' 1 "${prompt}Display Output to Screen? " \
  '|SCHEMAKR stopped: OUT.PRG was not made' - -
# Where both standard output and error are the console, the stop line
# begins on a line of its own.
keys="|O|U|T|.|P|R|G|CR|$(printf '\003')" on_screen=1 module=- post='[ "$(ls)" = A.DBF ]' \
  screen='|Enter name of output file: OUT.PRG|Display Output to Screen?|SCHEMAKR stopped: OUT.PRG was not made' \
  dos_case console-stop-line-on-a-line-of-its-own 'A' '|A.DBF:A' '' 1 '' '' - -
seam=K2 module=- post='cmp -s OUT.PRG ../../proto/OLD && [ "$(ls | tr "\n" " ")" = "$seam_listing " ]' \
  dos_case ctrl-c-at-screen-question 'A' '|A.DBF:A|OUT.PRG:OLD' 'OUT.PRG\r\nYn' 1 \
  "$prompt${exists}Y\\r\\nDisplay Output to Screen? " '|SCHEMAKR stopped: OUT.PRG is unchanged' - -
seam=W2 module=- post='cmp -s OUT.PRG ../../proto/OLD && [ "$(ls | tr "\n" " ")" = "OUT.PRG W.DBF " ]' \
  dos_case critical-error-at-write 'W' '|W.DBF:=100f|OUT.PRG:OLD' 'OUT.PRG\r\nYn' 1 \
  "$prompt${exists}Y\\r\\nDisplay Output to Screen? n\\r\\n" '|Unable to write output file OUT.PRG: Write protect error' - -
ver='2 11' seam=W1 module=- post='cmp -s OUT.PRG ../../proto/OLD && [ "$(ls | tr "\n" " ")" = "OUT.PRG W.DBF " ]' \
  dos_case critical-error-on-dos-2 'W' '|W.DBF:=100f|OUT.PRG:OLD' 'OUT.PRG\r\nYn' 1 \
  "$prompt${exists}Y\\r\\nDisplay Output to Screen? n\\r\\n" \
  '|Unable to open C.dbf|Unable to write output file OUT.PRG: Write protect error' - -
# Ctrl-C while the module is put in place is held until it is whole, then
# ends the run with status 1: the module is the new one, and no line tells
# of a stop that left nothing undone.
seam=P1 module=- post='[ "$(head -c 3 OUT.PRG)" = "* S" ] && [ "$(ls | tr "\n" " ")" = "$seam_listing " ]' \
  dos_case ctrl-c-while-placing 'A' '|A.DBF:A|OUT.PRG:OLD' 'OUT.PRG\r\nYn' 1 \
  "$prompt${exists}Y\\r\\nDisplay Output to Screen? " '' - -
# Ctrl-C while the new file is written on the floppy: its handle is closed
# before it is deleted, so that the FAT keeps no lost cluster.
module=- seam=C2 post='[ "$(d_files)" = "$d_listing" ]' \
  dos_case ctrl-c-while-writing-on-d 'W' '|W.DBF:=100f' 'D:\\STOP.PRG\r\nn' 1 \
  "${prompt}Display Output to Screen? " '|SCHEMAKR stopped: D:\STOP.PRG was not made' - -
# An allocation that finds no room once the argument list is made ends the
# run with status 255, the new file removed.
seam=M1 module=- post='[ "$(ls)" = A.DBF ]' \
  dos_case memory-runs-out-after-the-list 'A' '|A.DBF:A' "$OK_RUN" 255 "${prompt}Display Output to Screen? " \
  '|Not enough memory: OUT.PRG was not made' - -
# A critical error while a table is read: the table is not read, with its
# usual message. On DOS 2, which has no "Fail", the answer is "Ignore" and
# the read seems to succeed; the critical error's mark tells.
seam=R1 dos_case critical-error-at-table-read 'A' '|A.DBF:A' "$OK_RUN" 0 @plain \
  '|Unable to read Dbase header record' '' '|NOT-THERE'
ver='2 11' seam=R1 dos_case critical-error-at-table-read-dos-2 'A' '|A.DBF:A' "$OK_RUN" 0 @plain \
  '|Unable to open C.dbf|Unable to read Dbase header record' '' '|C|NOT-THERE'
# A directory that fails part-way: the names found before it are kept.
seam=F4 dos_case find-next-fails '*.DBF' '|A.DBF:A|B.DBF:B|C.DBF:C' "$OK_RUN" 1 \
  "${prompt}Display Output to Screen? n\\r\\n" '|Unable to read directory .: Access denied' '|A.dbf' '|A.DBF'
post='[ "$(head -c 3 OUT.PRG)" = "* S" ]' \
  dos_case overwrite-y 'A' '|A.DBF:A|OUT.PRG:OLD' 'OUT.PRG\r\nyn' 0 "$prompt${exists}y\\r\\n$screen_n" '' '|A.dbf' '|A'
post='[ "$(head -c 3 OUT.PRG)" = "* S" ]' \
  dos_case overwrite-Y 'A' '|A.DBF:A|OUT.PRG:OLD' 'OUT.PRG\r\nYn' 0 "$prompt${exists}Y\\r\\n$screen_n" '' '|A.dbf' '|A'
module=NEW.PRG post='cmp -s OUT.PRG ../../proto/OLD' \
  dos_case overwrite-n 'A' '|A.DBF:A|OUT.PRG:OLD' 'OUT.PRG\r\nnNEW.PRG\r\nn' 0 \
  "$prompt${exists}n\\r\\n$prompt$screen_n" '' '|A.dbf' '|A'
ex='|CUSTOMER.DBF:=example|ORDERS.DBF:=example'
dos_case echo-y 'A' '|A.DBF:A' 'OUT.PRG\r\ny' 0 @echo '' '|A.dbf' '|A'
dos_case echo-Y-examples 'CUSTOMER.DBF ORDERS.DBF' "$ex" 'OUT.PRG\r\nY' 0 @echo '' \
  '|CUSTOMER.dbf|ORDERS.dbf' '|CUSTOMER.DBF|ORDERS.DBF'
dos_case echo-other-key 'A' '|A.DBF:A' 'OUT.PRG\r\nx' 0 @plain '' '|A.dbf' '|A'
dos_case input-ends-at-name 'A' '|A.DBF:A' '' 1 "$prompt\\r\\nNo output file name given: the input has ended.\\r\\n" '' - -
module=NEW.PRG post='cmp -s OUT.PRG ../../proto/OLD' \
  dos_case input-ends-at-overwrite 'A' '|A.DBF:A|OUT.PRG:OLD' 'OUT.PRG\r\n' 1 \
  "$prompt$exists\\r\\n$prompt\\r\\nNo output file name given: the input has ended.\\r\\n" '' - -
dos_case input-ends-at-echo 'A' '|A.DBF:A' 'OUT.PRG\r\n' 0 @plain '' '|A.dbf' '|A'
dos_case input-ends-in-name 'A' '|A.DBF:A' 'OUT.PRG' 0 @plain '' '|A.dbf' '|A'
module='\PRG\MAKEDB.PRG' linux_module='C:\PRG\MAKEDB.PRG' \
  dos_case program-name 'A' '|A.DBF:A|\PRG\X:X' 'C:\\PRG\\MAKEDB.PRG\r\nn' 0 @plain '' '|A.dbf' '|A'
post='[ "$(ls)" = A.DBF ]' \
  dos_case output-name-not-created 'A' '|A.DBF:A' 'NODIR\\X.PRG\r\nn' 1 \
  "$prompt\\aERROR opening output file NODIR\\\\X.PRG.\\r\\n" '|Unable to create output file NODIR\X.PRG: Path not found' - -

# A name DOS cannot hold is refused before any call, with no overwrite
# question: a wildcard (which DOS would match against D:'s OUTA.PRG and
# OUTB.PRG, deleting one), a character a FAT name does not take, a control
# byte, an empty name or last component. D: holds what it held.
bad_name_check='[ "$(d_files)" = "$d_listing" ] && d_module_old OUTA.PRG && d_module_old OUTB.PRG'
d_module_old() { cmp -s <(mtype -i ../D.IMG "::$1") ../../proto/OLD; }
for bad_name in 'D:*.PRG' 'D:OUT?.PRG' 'D:NEW?.PRG' 'D:' 'D:.' 'D:SUB\\' 'D:A+B.PRG' 'D:A[1].PRG' 'D:A\tB.PRG' ''; do
  module=- post=$bad_name_check \
    dos_case "name-dos-cannot-hold-${bad_name//[^A-Z]/_}" 'A' '|A.DBF:A' "$bad_name\r\nn" 1 \
    "$prompt\\aERROR opening output file $bad_name.\\r\\n" \
    "|Unable to create output file $(printf '%b' "$bad_name"): Invalid name" - -
done

# AUX, a device written in place, with no port behind it in DOSBox: the
# write fails with a device's reason.
module=- post='[ "$(ls)" = A.DBF ]' \
  dos_case aux-write-fails 'A' '|A.DBF:A' 'AUX\r\nYn' 1 \
  "${prompt}\\aFile AUX already EXISTS!  Overwrite? Y\\r\\nDisplay Output to Screen? n\\r\\n" \
  '|Unable to write output file AUX: Write fault' - -

# The runner closed standard output: the program gives it the null device,
# for writing, and the run is as any other.
closed=1 dos_case standard-output-closed 'A' '|A.DBF:A' "$OK_RUN" 0 '' '' '|A.dbf' '|A'

# Tables that cannot be read: their message, and the run goes on.
bad='|A.DBF:A|SHORT.DBF:=short|TRUNC.DBF:=trunc|VER.DBF:=version|ZERO.DBF:=zero|Z.DBF:Z'
# A device is no table: CON is not read (it would wait for the keyboard).
dos_case device-is-no-table 'CON A' '|A.DBF:A' "$OK_RUN" 0 @plain '|Unable to read Dbase header record' \
  '|A.dbf' '|NOT-THERE|A'
dos_case unreadable-tables 'A MISSING SHORT TRUNC VER ZERO Z' "$bad" "$OK_RUN" 0 @plain \
  '|Unable to open MISSING.dbf|Unable to read Dbase header record|Unable to read field description|VER.dbf is not a Dbase III file|ZERO.dbf has a header length of 0' \
  '|A.dbf|Z.dbf' '|A|MISSING|SHORT|TRUNC|VER|ZERO|Z'

# DOS's path limit: 63 characters for a table path and for the output name.
name59=$(printf 'B%.0s' {1..59})
dos_case table-path-of-63 "A $name59" '|A.DBF:A' "$OK_RUN" 0 @plain "|Unable to open $name59.dbf" '|A.dbf' "|A|$name59"
dos_case table-path-of-64 "A ${name59}B Z" '|A.DBF:A|Z.DBF:Z' "$OK_RUN" 0 @plain \
  "|Table path too long, skipped: ${name59}B" '|A.dbf|Z.dbf' "|A|NOT-THERE|Z"
long_name=$(printf 'O%.0s' {1..64})
linux_input=$'OUT.PRG\nn' dos_case output-name-of-64 'A' '|A.DBF:A' "$long_name"'\r\nOUT.PRG\r\nn' 0 \
  "${prompt}Output file name too long: at most 63 characters.\\r\\n$prompt$screen_n" '' '|A.dbf' '|A'

# ---- the console: single keys typed at the prompt ------------------------------------
# DOSBox shows what function 01h and the console's line input echo on the
# screen, not on standard output: the typed name and the Y appear there.
keys='|O|U|T|.|P|R|G|CR|Y|n' post='[ "$(head -c 3 OUT.PRG)" = "* S" ]' screen='|OUT.PRG|Y' \
  dos_case console-keys 'CUSTOMER.DBF ORDERS.DBF' "$ex|OUT.PRG:OLD" '' 0 \
  "$prompt$exists\\r\\n$screen_n" '' '|CUSTOMER.dbf|ORDERS.dbf' '|CUSTOMER.DBF|ORDERS.DBF'
# The same typed at COMMAND.COM's command line.
program='Z:\COMMAND.COM' keys='|O|U|T|.|P|R|G|CR|Y|n' post='[ "$(head -c 3 OUT.PRG)" = "* S" ]' screen='|OUT.PRG|Y' \
  dos_case console-keys-command-com '/C C:\SCHEMAKR CUSTOMER.DBF ORDERS.DBF' "$ex|OUT.PRG:OLD" '' 0 \
  "$prompt$exists\\r\\n$screen_n" '' '|CUSTOMER.dbf|ORDERS.dbf' '|CUSTOMER.DBF|ORDERS.DBF'
# An extended key (F1: code 0, scan code 3Bh, a ';' if it were read as a key)
# at the overwrite question means no, and nothing of it is left for the name.
keys='|O|.|P|R|G|CR|x3B|N|.|P|R|G|CR|n' module=N.PRG screen='|O.PRG| N.PRG' post='cmp -s O.PRG ../../proto/OLD && [ ! -e ";N.PRG" ]' \
  linux_input=$'O.PRG\n\001N.PRG\nn' \
  dos_case console-extended-key-means-no 'CUSTOMER' "$ex|O.PRG:OLD" '' 0 \
  "${prompt}\\aFile O.PRG already EXISTS!  Overwrite? \\r\\n$prompt$screen_n" '' '|CUSTOMER.dbf' '|CUSTOMER'
keys='|O|U|T|.|P|R|G|CR|x3B' screen='|OUT.PRG' \
  dos_case console-extended-key-at-echo 'CUSTOMER' "$ex" '' 0 @plain '' '|CUSTOMER.dbf' '|CUSTOMER'

# ---- capacity ---------------------------------------------------------------------
# 1,000 tables of 20 fields by one pattern and one of them named once more
# (a list that grew by doubling would not fit then), and a table of 1,024
# fields.
many_args=$(for ((i = 0; i < 1000; i++)); do printf '|T%04d.DBF' $i; done)
dos_case thousand-tables '*.DBF T0000.DBF' '|@many:1000:=20f' "$OK_RUN" 0 @plain '' \
  "$(for ((i = 0; i < 1000; i++)); do printf '|T%04d.dbf' $i; done)|T0000.dbf" "$many_args|T0000.DBF"
dos_case fields-1024 'W A' '|W.DBF:=1024f|A.DBF:A' "$OK_RUN" 0 @plain '' '|W.dbf|A.dbf' '|W|A'
# The screen copy costs no table: 1,030 fields with it off and on give the
# same module. 1,101 fields are a few under the most that fits here (1,104
# as capacity.sh measures it; a name or path a few bytes longer takes a
# field's room).
dos_case fields-1030-n 'W' '|W.DBF:=1030f' "$OK_RUN" 0 @plain '' '|W.dbf' '|W'
dos_case fields-1030-y 'W' '|W.DBF:=1030f' 'OUT.PRG\r\ny' 0 @echo '' '|W.dbf' '|W'
dos_case fields-1101-just-fit 'W' '|W.DBF:=1101f' 'OUT.PRG\r\ny' 0 @echo '' '|W.dbf' '|W'
# A few fields more are refused, so that the room kept beside the table
# serves the rest of the run, and the next table is read.
dos_case fields-1114-refused 'W A' '|W.DBF:=1114f|A.DBF:A' "$OK_RUN" 0 @plain '|Unable to allocate memory for fields' \
  '|A.dbf' '|NOT-THERE|A'
# The longest list measured to fit, 1,660 names of 8.3 characters, gives a
# whole module; 1,700 are R6008 and leave the old module as it was.
fit_tail="*.DBF$(printf ' T00*.DBF%.0s' {1..6})$(printf ' T000*.DBF%.0s' {1..6})"
fit_names=$( (for ((i = 0; i < 1000; i++)); do echo $i; done; for k in 1 2 3 4 5 6; do seq 0 99; done
             for k in 1 2 3 4 5 6; do seq 0 9; done) | while read -r i; do printf '|T%04d' "$i"; done)
dos_case list-just-fits "$fit_tail" '|@many:1000:=1f' "$OK_RUN" 0 @plain '' \
  "$(sed 's/|T\([0-9]*\)/|T\1.dbf/g' <<<"$fit_names")" "$(sed 's/|T\([0-9]*\)/|T\1.DBF/g' <<<"$fit_names")"
post='cmp -s OUT.PRG ../../proto/OLD' module=- \
  dos_case list-just-too-long "*.DBF$(printf ' T00*.DBF%.0s' {1..7})" '|@many:1000:=1f|OUT.PRG:OLD' "$OK_RUN" 255 '' \
  '||run-time error R6008|- not enough space for arguments' - -
# The most the format allows, 2,046 fields: more than the data segment holds
# beside the program; the run goes on with the next table.
dos_case fields-2046 'W A' '|W.DBF:=2046f|A.DBF:A' "$OK_RUN" 0 @plain '|Unable to allocate memory for fields' \
  '|A.dbf' '|NOT-THERE|A'
# An argument list that does not fit: R6008, straight to handle 2.
# An existing module stays as it was.
post='[ "$(ls | wc -l)" = 1001 ] && cmp -s OUT.PRG ../../proto/OLD' module=- \
  dos_case r6008 "$(printf '*.DBF %.0s' {1..20})" '|@many:1000:=1f|OUT.PRG:OLD' "$OK_RUN" 255 '' \
  '||run-time error R6008|- not enough space for arguments' - -

# ---- the examples ---------------------------------------------------------------------
dos_case examples '*.DBF' '|CUSTOMER.DBF:=example|ITEMS.DBF:=example|ORDERS.DBF:=example' "$OK_RUN" 0 @plain '' \
  '|CUSTOMER.dbf|ITEMS.dbf|ORDERS.dbf' '|CUSTOMER.DBF|ITEMS.DBF|ORDERS.DBF'

# Last, as it fills the floppy: a module larger than the disk. The run goes
# on to its end, says why on standard error, and ends with status 1 without
# "SCHEMAKR Done!".
# The old module stays as it was, and the new file is gone.
module='-' post='cmp -s <(mtype -i ../D.IMG ::BIG.PRG) ../../proto/OLD && [ "$(d_files)" = "$d_listing" ]' \
  dos_case disk-full '*.DBF' '|@many:1000:=20f' 'D:\\BIG.PRG\r\nYn' 1 \
  "${prompt}\\aFile D:\\BIG.PRG already EXISTS!  Overwrite? Y\\r\\nDisplay Output to Screen? n\\r\\n" \
  '@starts:Unable to write output file D:\BIG.PRG: ' - -

# Standard output is the named file on the floppy, which holds the new file
# but not a second copy of it: the free clusters are looked at before the
# file grows, and it keeps what it held (the dialogue up to the name, after
# which nothing more is written to it).
named_full=$(printf 'C%03d.OUT' $((n_cases + 1)))
out_on_d=1 module=- post='[ "$(d_files)" = "$d_listing" ]' \
  dos_case disk-full-during-the-copy-through-standard-output '*.DBF' '|@many:380:=20f' "D:\\\\$named_full\\r\\nYn" 1 \
  "${prompt}\\aFile D:\\$named_full already EXISTS!  Overwrite? Y\\r\\n" \
  "|Unable to replace output file D:\\$named_full: Disk full|Unable to write to standard output: it is the output file" - -

# What D: holds once every case has run: what it held before, and the one
# new module; nothing else may be left there.
d_listing=$({ mdir -i "$drive/D.IMG" -a -b :: | tr -d '\r'; echo ::/ATTR.PRG
              for n in "${!out_on_d_of[@]}"; do [ -z "${out_on_d_of[n]}" ] || printf '::/C%03d.OUT\n' "$n"; done; } |
            LC_ALL=C sort | tr '\n' ' ')

# ---- the DOSBox sessions ------------------------------------------------------------
batch+=$'exit\r\n'
printf '%s' "$batch" >"$drive/ALL.BAT"
printf '[sdl]\nautolock=false\n[cpu]\ncycles=max\n[dos]\nkeyboardlayout=none\n' >"$work/dosbox.conf"
# One headless session: C: the case folders' drive, IMAGE (D or E) mounted
# as the floppy of that letter before BATCH runs.
session() {  # SECONDS LOG BATCH [IMAGE]
  local mount=()
  [ -z "${4:-}" ] || mount=(-c "imgmount ${4,,} \"$drive/$4.IMG\" -t floppy")
  SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy timeout "$1" \
    dosbox -conf "$work/dosbox.conf" -c "mount c \"$drive\"" "${mount[@]}" -c "c:" -c "$3" >"$2" 2>&1
}
# `fsck.fat -n` on IMAGE.IMG, which fails the current case when it finds a
# fault the image did not have before the case. What it finds is kept, the
# version and the closing count of files and clusters left out: a fault
# left by one case is not laid on the next (which is then not told, and
# says so), and a case that adds to it fails in its turn.
declare -A faults_of faults_since
image_is_sound() {  # IMAGE
  local image=$drive/$1.IMG found
  found=$(fsck.fat -n "$image" 2>&1) && { faults_of[$1]=; return; }
  found=$(grep -v -e '^fsck\.fat [0-9]' <<<"$found" | grep -v -F -e "$image:" -e 'Leaving filesystem unchanged.' |
          grep . | paste -sd ';')
  [ -n "$found" ] || found='a fault it does not name'
  if [ -n "${faults_of[$1]:-}" ] && [ "$found" = "${faults_of[$1]}" ]; then
    echo "note [$case_id]: $1.IMG not told: it still has what ${faults_since[$1]} left ($found)"
    return
  fi
  faults_of[$1]=$found faults_since[$1]=$case_id
  fail "fsck.fat -n $1.IMG after this case: $found"
}
# The images as made, before any case.
for image in D E; do case_id=$image.IMG-as-made; image_is_sound $image; done
# The cases on no image in one session, in the background; meanwhile each
# case on an image in turn, each followed by the check of its image. Both
# have the same time: a case on an image has at most 180 seconds of what is
# left of it, and once it is spent the rest are not run.
dosbox_seconds=${DOSBOX_SECONDS:-600}
session "$dosbox_seconds" "$work/dosbox.log" ALL.BAT &
all_session=$!
images_end=$((SECONDS + dosbox_seconds))
for n in "${image_cases[@]}"; do
  case_id=${ids[n]}
  name=$(printf 'C%03d' "$n")
  left=$((images_end - SECONDS))
  [ $left -gt 0 ] || { fail "not run: the DOSBox sessions' time is spent"; continue; }
  session $((left < 180 ? left : 180)) "$work/$name.log" "C:\\R\\$name.BAT" "${image_of[n]}"
  [ $? = 124 ] && fail "DOSBox did not finish in time"
  image_is_sound "${image_of[n]}"
done
wait $all_session
[ $? = 124 ] && { case_id=dosbox; fail "DOSBox did not finish in time"; }
# Standard output written on the floppy, taken to where the checks read it.
for n in "${!out_on_d_of[@]}"; do
  [ -z "${out_on_d_of[n]}" ] || mcopy -n -i "$drive/D.IMG" "$(printf '::C%03d.OUT' "$n")" "$drive/R/$(printf 'C%03d.OUT' "$n")"
done

# ---- the checks ---------------------------------------------------------------------
# The usage screen is the Linux build's but for the two lines that name the
# manual: on DOS the README that the package installs.
usage_text=$("$linux_program" |
  awk 'NR == 20 { print "\t     Full manual: DOC\\SCHEMAKR\\README.TXT, installed with the"; next }
       NR == 21 { print "\tprogram. It sums up every message and exit status."; next } { print }' |
  sed 's/$/\r/'; echo x)
usage_text=${usage_text%x}
for n in $(seq 1 $n_cases); do
  case_id=${ids[n]}
  name=$(printf 'C%03d' "$n")
  dir=$drive/$name
  result=$drive/R/$name
  if [ ! -f "$result.ST" ]; then
    fail "no status: the run did not come back"
    continue
  fi
  read -r got_status got_left <"$result.ST"
  got_left=${got_left%$'\r'}
  [ "$got_status" = "${want_status[n]}" ] || fail "exit status $got_status, expected ${want_status[n]}"
  [ "$got_left" = "${left_of[n]}" ] || fail "$got_left keys left over, expected ${left_of[n]}"

  module=$dir/${module_of[n]}
  linux=${linux_of[n]}
  case ${want_out[n]} in
    @plain) printf '%b' "${prompt}$screen_n" >"$result.WANT" ;;
    @usage) printf '%s' "$usage_text" >"$result.WANT" ;;
    @linux) cat "$linux" >"$result.WANT" ;;
    @echo) { printf 'Enter name of output file: Display Output to Screen? y\r\n'; cat "$linux"; printf '\r\nSCHEMAKR Done!'; } >"$result.WANT" ;;
    *) printf '%b' "${want_out[n]}" >"$result.WANT" ;;
  esac
  cmp -s "$result.WANT" "$result.OUT" ||
    fail "standard output: $(od -c "$result.OUT" | head -8), expected $(od -c "$result.WANT" | head -8)"
  if [[ ${want_err[n]} == @starts:* ]]; then
    start=${want_err[n]#@starts:}
    [ "$(wc -l <"$result.ERR")" = 1 ] && [ "$(head -c ${#start} "$result.ERR")" = "$start" ] &&
      [ "$(tail -c 2 "$result.ERR" | od -An -c | tr -d ' ')" = '\r\n' ] ||
      fail "standard error: $(od -c "$result.ERR" | head -8), expected one line beginning with $start"
  else
    split_list "${want_err[n]}"
    (( ${#items[@]} )) && printf '%s\r\n' "${items[@]}" >"$result.WERR" || : >"$result.WERR"
    cmp -s "$result.WERR" "$result.ERR" ||
      fail "standard error: $(od -c "$result.ERR" | head -8), expected $(od -c "$result.WERR" | head -8)"
  fi

  if [ "${want_blocks[n]}" = - ]; then
    [ ! -e "$module" ] || fail "a module was written"
  elif [ ! -f "$module" ]; then
    fail "no module"
  else
    split_list "${want_blocks[n]}"
    want=$( ((${#items[@]})) && printf '%s\n' "${items[@]}")
    got=$(module_tables "$module")
    [ "$got" = "$want" ] || fail "blocks: [$(echo $got | head -c 300)], expected [$(echo $want | head -c 300)]"
    if [ "$linux" != - ]; then
      if [ ! -f "$linux" ]; then
        fail "the Linux build wrote no module"
      elif ! cmp -s "$linux" "$module"; then
        # The clocks may differ: then only the date may.
        date_line='s|^\* Generated by SCHEMAKR [0-9][0-9]/[0-9][0-9]/[0-9][0-9]\r$|* Generated by SCHEMAKR DATE\r|'
        if cmp -s <(sed "$date_line" "$linux") <(sed "$date_line" "$module"); then
          echo "note [$case_id]: the date differs from the Linux build's"
        else
          fail "the module differs from the Linux build's: $(cmp "$linux" "$module" 2>&1 | head -1)"
        fi
      fi
    fi
  fi
  if [ -n "${screen_of[n]}" ]; then
    # Characters only, row by row, blanks at the end of a row and blank
    # rows at the bottom left out; a zero byte shows as a blank.
    got=$(od -An -v -tu1 -w2 "$result.SCR" | awk '{ printf "%c", $1 == 0 ? 32 : $1 }' | fold -w 80 |
          sed 's/ *$//' | sed -e :a -e '/^\n*$/{$d;N;ba' -e '}')
    split_list "${screen_of[n]}"
    want=$(printf '%s\n' "${items[@]}")
    [ "$got" = "$want" ] || fail "screen: [$got], expected [$want]"
  fi
  if [ -n "${post_of[n]}" ]; then
    (cd "$dir" && eval "${post_of[n]}") || fail "after the run: ${post_of[n]} does not hold"
  fi
done

echo "dos end to end: $n_cases cases, $failures failed"
[ $failures = 0 ]
