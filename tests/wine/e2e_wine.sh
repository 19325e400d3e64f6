#!/usr/bin/env bash
# schemakr.exe under Wine, started by cmd from a batch file, as a Windows user
# starts it: the program gets the command line exactly as the batch file holds
# it (a Unix shell would hand Wine a list that Wine joins again), splits it by
# its own rules and expands the patterns with the system's directory search.
#
# One table of cases: what stands behind the program's name, the tables in the
# current directory, and what the run must give: the blocks of the module (by
# table name, in order), the lines on standard error, and a module that is
# byte for byte the one the Linux build writes for the same tables, given the
# arguments the Windows program should have seen.
#
# Usage: e2e_wine.sh WINDOWS_PROGRAM LINUX_PROGRAM EXAMPLES_DIR VERSION
# VERSION is the project's version, the one --version must print.
# Without the Linux program every other check still runs, and the script then
# fails, naming the comparison that was left out.
# With KEEP_WORK set the case folders stay in TMPDIR for a look.
set -uo pipefail

absolute() { [[ $1 == /* ]] && echo "$1" || echo "$PWD/$1"; }
windows_program=$(absolute "$1")
linux_program=$(absolute "$2")
examples=$(absolute "$3")
version=${4:?usage: e2e_wine.sh WINDOWS_PROGRAM LINUX_PROGRAM EXAMPLES_DIR VERSION}
command -v python3 >/dev/null || { echo "note: no python3 to make the tables; skipped"; exit 77; }

# The code pages come from the Unix locale: C.UTF-8 gives 1252 (a shell
# without LANG would give ASCII only); the Shift-JIS rows take ja_JP below.
export LC_ALL=C.UTF-8
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-winedbg.exe=d}
own_session=0
if [ -z "${WINEPREFIX:-}" ]; then
  # Run on its own, not by CTest: a session of its own (see
  # tests/wine/session.cmake.in), ended on the way out.
  own_session=1
  export WINEPREFIX
  WINEPREFIX=$(cd "$(dirname "$windows_program")" && pwd)/wineprefix
  mkdir -p "$WINEPREFIX"
  wineserver -p </dev/null >/dev/null 2>&1
  wine cmd /c exit 0 </dev/null >/dev/null 2>&1
fi

have_linux=1
if [ ! -x "$linux_program" ]; then
  have_linux=0
  echo "note: no Linux build at $linux_program; the modules are not compared with its output"
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/schemakr-wine-XXXXXX")
trap '[ -n "${KEEP_WORK:-}" ] || rm -rf "$work"; [ $own_session = 1 ] && wineserver -k' EXIT
bin_dir=$(cd "$(dirname "$windows_program")" && pwd)
bin_dir_windows=$(wine winepath -w "$bin_dir" 2>/dev/null | tr -d '\r')

failures=0
cases=0
launch=batch
fail() {
  echo "FAIL [$case_id]: $*"
  failures=$((failures + 1))
}

# A one-field table whose field name tells which file it is, made by
# tests/support/dbf_maker.py (which describes the layout) once for each
# name, then copied.
dbf_maker=$(cd "$(dirname "$0")" && pwd)/../support/dbf_maker.py
make_table() {  # PATH FIELD
  local path=$1 proto=$work/tables/$2
  mkdir -p "$(dirname "$path")" "$work/tables"
  [ -f "$proto" ] || python3 "$dbf_maker" "$proto" "$2" || fail "no table $2"
  cp "$proto" "$path"
}

. "$(cd "$(dirname "$0")" && pwd)/../support/case_lists.sh"

# Each text of a '|' list followed by CR LF.
crlf_lines() {
  split_list "$1"
  local item
  for item in "${items[@]}"; do printf '%s\r\n' "$item"; done
}

# The table names in the blocks of a module, in order, as bytes (a name in
# the code page is no UTF-8).
module_tables() {
  LC_ALL=C sed -n 's/^  @24,5 SAY "Creating \(.*\)"\r$/\1/p' "$1"
}

# The batch file that runs the program on the line `command`.
write_batch() {  # FILE COMMAND
  printf '@echo off\r\nset PATH=%s;%%PATH%%\r\n%s\r\nexit /b %%errorlevel%%\r\n' "$bin_dir_windows" "$2" >"$1"
}

# The Linux program's run for `args`, in a directory holding the same tables
# under the paths the Windows program opened, each as one name (a backslash
# is an ordinary character there, and separates only in the table's name).
# An argument that the Windows side left as a pattern gives only a line on
# standard error there; the Linux program would expand it itself, so a name
# that is not there stands in for it: the module is the same either way.
linux_module() {  # ARGS TABLES INPUT -> prints the module path
  local args=$1 tables=$2 input=$3 dir=$work/$case_id.linux entry
  mkdir -p "$dir"
  split_list "$tables"
  for entry in "${items[@]}"; do
    [ "${entry%%:*}" = "@dir" ] && continue
    [ "${entry%%:*}" = "@hidden" ] && entry=${entry#@hidden:}
    [ "${entry%%:*}" = "@system" ] && entry=${entry#@system:}
    make_table "$dir/${entry%:*}" "${entry##*:}"
  done
  split_list "$args"
  local argv=() a
  for a in "${items[@]}"; do
    [[ $a == *[*?]* ]] && a=NOT-THERE
    argv+=("$a")
  done
  (cd "$dir" && printf '%s' "$input" | "$linux_program" "${argv[@]}" >/dev/null 2>&1)
  echo "$dir/OUT.PRG"
}

# run_case ID TAIL ARGS TABLES BLOCKS ERRORS
#   TAIL    what the batch file puts behind "schemakr"; with `launch` set to
#           typed, what follows it in `wine cmd /c "schemakr TAIL"`, as a
#           Windows user types a name that a batch file in the code page
#           could not hold
#   ARGS    the arguments the program should see ("|" list), for the Linux
#           run; - for none (a '/' in a path, whose directories the Linux
#           side does not make)
#   TABLES  "|" list of PATH:FIELD as Windows names them (\ separates);
#           @hidden:PATH:FIELD for a table with the hidden attribute,
#           @system:PATH:FIELD for one with the system attribute,
#           @dir:PATH for an empty directory
#   BLOCKS  the table names of the module's blocks, in order
#   ERRORS  the lines on standard error
run_case() {
  case_id=$1
  local tail=$2 args=$3 tables=$4 blocks=$5 errors=$6
  local dir=$work/$case_id entry path
  cases=$((cases + 1))
  mkdir -p "$dir"
  split_list "$tables"
  for entry in "${items[@]}"; do
    if [ "${entry%%:*}" = "@dir" ]; then
      entry=${entry#@dir:}
      mkdir -p "$dir/${entry//\\//}"
      continue
    fi
    local attribute=
    case ${entry%%:*} in
      @hidden) attribute=+h entry=${entry#@hidden:} ;;
      @system) attribute=+s entry=${entry#@system:} ;;
    esac
    path=${entry%:*}
    make_table "$dir/${path//\\//}" "${entry##*:}"
    [ -n "$attribute" ] && (cd "$dir" && wine cmd /c attrib "$attribute" "$path" </dev/null >/dev/null 2>&1)
  done
  if [ "$launch" = typed ]; then
    (cd "$dir" && printf 'OUT.PRG\r\nn' | WINEPATH=$bin_dir_windows wine cmd /c "schemakr $tail" \
       >"$work/$case_id.out" 2>"$work/$case_id.err")
  else
    write_batch "$dir/run.bat" "schemakr $tail"
    (cd "$dir" && printf 'OUT.PRG\r\nn' | wine cmd /c run.bat >"$work/$case_id.out" 2>"$work/$case_id.err")
  fi
  local status=$?
  [ $status = 0 ] || fail "exit status $status"
  local want_out
  want_out=$(printf 'Enter name of output file: Display Output to Screen? n\r\n\r\nSCHEMAKR Done!' | od -c)
  [ "$(od -c <"$work/$case_id.out")" = "$want_out" ] || fail "standard output: $(od -c <"$work/$case_id.out")"
  if ! cmp -s <(crlf_lines "$errors") "$work/$case_id.err"; then
    fail "standard error: $(od -c <"$work/$case_id.err")"
  fi
  [ -f "$dir/OUT.PRG" ] || { fail "no module"; return; }
  local got_blocks want_blocks
  got_blocks=$(module_tables "$dir/OUT.PRG")
  split_list "$blocks"
  want_blocks=$( ((${#items[@]})) && printf '%s\n' "${items[@]}")
  [ "$got_blocks" = "$want_blocks" ] || fail "blocks: [$got_blocks], expected [$want_blocks]"
  if [ $have_linux = 1 ] && [ "$args" != - ]; then
    local linux
    linux=$(linux_module "$args" "$tables" $'OUT.PRG\nn')
    cmp -s "$linux" "$dir/OUT.PRG" || fail "module differs from the Linux build's"
  fi
}

# ---- the command line, split by the program's own rules ------------------------
# (a, b and c stand for any plain text; tables named as the arguments show
# what arrived, and a name Windows cannot hold shows in its message)
run_case blanks-and-tab $'  a  b\tc  ' '|a|b|c' '|a.dbf:A|b.dbf:B|c.dbf:C' '|a.dbf|b.dbf|c.dbf' ''
run_case quoted-blank '"my file.dbf"' '|my file.dbf' '|my file.dbf:MYFILE' '|my file.dbf' ''
run_case quotes-inside 'ab"c d"e' '|abc de' '|abc de.dbf:ABCDE' '|abc de.dbf' ''
run_case quoted-sections-join '"a""b"' '|ab' '|ab.dbf:AB' '|ab.dbf' ''
run_case empty-quoted '""' '|' '|.dbf:EMPTY' '|.dbf' ''
run_case quote-open-to-end '"abc def' '|abc def' '|abc def.dbf:ABCDEF' '|abc def.dbf' ''
run_case backslash-quote 'a\"b' '|a"b' '' '' '|Unable to open a"b.dbf'
run_case two-backslashes-quote 'a\\"b c"' '|a\b c' '|a\b c.dbf:ABC' '|b c.dbf' ''
run_case three-backslashes-quote 'a\\\"b' '|a\"b' '' '' '|Unable to open a\"b.dbf'
run_case one-backslash 'a\b' '|a\b' '|a\b.dbf:AB' '|b.dbf' ''
run_case two-backslashes 'a\\b' '|a\\b' '' '' '|Unable to open a\\b.dbf'
run_case quoted-backslash-quote '"a\"b"' '|a"b' '' '' '|Unable to open a"b.dbf'
# --help beside a table, or behind a directory part, names a table.
run_case help-beside-a-table '--help CUSTOMER' '|--help|CUSTOMER' '|--help.dbf:HELP|CUSTOMER.DBF:CUST' \
  '|--help.dbf|CUSTOMER.dbf' ''
run_case help-behind-a-directory './--help' '|./--help' '|--help.dbf:HELP' '|--help.dbf' ''

# No 127-byte limit: a line of 600 bytes gives all of its arguments.
long_tail=$(printf 'A.DBF %.0s' {1..100})
long_list=$(printf '|A.DBF%.0s' {1..100})
run_case long-line "$long_tail" "$long_list" '|A.DBF:A' "$(printf '|A.dbf%.0s' {1..100})" ''

# ---- wildcards, matched by the system's directory search -------------------------
sorted='|A-B.DBF:AB1|A.DBF:A|A1.DBF:A1|AB.DBF:AB2|A_1.DBF:A_1|NOTES.TXT:NOTES'
run_case sorted-matches '*.DBF' '|A-B.DBF|A.DBF|A1.DBF|AB.DBF|A_1.DBF' "$sorted" \
  '|A-B.dbf|A.dbf|A1.dbf|AB.dbf|A_1.dbf' ''
run_case lower-case-pattern 'a*.dbf' '|A-B.DBF|A.DBF|A1.DBF|AB.DBF|A_1.DBF' "$sorted" \
  '|A-B.dbf|A.dbf|A1.dbf|AB.dbf|A_1.dbf' ''
run_case quoted-pattern '"*.dbf"' '|*.dbf' "$sorted" '' '|Unable to open *.dbf'
run_case empty-quotes-in-pattern '*"".DBF' '|*.DBF' "$sorted" '' '|Unable to open *.dbf'
run_case escaped-quote-pattern '\"*.DBF' '|"*.DBF' "$sorted" '' '|Unable to open "*.dbf'
run_case quoted-name 'MY "my file"' '|MY|my file' '|my file.dbf:MYFILE' '|my file.dbf' '|Unable to open MY.dbf'
run_case no-match 'Q*.TXT A' '|Q*.TXT|A' "$sorted" '|A.dbf' '|Unable to open Q*.dbf'
run_case twice-and-literal 'A?.DBF a1.dbf A?.DBF' '|A1.DBF|AB.DBF|a1.dbf|A1.DBF|AB.DBF' "$sorted" \
  '|A1.dbf|AB.dbf|a1.dbf|A1.dbf|AB.dbf' ''
sub='|SUB\A.DBF:SUBA|SUB\B.DBF:SUBB|SUB\NOTES:NOTES|SUB\DIR.DBF\X.DBF:X|@dir:EMPTY'
run_case prefix-as-typed 'sub\*.dbf' '|sub\A.DBF|sub\B.DBF|sub\DIR.DBF' "$sub" '|A.dbf|B.dbf' \
  '|Unable to open sub\DIR.dbf'
run_case slash-prefix './Sub/*.dbf' - "$sub" '|A.dbf|B.dbf' \
  '|Unable to open ./Sub/DIR.dbf'
run_case all-names-in-subdirectory 'SUB\*.*' '|SUB\A.DBF|SUB\B.DBF|SUB\DIR.DBF|SUB\NOTES' "$sub" '|A.dbf|B.dbf' \
  '|Unable to open SUB\DIR.dbf|Unable to open SUB\NOTES.dbf'
run_case only-dot-entries 'EMPTY\*' '|EMPTY\*' "$sub" '' '|Unable to open EMPTY\*.dbf'
# A directory that is not there: no match, as on DOS, not a directory that
# could not be read.
run_case no-directory 'NODIR\*.DBF' '|NODIR\*.DBF' "$sorted" '' '|Unable to open NODIR\*.dbf'
run_case wildcard-in-directory 'S*\A.DBF' '|S*\A.DBF' "$sub" '' '|Unable to open S*\A.dbf'
run_case colon-not-a-drive 'abc:*.DBF' '|abc:*.DBF' "$sorted" '' '|Unable to open abc:*.dbf'
# A drive and a full path in front of the pattern, in the case typed.
work_windows=$(wine winepath -w "$work" 2>/dev/null | tr -d '\r')
below_drive=${work_windows#?:}
if [[ $below_drive != *.* ]]; then
  run_case drive-prefix "z:$below_drive\\drive-prefix\\sub\\*.dbf" - "$sub" '|A.dbf|B.dbf' \
    "|Unable to open z:$below_drive\\drive-prefix\\sub\\DIR.dbf"
fi
run_case hidden-left-out '*.DBF H' '|A.DBF|H' '|A.DBF:A|@hidden:H.DBF:H' '|A.dbf|H.dbf' ''
run_case system-left-out '*.DBF SYS' '|A.DBF|SYS' '|A.DBF:A|@system:SYS.DBF:SYS' '|A.dbf|SYS.dbf' ''
# `*.` finds the names without a dot, by the system's rule, which the
# program applies again to every entry the search returns, by its long
# name, whether the volume gave it a short name or not. (Wine's `*.` returns
# the names with a dot too, and gives abcdefghijkl a short name; Windows'
# returns only those without, on any volume.)
run_case star-dot 'SUB\*.' '|SUB\NOTES' '|SUB\NOTES:NOTES' '' '|Unable to open SUB\NOTES.dbf'
run_case star-dot-long-names '*.' - '|ABC:X|abcdefghijkl:Y|A.DBF:A|ABC.DBF:ABC|abcdefghijkl.dbf:LONG' \
  '|ABC.dbf|abcdefghijkl.dbf' ''

# The entries that the system finds only through their 8.3 short names
# (DATA~1.DBF, AB~1.DBF) do not match.
run_case short-names-only '*.dbf' '|A.DBF' '|data.dbf_old:OLD|ab.dbfx:ABX|A.DBF:A' '|A.dbf' ''
# With several dots the extension begins at the last one, by name and from a
# pattern.
run_case several-dots 'orders.2023.dbf orders.2023 *.dbf' '|orders.2023.dbf|orders.2023|orders.2023.dbf|orders.dbf' \
  '|orders.2023.dbf:O2023|orders.dbf:O' '|orders.2023.dbf|orders.2023.dbf|orders.2023.dbf|orders.dbf' ''
# The '?' of "\\?\" is no wildcard: the pattern behind the prefix is
# expanded, a name behind it is a name, both with the prefix as typed.
case_windows="$work_windows\\long-path-prefix"
run_case long-path-prefix "\\\\?\\$case_windows\\*.DBF \\\\?\\$case_windows\\b" - '|A.DBF:A|B.DBF:B' \
  '|A.dbf|B.dbf|b.dbf' ''
run_case long-path-prefix-no-match "\\\\?\\$case_windows\\*.TXT" - '' '' \
  "|Unable to open \\\\?\\$case_windows\\*.dbf"
# Behind \\?\ the limit is Windows' own, 32,767 UTF-16 units: a table
# path of 314 characters is read, named and found by a pattern. The same
# path without the prefix is over MAX_PATH and skipped.
case_windows="$work_windows\\long-path-limit"
deep=$(printf 'D%.0s' {1..100})
deeper=$(printf 'E%.0s' $(seq $((314 - 4 - ${#case_windows} - 1 - ${#deep} - 1 - ${#deep} - 1 - 10))))
deep_windows="$case_windows\\$deep\\$deep\\$deeper"
run_case long-path-limit "\\\\?\\$deep_windows\\TABLE \\\\?\\$deep_windows\\T*.DBF $deep_windows\\TABLE" - \
  "|$deep\\$deep\\$deeper\\TABLE.DBF:LONG" '|TABLE.dbf|TABLE.dbf' "|Table path too long, skipped: $deep_windows\\TABLE"
path_length=$(printf '\\\\?\\%s\\TABLE.dbf' "$deep_windows" | wc -c)
[ "$path_length" = 314 ] || fail "the long path has $path_length characters, not 314"
# Without the prefix the limit is MAX_PATH less its zero unit: a table path
# of 260 characters (with the .dbf it is given) is skipped, unopened.
at_limit="$deep\\$deep\\$(printf 'F%.0s' $(seq 54))"
run_case path-limit-plus-one "$at_limit" - '' '' "|Table path too long, skipped: $at_limit"
[ "$(printf '%s.dbf' "$at_limit" | wc -c)" = 260 ] || fail "the path has $(printf '%s.dbf' "$at_limit" | wc -c) characters, not 260"

# ---- names outside the code page ----------------------------------------------------
# The program holds names in one code page; ask it which, with a name that
# no single-byte code page holds. Each name below is then either read as
# the name it is, or refused in one line; never read as another name (the
# best fit of ŁÓDŹ is LÓDZ) nor taken as a pattern (漢字 once became ??).
launch=typed
mkdir -p "$work/code-page"
(cd "$work/code-page" && printf 'OUT.PRG\r\nn' | WINEPATH=$bin_dir_windows wine cmd /c "schemakr 𐐀.DBF X" \
   >/dev/null 2>"$work/code-page.err")
code_page=$(sed -n 's/^Name not in code page \([0-9]*\), skipped: .*/\1/p' "$work/code-page.err")
echo "the program's code page: ${code_page:-none refused, taken as 65001}"
[ "${code_page:-65001}" = 65001 ] && charset=UTF-8 || charset=CP$code_page
# NAME in the code page, or status 1 when it has no form there.
in_code_page() { printf '%s' "$1" | iconv -f UTF-8 -t "$charset" 2>/dev/null; }
# The refusal of NAME as the program writes it: \uXXXX for all but ASCII.
refusal() {
  local hex text=
  for hex in $(printf '%s' "$1" | iconv -f UTF-8 -t UTF-16BE | od -An -v -tx1 | tr -s ' \n' ' ' |
               sed 's/\([0-9a-f][0-9a-f]\) \([0-9a-f][0-9a-f]\)/\1\2/g'); do
    if [[ $hex == 00[2-7]? && $hex != 007f ]]; then text+=$(printf "\\x${hex:2}"); else text+="\\u${hex^^}"; fi
  done
  printf 'Name not in code page %s, skipped: %s' "$code_page" "$text"
}
# read_or_refused NAME: the blocks and the lines on standard error when NAME
# (a table named by it) comes first on the command line before X.
read_or_refused() {
  if in_code_page "$1" >/dev/null; then
    blocks="|$(in_code_page "${1%.*}.dbf")|X.dbf" errors=''
  else
    blocks='|X.dbf' errors="|$(refusal "$1")"
  fi
}
read_or_refused ŁÓDŹ.DBF
run_case no-best-fit 'ŁÓDŹ.DBF X' - '|ŁÓDŹ.DBF:LODZ1|LÓDZ.DBF:LODZ2|X.DBF:X' "$blocks" "$errors"
kanji='|漢字.DBF:KANJI|AB.DBF:AB|XY.DBF:XY|X.DBF:X'
read_or_refused 漢字.DBF
run_case not-a-pattern '漢字.DBF X' - "$kanji" "$blocks" "$errors"
if in_code_page 漢字 >/dev/null; then
  blocks="|AB.dbf|X.dbf|XY.dbf|$(in_code_page 漢字.dbf)" errors=''
else
  blocks='|AB.dbf|X.dbf|XY.dbf' errors="|$(refusal 漢字.DBF)"
fi
run_case unwritable-entry-left-out '*.DBF' - "$kanji" "$blocks" "$errors"
# A name that the code page holds is read, typed and found, and named in the
# module in the code page's bytes; the best fit's name stays another table.
if in_code_page MÜLLER >/dev/null; then
  mueller=$(in_code_page MÜLLER.dbf)
  run_case in-code-page 'MÜLLER.DBF M*.DBF X' - '|MÜLLER.DBF:MUELLER|MULLER.DBF:MULLER|X.DBF:X' \
    "|$mueller|MULLER.dbf|$mueller|X.dbf" ''
fi
# Nothing that the system's search matched by its long name is left out:
# the program's rule for an entry with a short name reads the long name
# over characters, each upper-cased by the invariant rule. (Wine gives every
# non-ASCII name a short name, so each of these is judged by its long name;
# on NTFS only names that are no valid 8.3 name have one.)
if in_code_page MÜÄäüß >/dev/null; then
  run_case long-names-upper-cased 'MÜ*.DBF ä*.dbf' - \
    '|MÜLLER.DBF:MUELLER1|müller.dbf:MUELLER2|Müllerstraße.DBF:STRASSE|MULLER.DBF:MULLER|Ärger.DBF:AERGER' \
    "|$(in_code_page MÜLLER.dbf)|$(in_code_page Müllerstraße.dbf)|$(in_code_page müller.dbf)|$(in_code_page Ärger.dbf)" ''
fi
launch=batch

# ---- a double-byte code page: Shift-JIS (932) -----------------------------------------
# In Shift-JIS the second byte of 表 (95 5C) and of ソ (83 5C) is a
# backslash's: it never separates, quotes or ends a name, and '?' takes the
# character whole. The batch files are written in the code page, as a
# Japanese user's are, so that the quotes reach the program as typed.
sjis_locale=$work/locale
if mkdir -p "$sjis_locale" && localedef -i ja_JP -f UTF-8 "$sjis_locale/ja_JP.UTF-8" >/dev/null 2>&1; then
  export LOCPATH=$sjis_locale LC_ALL=ja_JP.UTF-8
  sj() { printf '%s' "$1" | iconv -f UTF-8 -t CP932; }
  # run_sjis_case ID TAIL TABLES BLOCKS ERRORS: run_case with TAIL, BLOCKS
  # and ERRORS in Shift-JIS (the tables' names stay as Windows names them).
  run_sjis_case() { run_case "$1" "$(sj "$2")" - "$3" "$(sj "$4")" "$(sj "$5")"; }
  run_sjis_case sjis-names '表.DBF ソフト.DBF' '|表.DBF:HYO|ソフト.DBF:SOFT' '|表.dbf|ソフト.dbf' ''
  run_sjis_case sjis-pattern '表*.DBF' '|表.DBF:HYO|表X.DBF:HYOX|ソフト.DBF:SOFT' '|表.dbf|表X.dbf' ''
  run_sjis_case sjis-quoted '"一覧表" X' '|一覧表.DBF:ICHIRAN|X.DBF:X' '|一覧表.dbf|X.dbf' ''
  run_sjis_case sjis-question '?.DBF' '|表.DBF:HYO|AB.DBF:AB|A.DBF:A' '|A.dbf|表.dbf' ''
  # A path of 141 characters, 276 bytes in the code page: Windows counts its
  # limit in characters (UTF-16 units), not in bytes.
  kanji=$(printf '表%.0s' {1..45})
  run_sjis_case sjis-path-units "$kanji\\$kanji\\$kanji" "|$kanji\\$kanji\\$kanji.DBF:WIDE" "|$kanji.dbf" ''
  # A reply in the code page: the file made and the module's comment lines
  # name it whole.
  case_id=sjis-reply
  cases=$((cases + 1))
  make_table "$work/sjis-reply/表.DBF" HYO
  write_batch "$work/sjis-reply/run.bat" "$(sj 'schemakr 表')"
  (cd "$work/sjis-reply" && { sj 表.PRG; printf '\r\nn'; } | wine cmd /c run.bat >/dev/null 2>"$work/sjis-reply.err")
  status=$?
  [ $status = 0 ] || fail "exit status $status"
  [ ! -s "$work/sjis-reply.err" ] || fail "standard error: $(od -c "$work/sjis-reply.err" | head -5)"
  module="$work/sjis-reply/表.PRG"
  [ -f "$module" ] && LC_ALL=C grep -qxF "* Source File $(sj 表.PRG)"$'\r' "$module" &&
    LC_ALL=C grep -qxF "* End of Program $(sj 表.PRG) *"$'\r' "$module" && [ "$(module_tables "$module")" = "$(sj 表.dbf)" ] ||
    fail "the module does not name 表.PRG: $(ls "$work/sjis-reply")"
  # A reply of 16,400 characters, 32,800 bytes in the code page: the reply's
  # limit of 32,767 is counted in characters, so it is taken, and refused
  # only by the path limit of 259 characters.
  case_id=sjis-long-reply
  cases=$((cases + 1))
  make_table "$work/sjis-long-reply/CUSTOMER.DBF" CUSTNO
  write_batch "$work/sjis-long-reply/run.bat" 'schemakr CUSTOMER'
  (cd "$work/sjis-long-reply" && { sj "$(printf '表%.0s' $(seq 16400))"; printf '\r\n'; } |
     wine cmd /c run.bat >"$work/$case_id.out" 2>"$work/$case_id.err")
  status=$?
  [ $status = 1 ] || fail "exit status $status"
  cmp -s "$work/$case_id.out" <(printf 'Enter name of output file: Output file name too long: at most 259 characters.\r\nEnter name of output file: \r\nNo output file name given: the input has ended.\r\n') ||
    fail "standard output: $(od -c "$work/$case_id.out" | head -5)"
  unset LOCPATH
  export LC_ALL=C.UTF-8
else
  case_id=sjis
  fail "no ja_JP locale could be made (localedef, /usr/share/i18n): the Shift-JIS rows cannot run"
fi

# ---- whole runs -------------------------------------------------------------------
# `run_batch ID COMMAND INPUT`: COMMAND on a batch line in the directory of
# case ID, INPUT through a pipe and standard output into one too (the cases
# above write it to a file); sets `status`, and leaves the streams in
# $work/ID.out and $work/ID.err.
run_batch() {
  case_id=$1
  cases=$((cases + 1))
  mkdir -p "$work/$1"
  write_batch "$work/$1/run.bat" "$2"
  (cd "$work/$1" && printf '%s' "$3" | wine cmd /c run.bat 2>"$work/$1.err" | cat >"$work/$1.out"
   exit "${PIPESTATUS[1]}")
  status=$?
}

expect_bytes() {  # WHAT EXPECTED FILE
  cmp -s <(printf '%s' "$2") "$3" || fail "$1: $(od -c <"$3" | head -20)"
}

# The usage screen, through a pipe, with CR LF; status 1. Its lines are the
# Linux build's, whose line feeds the Windows streams turn into CR LF, but
# for the two that name the manual: here the README in the zip.
windows_usage() {
  "$linux_program" | awk 'NR == 20 { print "\t     Full manual: README.md, in the zip beside schemakr.exe."; next }
                          NR == 21 { print "\tIt sums up every message and exit status."; next } { print }'
}
for tail in '' $' \t  \t'; do
  run_batch "usage${#tail}" "schemakr$tail" ''
  [ $status = 1 ] || fail "exit status $status"
  grep -q $'^\tUsage: schemakr filename(s)\r$' "$work/$case_id.out" || fail "no usage screen"
  [ "$(grep -c $'\r$' "$work/$case_id.out")" = 24 ] && [ "$(wc -l <"$work/$case_id.out")" = 24 ] ||
    fail "not 24 lines ending in CR LF"
  if [ $have_linux = 1 ]; then
    cmp -s <(windows_usage | sed 's/$/\r/') "$work/$case_id.out" || fail "not the Windows usage screen"
  fi
done

# --help, --version and /? as the only argument, quoted or not, asked
# before /? could be taken as a pattern: the usage screen or the version,
# status 0, nothing on standard error.
help_case=0
for tail in ' --help' ' "--help"' ' /?' ' "/?"' ' --version' ' "--version"'; do
  help_case=$((help_case + 1))
  run_batch "help$help_case" "schemakr$tail" ''
  [ $status = 0 ] || fail "$tail: exit status $status"
  expect_bytes "$tail: standard error" '' "$work/$case_id.err"
  if [[ $tail == *--version* ]]; then
    expect_bytes "$tail" "schemakr $version"$'\r\n' "$work/$case_id.out"
  elif [ $have_linux = 1 ]; then
    cmp -s <(windows_usage | sed 's/$/\r/') "$work/$case_id.out" || fail "$tail: not the usage screen"
  fi
done

# The example tables and one more whose name holds a blank: a quoted pattern
# stays a name, a quoted name with a blank is one argument, and a plain name
# finds CUSTOMER.DBF.
case_id=examples
cp -r "$examples" "$work/examples"
rm -f "$work/examples/"*.py
make_table "$work/examples/my file.dbf" MYFILE
run_batch examples 'schemakr "*.dbf" "my file" CUSTOMER' $'OUT.PRG\r\nn'
[ $status = 0 ] || fail "exit status $status"
expect_bytes "standard error" $'Unable to open *.dbf\r\n' "$work/examples.err"
[ "$(module_tables "$work/examples/OUT.PRG" | tr '\n' '|')" = "my file.dbf|CUSTOMER.dbf|" ] || fail "blocks"
if [ $have_linux = 1 ]; then
  mkdir "$work/examples.linux"
  cp "$work/examples/"*.DBF "$work/examples/my file.dbf" "$work/examples.linux/"
  (cd "$work/examples.linux" && printf 'OUT.PRG\nn' | "$linux_program" NOT-THERE "my file" CUSTOMER >/dev/null 2>&1)
  cmp -s "$work/examples.linux/OUT.PRG" "$work/examples/OUT.PRG" || fail "module differs from the Linux build's"
fi

# The screen copy: with y the module's text follows on standard output, with
# the same CR LF line ends as the file; the overwrite question echoes its key.
run_batch examples 'schemakr *.DBF' $'OUT.PRG\r\nYy'
[ $status = 0 ] || fail "exit status $status"
{
  printf 'Enter name of output file: \aFile OUT.PRG already EXISTS!  Overwrite? Y\r\nDisplay Output to Screen? y\r\n'
  cat "$work/examples/OUT.PRG"
  printf '\r\nSCHEMAKR Done!'
} >"$work/examples.screen"
cmp -s "$work/examples.screen" "$work/examples.out" || fail "screen copy: $(od -c "$work/examples.out" | head -20)"
[ "$(module_tables "$work/examples/OUT.PRG" | tr '\n' '|')" = "CUSTOMER.dbf|ITEMS.dbf|ORDERS.dbf|my file.dbf|" ] ||
  fail "blocks of *.DBF"

# Answers from cmd itself, each line ending in CR LF: the key after a reply
# line is the first byte of the next line. (Wine's cmd does not pipe the
# output of a parenthesised block, "(echo A& echo n) | ...", which Windows'
# cmd does; a second cmd does the same there and here.)
printf 'OUT3.PRG\r\nn\r\n' >"$work/examples/answers.txt"
for command in 'cmd /c "echo OUT3.PRG& echo n" | schemakr CUSTOMER' 'echo OUT3.PRG| schemakr CUSTOMER' \
    'type answers.txt | schemakr CUSTOMER' 'schemakr CUSTOMER < answers.txt'; do
  rm -f "$work/examples/OUT3.PRG"
  run_batch examples "$command" ''
  [ $status = 0 ] || fail "$command: exit status $status"
  expect_bytes "$command" $'Enter name of output file: Display Output to Screen? n\r\n\r\nSCHEMAKR Done!' \
    "$work/examples.out"
  [ "$(module_tables "$work/examples/OUT3.PRG")" = CUSTOMER.dbf ] || fail "$command: no module"
done
run_batch examples 'cmd /c "echo OUT3.PRG& echo Yn" | schemakr CUSTOMER' ''
expect_bytes "overwrite through cmd" $'Enter name of output file: \aFile OUT3.PRG already EXISTS!  Overwrite? Y\r\nDisplay Output to Screen? n\r\n\r\nSCHEMAKR Done!' "$work/examples.out"

# A reply in every form a Windows user makes one names the same file: typed
# into cmd's echo and piped, written to a file by cmd, in a file with a
# byte-order mark (UTF-8, or UTF-16 as PowerShell 5's `>` writes it). A reply
# holding a character that the code page lacks is refused, never shortened.
# `typed_run ID COMMAND`: COMMAND typed into `cmd /c` in the examples; sets
# `status`, and leaves the streams in $work/ID.out and $work/ID.err.
typed_run() {
  case_id=$1
  cases=$((cases + 1))
  (cd "$work/examples" && WINEPATH=$bin_dir_windows wine cmd /c "$2" </dev/null >"$work/$1.out" 2>"$work/$1.err")
  status=$?
}
reply=MÜLLER.PRG
utf16() { printf '\xFF\xFE'; printf "$@" | iconv -f UTF-8 -t UTF-16LE; }
printf '\xEF\xBB\xBF%s\r\nn\r\n' "$reply" >"$work/examples/utf8.txt"
utf16 '%s\r\nn\r\n' "$reply" >"$work/examples/utf16.txt"
utf16 'AŁB.PRG\r\nn\r\n' >"$work/examples/utf16-refused.txt"
if in_code_page "$reply" >/dev/null; then
  for reply_case in "pipe:echo $reply| schemakr CUSTOMER" "cmd-file:echo $reply> answers.txt& schemakr CUSTOMER < answers.txt" \
      'utf8-mark:schemakr CUSTOMER < utf8.txt' 'utf16-mark:schemakr CUSTOMER < utf16.txt'; do
    rm -f "$work/examples/"*.PRG
    typed_run "reply-${reply_case%%:*}" "${reply_case#*:}"
    [ $status = 0 ] || fail "exit status $status"
    expect_bytes "standard error" '' "$work/$case_id.err"
    made=$(cd "$work/examples" && ls -- *.PRG 2>/dev/null | tr '\n' ' ')
    [ "$made" = "$reply " ] || fail "made [$made], not $reply"
    [ -f "$work/examples/$reply" ] && grep -q "^\\* Source File $(in_code_page "$reply")"$'\r$' "$work/examples/$reply" &&
      [ "$(module_tables "$work/examples/$reply")" = CUSTOMER.dbf ] || fail "not the module of $reply"
  done
else
  echo "note: $reply is not in code page $code_page; its replies are left out"
fi
rm -f "$work/examples/"*.PRG
typed_run reply-utf16-refused 'schemakr CUSTOMER < utf16-refused.txt'
if in_code_page Ł >/dev/null; then
  [ $status = 0 ] && [ -f "$work/examples/AŁB.PRG" ] || fail "exit status $status, AŁB.PRG not made"
else
  [ $status = 1 ] || fail "exit status $status"
  expect_bytes "standard output" $'Enter name of output file: \r\nNo output file name given: the input has ended.\r\n' \
    "$work/$case_id.out"
  expect_bytes "standard error" "Reply not read: \\u0141 is not in code page $code_page; the input ends there."$'\r\n' \
    "$work/$case_id.err"
  [ -z "$(cd "$work/examples" && ls -- *.PRG A* 2>/dev/null)" ] || fail "a file was made"
fi

# UTF-16 without a mark, as `cmd /u` writes it, and big-endian with its
# mark, are read as UTF-16, keys too; big-endian without a mark is refused
# in one line. A UTF-8 mark that comes in a write of its own is still a mark.
reply_forms() {  # ID COMMAND STATUS MODULE ERROR
  rm -f "$work/examples/"*.PRG
  run_batch examples "$2" ''
  case_id=$1
  [ "$status" = "$3" ] || fail "exit status $status"
  expect_bytes "standard error" "$5" "$work/examples.err"
  made=$(cd "$work/examples" && ls -- *.PRG 2>/dev/null | tr '\n' ' ')
  [ "$made" = "${4:+$4 }" ] || fail "made [$made], not [$4]"
  [ -z "$4" ] || [ "$(module_tables "$work/examples/$4")" = CUSTOMER.dbf ] || fail "not the module of $4"
}
printf 'OUT.PRG\r\nn\r\n' | iconv -f UTF-8 -t UTF-16BE >"$work/examples/be.txt"
{ printf '\xFE\xFF'; cat "$work/examples/be.txt"; } >"$work/examples/be-marked.txt"
reply_forms reply-cmd-u 'cmd /u /c "echo OUT.PRG> u.txt& echo n>> u.txt"& schemakr CUSTOMER < u.txt' 0 OUT.PRG ''
reply_forms reply-be-marked 'schemakr CUSTOMER < be-marked.txt' 0 OUT.PRG ''
# A mark and nothing behind it is an input that has ended, not a name.
printf '\xEF\xBB\xBF' >"$work/examples/mark-only.txt"
reply_forms reply-mark-only 'schemakr CUSTOMER < mark-only.txt' 1 '' ''
reply_forms reply-be-unmarked 'schemakr CUSTOMER < be.txt' 1 '' \
  $'Reply not read: UTF-16 big-endian without a byte-order mark; the input ends there.\r\n'
# Without a mark the reply itself tells UTF-16 (a line feed unit, 0A 00,
# before any zero unit) from code-page bytes, whatever its first letters
# are: one character, a letter outside ASCII first or second, characters
# whose units hold a zero byte (一 is 00 4E) or none (表 is 68 88). A reply
# without a line feed is bytes, and its name ends at the first zero byte.
# `unmarked ID TEXT`: TEXT in UTF-16 without a mark names the module TEXT,
# or, when the code page lacks one of its characters, ends the input there.
unmarked() {
  case_id=$1
  printf '%s\r\nn\r\n' "$2" | iconv -f UTF-8 -t UTF-16LE >"$work/examples/$1.txt"
  local missing='' unit
  for unit in $(printf '%s' "$2" | iconv -f UTF-8 -t UTF-16BE | od -An -v -tx1 | tr -d ' \n' | fold -w4); do
    printf "\\x${unit:0:2}\\x${unit:2:2}" | iconv -f UTF-16BE -t "$charset" >/dev/null 2>&1 ||
      { missing="\\u${unit^^}"; break; }
  done
  rm -f "$work/examples/"*.PRG "$work/examples/$2"
  run_batch examples "schemakr CUSTOMER < $1.txt" ''
  case_id=$1
  if [ -z "$missing" ]; then
    [ $status = 0 ] || fail "exit status $status"
    expect_bytes "standard error" '' "$work/examples.err"
    [ "$(module_tables "$work/examples/$2" 2>/dev/null)" = CUSTOMER.dbf ] || fail "no module $2: $(ls "$work/examples")"
  else
    [ $status = 1 ] || fail "exit status $status"
    expect_bytes "standard error" "Reply not read: $missing is not in code page $code_page; the input ends there."$'\r\n' \
      "$work/examples.err"
    [ -z "$(cd "$work/examples" && ls -- *.PRG 2>/dev/null)" ] || fail "a module was made"
  fi
}
unmarked unmarked-first-letter Ärger.PRG
unmarked unmarked-second-letter MÜLLER.PRG
unmarked unmarked-one-character €
unmarked unmarked-zero-in-unit 一.PRG
unmarked unmarked-no-zero-byte 表.PRG
# A reply without a line feed, and one of bytes with a zero byte: bytes.
rm -f "$work/examples/€"
printf 'AB.PRG' | iconv -f UTF-8 -t UTF-16LE >"$work/examples/no-line-feed.txt"
printf 'A\0B.PRG\n' >"$work/examples/zero-byte.txt"
for bytes_reply in no-line-feed zero-byte; do
  rm -f "$work/examples/A"
  run_batch examples "schemakr CUSTOMER < $bytes_reply.txt" ''
  case_id=reply-$bytes_reply
  [ $status = 0 ] || fail "exit status $status"
  [ "$(module_tables "$work/examples/A" 2>/dev/null)" = CUSTOMER.dbf ] || fail "no module A: $(ls "$work/examples")"
done
# What `cmd /u` writes, typed as a Windows user types it.
if in_code_page Ä >/dev/null; then
  rm -f "$work/examples/"*.PRG
  (cd "$work/examples" && wine cmd /u /c "echo Ärger.PRG> u16.txt" </dev/null >/dev/null 2>&1)
  typed_run reply-cmd-u-first-letter 'schemakr CUSTOMER < u16.txt'
  [ $status = 0 ] || fail "exit status $status"
  made=$(cd "$work/examples" && ls -- *.PRG 2>/dev/null | tr '\n' ' ')
  [ "$made" = "Ärger.PRG " ] || fail "made [$made], not Ärger.PRG"
fi
if [ "$code_page" != 65001 ]; then
  printf '\xEF\xBB\xBFA\xF0\x90\x90\x80.PRG\r\nn\r\n' >"$work/examples/astral.txt"
  reply_forms reply-four-byte-character 'schemakr CUSTOMER < astral.txt' 1 '' \
    "Reply not read: \\uD801\\uDC00 is not in code page $code_page; the input ends there."$'\r\n'
fi
case_id=reply-mark-alone
cases=$((cases + 1))
rm -f "$work/examples/"*.PRG
(cd "$work/examples" && { printf '\xEF\xBB\xBF'; sleep 1; printf 'OUT.PRG\r\nn'; } |
   wine "$windows_program" CUSTOMER >/dev/null 2>"$work/$case_id.err")
status=$?
[ $status = 0 ] || fail "exit status $status"
[ "$(module_tables "$work/examples/OUT.PRG" 2>/dev/null)" = CUSTOMER.dbf ] ||
  fail "no module OUT.PRG: $(cd "$work/examples" && ls -- *.PRG)"

# The end of the input at the name prompt: status 1.
run_batch examples 'schemakr CUSTOMER' ''
[ $status = 1 ] || fail "exit status $status at the end of the input"
expect_bytes "end of input" $'Enter name of output file: \r\nNo output file name given: the input has ended.\r\n' \
  "$work/examples.out"

# A reply holding a zero byte ends there: the file and the module's names are
# the text before it.
rm -f "$work/examples/A"
run_batch examples 'schemakr CUSTOMER' $'A\0B.PRG\r\nn'
[ $status = 0 ] || fail "exit status $status with a zero byte in the reply"
[ ! -e "$work/examples/A\0B.PRG" ] && grep -q $'^\\* Source File A\r$' "$work/examples/A" &&
  grep -q $'^\\* End of Program A \\*\r$' "$work/examples/A" || fail "the reply did not end at its zero byte"

# A pipe on standard output whose reader leaves after the first bytes: the
# run goes on, the module is written whole (30 tables of 1,000 fields, a
# module of several megabytes, shown on the screen too), one line on
# standard error says why, and the status is 1.
case_id=gone
mkdir -p "$work/gone"
python3 "$dbf_maker" "$work/gone/BIG.DBF" $(printf 'F%d ' {0..999})
for ((i = 1; i <= 30; i++)); do cp "$work/gone/BIG.DBF" "$work/gone/B$i.DBF"; done
write_batch "$work/gone/run.bat" 'schemakr B*.DBF'
cases=$((cases + 1))
(cd "$work/gone" && printf 'G.PRG\r\ny' | wine cmd /c run.bat 2>"$work/gone.err" | head -c 10 >"$work/gone.out"
 exit "${PIPESTATUS[1]}")
status=$?
[ $status = 1 ] || fail "exit status $status"
expect_bytes "standard output" 'Enter name' "$work/gone.out"
# The system's text ends in a full stop, which the line leaves out.
grep -q $'^Unable to write to standard output: .*[^.]\r$' "$work/gone.err" && [ "$(wc -l <"$work/gone.err")" = 1 ] ||
  fail "standard error: $(cat "$work/gone.err")"
mv "$work/gone/G.PRG" "$work/gone/G.cut"
(cd "$work/gone" && printf 'G.PRG\r\nn' | wine cmd /c run.bat >/dev/null 2>&1)
[ "$(wc -c <"$work/gone/G.PRG")" -gt 3000000 ] && cmp -s "$work/gone/G.PRG" "$work/gone/G.cut" ||
  fail "the module differs from an ordinary run's"

# ---- the module and the file it replaces -------------------------------------------
# The module is written to a new file beside the named one and replaces it
# only when whole: a table the user chose to overwrite with it, named as
# typed or found by a pattern, is still the table it was while the run reads
# it, and keeps its block; the module is the Linux build's for the same
# answers.
own_files() {  # ID COMMAND REPLY BLOCKS ERROR
  local id=$1 command=$2 reply=$3 blocks=$4 error=$5
  mkdir -p "$work/$id"
  make_table "$work/$id/CUSTOMER.DBF" CUSTNO
  make_table "$work/$id/ORDERS.DBF" ORDERNO
  run_batch "$id" "$command" "$reply"$'\r\nyn'
  [ $status = 0 ] || fail "exit status $status"
  expect_bytes "standard error" "${error:+$error$'\r\n'}" "$work/$id.err"
  [ "$(module_tables "$work/$id/$reply" | tr '\n' '|')" = "$blocks" ] || fail "blocks"
  if [ $have_linux = 1 ]; then
    mkdir -p "$work/$id.linux"
    make_table "$work/$id.linux/CUSTOMER.DBF" CUSTNO
    make_table "$work/$id.linux/ORDERS.DBF" ORDERNO
    local args=${command#schemakr }
    # shellcheck disable=SC2086 # the arguments as the Windows program split them
    (cd "$work/$id.linux" && printf '%s\nyn' "$reply" | "$linux_program" $args >/dev/null 2>&1)
    cmp -s "$work/$id.linux/$reply" "$work/$id/$reply" || fail "module differs from the Linux build's"
  fi
}
own_files own-table-overwritten 'schemakr CUSTOMER ORDERS' CUSTOMER.DBF 'CUSTOMER.dbf|ORDERS.dbf|' ''
own_files own-pattern-finds-it 'schemakr *.DBF' ORDERS.DBF 'CUSTOMER.dbf|ORDERS.dbf|' ''
# An existing module with an attribute, and y to the overwrite question:
# `with_attribute ID ATTRIBUTE STATUS`. With STATUS 0 the module replaces it
# and keeps the attribute (ReplaceFileW), which would have refused a file made
# anew in its place; with 1 it is refused, and the file stays as it was: a
# read-only module is refused as it always was, although ReplaceFileW could
# replace it. (Windows refuses to open it for writing. Wine run as root opens
# it, since root may write any Unix file, and its ReplaceFileW refuses
# instead: one line, the new file removed.) Either way nothing else is left.
with_attribute() {
  local id=$1 attribute=$2 want_status=$3 attributes
  mkdir -p "$work/$id"
  make_table "$work/$id/CUSTOMER.DBF" CUSTNO
  printf 'old text' >"$work/$id/OLD.PRG"
  (cd "$work/$id" && wine cmd /c attrib "+$attribute" OLD.PRG </dev/null >/dev/null 2>&1)
  run_batch "$id" 'schemakr CUSTOMER' $'OLD.PRG\r\nyn'
  [ "$status" = "$want_status" ] || fail "exit status $status"
  if [ "$want_status" = 0 ]; then
    expect_bytes "standard error" '' "$work/$id.err"
    [ "$(module_tables "$work/$id/OLD.PRG")" = CUSTOMER.dbf ] || fail "OLD.PRG is not the module"
    attributes=$(cd "$work/$id" && wine cmd /c attrib OLD.PRG </dev/null 2>/dev/null | tr -d '\r')
    [[ ${attributes%%OLD.PRG*} == *"${attribute^^}"* ]] || fail "OLD.PRG lost its attribute $attribute: $attributes"
  else
    if [ "$(id -u)" = 0 ]; then
      expect_bytes "standard error" $'Unable to replace output file OLD.PRG: Access denied\r\n' "$work/$id.err"
    else
      expect_bytes "standard output" $'Enter name of output file: \aFile OLD.PRG already EXISTS!  Overwrite? y\r\n\aERROR opening output file OLD.PRG.\r\n' \
        "$work/$id.out"
    fi
    [ "$(cat "$work/$id/OLD.PRG")" = "old text" ] || fail "OLD.PRG was changed"
  fi
  [ "$(ls -A "$work/$id" | tr '\n' ' ')" = "CUSTOMER.DBF OLD.PRG run.bat " ] || fail "files: $(ls -A "$work/$id")"
}
with_attribute attributes-kept h 0
with_attribute read-only r 1
# A device is written in place: no new file is made beside it.
case_id=device
mkdir -p "$work/$case_id"
make_table "$work/$case_id/CUSTOMER.DBF" CUSTNO
run_batch "$case_id" 'schemakr CUSTOMER' $'NUL\r\nyn'
[ $status = 0 ] || fail "exit status $status"
expect_bytes "standard output" $'Enter name of output file: \aFile NUL already EXISTS!  Overwrite? y\r\nDisplay Output to Screen? n\r\n\r\nSCHEMAKR Done!' \
  "$work/$case_id.out"
[ "$(ls -A "$work/$case_id" | tr '\n' ' ')" = "CUSTOMER.DBF run.bat " ] || fail "files: $(ls -A "$work/$case_id")"
# A symbolic link as the output name stays the link: the file it leads to
# is replaced, as on Linux.
case_id=symbolic-link
mkdir -p "$work/$case_id/real"
make_table "$work/$case_id/CUSTOMER.DBF" CUSTNO
printf 'old text' >"$work/$case_id/real/OLD.PRG"
ln -s real/OLD.PRG "$work/$case_id/LINK.PRG"
run_batch "$case_id" 'schemakr CUSTOMER' $'LINK.PRG\r\nyn'
[ $status = 0 ] || fail "exit status $status"
expect_bytes "standard error" '' "$work/$case_id.err"
[ -L "$work/$case_id/LINK.PRG" ] || fail "LINK.PRG is no longer a link"
[ "$(module_tables "$work/$case_id/real/OLD.PRG")" = CUSTOMER.dbf ] || fail "the link's target is not the module"
[ -z "$(cd "$work/$case_id" && ls -A . real | grep schemakr-)" ] || fail "a new file was left"
# A name that no file can have is refused at once, with the bell and the
# system's reason, before the screen question; nothing is made.
names=('A?.PRG' 'A*.PRG' 'A<B.PRG' 'A|B.PRG')
for i in "${!names[@]}"; do
  case_id=invalid-name-$i
  mkdir -p "$work/$case_id"
  make_table "$work/$case_id/CUSTOMER.DBF" CUSTNO
  run_batch "$case_id" 'schemakr CUSTOMER' "${names[i]}"$'\r\nyn'
  [ $status = 1 ] || fail "exit status $status"
  expect_bytes "standard output" "Enter name of output file: "$'\a'"ERROR opening output file ${names[i]}."$'\r\n' \
    "$work/$case_id.out"
  [[ $(cat "$work/$case_id.err") == "Unable to create output file ${names[i]}: "* ]] ||
    fail "standard error: $(cat "$work/$case_id.err")"
  [ "$(ls -A "$work/$case_id" | tr '\n' ' ')" = "CUSTOMER.DBF run.bat " ] || fail "files: $(ls -A "$work/$case_id")"
done
# Standard output redirected to the module: cmd holds the file open for
# writing, and nothing of the dialogue reaches the module. (Wine's cmd opens
# it for others to read only, so the name cannot be opened for writing and
# the run ends as for any name that cannot; Windows' cmd lets others write,
# and there ReplaceFileW is refused: "Unable to replace output file", the
# new file removed, status 1.)
case_id=own-standard-output
mkdir -p "$work/$case_id"
make_table "$work/$case_id/CUSTOMER.DBF" CUSTNO
run_batch "$case_id" 'schemakr CUSTOMER > same.prg' $'same.prg\r\nyn'
[ $status = 1 ] || fail "exit status $status"
expect_bytes "standard output" $'Enter name of output file: \aFile same.prg already EXISTS!  Overwrite? y\r\n\aERROR opening output file same.prg.\r\n' "$work/$case_id/same.prg"
[ -z "$(cd "$work/$case_id" && ls -A | grep schemakr-)" ] || fail "a new file was left: $(ls -A "$work/$case_id")"

# The program's path as the C run-time of Windows cuts it: quotes anywhere
# in it, each one toggling, and the name ends at the first blank or tab
# outside quotes; what follows is the tail.
mkdir -p "$work/my tools"
cp "$windows_program" "$work/my tools/schemakr.exe"
tools_windows=$(wine winepath -w "$work/my tools" 2>/dev/null | tr -d '\r')
printf '@"%%~dp0"schemakr.exe %%*\r\n' >"$work/my tools/tools.bat"
for form in "\"$tools_windows\\schemakr.exe\"" "\"$tools_windows\"\\schemakr.exe" \
    "${tools_windows% tools}\" \"tools\\schemakr.exe" "call \"$tools_windows\\tools.bat\""; do
  rm -f "$work/examples/OUT4.PRG"
  run_batch examples "$form CUSTOMER" $'OUT4.PRG\r\nn'
  [ $status = 0 ] && [ "$(module_tables "$work/examples/OUT4.PRG")" = CUSTOMER.dbf ] || fail "program path $form"
  expect_bytes "program path $form, standard error" '' "$work/examples.err"
done

echo "wine end to end: $cases cases, $failures failed"
[ $failures = 0 ] || exit 1
[ $have_linux = 1 ] || { echo "FAIL: no Linux build at $linux_program to compare with"; exit 1; }
exit 0
