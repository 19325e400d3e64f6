#!/usr/bin/env bash
# schemakr.exe on a console: Wine on a pseudo-terminal (made by script(1))
# gives the program a real console, so the yes/no answers are single keys read
# without Enter. Wine draws the console with terminal escapes and moves the
# cursor over blanks, so the transcript is compared with blanks and escapes
# taken out; the files and the exit status are compared exactly.
#
# Usage: e2e_wine_console.sh WINDOWS_PROGRAM EXAMPLES_DIR CONSOLE_INPUT_PROGRAM
# Skipped (status 77) without script(1). With KEEP_WORK set the transcripts
# stay in TMPDIR for a look.
set -uo pipefail
command -v script >/dev/null || { echo "script(1) is missing"; exit 77; }

program=$1
examples=$2
console_input=$3
# The code pages come from the Unix locale: C.UTF-8 gives 1252 (a shell
# without LANG would give ASCII only).
export LC_ALL=C.UTF-8
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-winedbg.exe=d}
: "${WINEPREFIX:?run by CTest, which sets up the Wine session}"

work=$(mktemp -d "${TMPDIR:-/tmp}/schemakr-console-XXXXXX")
trap '[ -n "${KEEP_WORK:-}" ] || rm -rf "$work"' EXIT
cp "$examples/CUSTOMER.DBF" "$work/"
failures=0
fail() {
  echo "FAIL [$step]: $*"
  failures=$((failures + 1))
}

# What the console showed in a transcript, without escapes, carriage
# returns and blanks.
screen_of() {
  sed 's/\x1b\][^\x07]*\x07//g; s/\x1b\[[0-9;?]*[a-zA-Z]//g; s/\x1b[()][0-9A-B]//g' "$1" | tr -d '\r '
}

# Runs COMMAND on a console in the work folder, then takes the arguments
# after it in pairs, TEXT and KEY: once what the console shows ends with TEXT
# (waited for up to 30 s) it types KEY. Typing only when the program has
# asked keeps the test apart from how long Wine takes to start: a key typed
# before Wine's console has the terminal is the terminal's own, and Ctrl-C
# then stops Wine itself. script(1) runs COMMAND by $SHELL, or sh when that
# is unset; the shell is replaced by Wine (exec), for a shell that waited
# beside it would be ended by the terminal's Ctrl-C itself (status 130),
# whatever Wine did. Sets `status` and `screen`.
console_run() {
  local command=$1 raw="$work/$step.raw"
  shift
  : >"$raw"
  {
    while [ $# -ge 2 ]; do
      local text=$1 key=$2 tries=0
      shift 2
      while [[ $(screen_of "$raw") != *"$text" ]] && [ $tries -lt 300 ]; do
        sleep 0.1
        tries=$((tries + 1))
      done
      sleep 0.3
      printf '%b' "$key"
    done
    sleep 1
  } | (cd "$work" && timeout 90 script -qfec "exec $command" /dev/null >"$raw")
  status=$?
  screen=$(screen_of "$raw")
}

# The same on the console of `schemakr CUSTOMER`.
type_keys() {
  console_run "wine '$program' CUSTOMER" "$@"
}

prompt=Enternameofoutputfile:

# An arrow key at the overwrite question is one key meaning no, and nothing
# of it reaches the next reply; y at the screen question shows the module.
step=arrow-means-no
printf 'old text' >"$work/OUT.PRG"
type_keys $prompt 'OUT.PRG\r' Overwrite? '\033[A' $prompt 'NEW.PRG\r' Screen? 'y'
[ $status = 0 ] || fail "exit status $status"
[ "$(cat "$work/OUT.PRG")" = "old text" ] || fail "OUT.PRG was overwritten"
grep -q '^  @24,5 SAY "Creating CUSTOMER.dbf"'$'\r''$' "$work/NEW.PRG" || fail "no block in NEW.PRG"
[[ $screen == *'FileOUT.PRGalreadyEXISTS!Overwrite?'$'\n'* ]] || fail "the arrow showed, or no overwrite question: $screen"
[[ $screen == *$'\n''Enternameofoutputfile:NEW.PRG'$'\n'* ]] || fail "the arrow's second code reached the reply: $screen"
[[ $screen == *'DisplayOutputtoScreen?y'$'\n''*SourceFileNEW.PRG'$'\n'* ]] || fail "no screen copy: $screen"
[[ $screen == *$'\n''SCHEMAKRDone!' ]] || fail "no completion message: $screen"

# A printable key at the overwrite question shows as typed; a function key at
# the screen question means no, and only "n" shows.
step=keys-shown
type_keys $prompt 'OUT.PRG\r' Overwrite? 'y' Screen? '\033OP'
[ $status = 0 ] || fail "exit status $status"
grep -q '^  @24,5 SAY "Creating CUSTOMER.dbf"'$'\r''$' "$work/OUT.PRG" || fail "OUT.PRG was not written"
[[ $screen == *'Overwrite?y'$'\n''DisplayOutputtoScreen?n'$'\n\n''SCHEMAKRDone!' ]] || fail "screen: $screen"

# A name typed at the console arrives in the console's code page, the one
# the program holds names in: the file made has the name typed, and the
# module names it in that code page, as a program run on this console sees it.
step=typed-name
console_page=$(timeout 30 script -qfec "wine cmd /c chcp" /dev/null </dev/null | tr -d '\r' |
               sed -n 's/.*Active code page: \([0-9][0-9]*\).*/\1/p' | head -1)
[ "${console_page:-0}" = 65001 ] && charset=UTF-8 || charset=CP$console_page
if ! name_bytes=$(printf 'MÜLLER.PRG' | iconv -f UTF-8 -t "$charset" 2>/dev/null); then
  echo "note: the console's code page ${console_page:-unknown} has no Ü; left out"
else
  rm -f "$work/"*.PRG
  type_keys $prompt 'MÜLLER.PRG\r' Screen? 'n'
  [ $status = 0 ] || fail "exit status $status"
  made=$(cd "$work" && ls -- *.PRG 2>/dev/null | tr '\n' ' ')
  [ "$made" = "MÜLLER.PRG " ] || fail "made [$made]"
  grep -q "^\\* Source File $name_bytes"$'\r$' "$work/MÜLLER.PRG" 2>/dev/null ||
    fail "the module does not name MÜLLER.PRG in code page $console_page"
fi

# The reply is read as characters: one that the console's code page lacks
# refuses the reply in one line, never turned into its best fit (ŁÓDŹ into
# LODZ), and the name is asked for again.
step=refused-name
rm -f "$work/"*.PRG
printf 'old text' >"$work/LODZ.PRG"
if printf 'Ł' | iconv -f UTF-8 -t "$charset" >/dev/null 2>&1; then
  echo "note: the console's code page ${console_page:-unknown} holds Ł; the refusal is left out"
else
  type_keys $prompt 'ŁÓDŹ.PRG\r' $prompt 'OUT.PRG\r' Screen? 'n'
  [ $status = 0 ] || fail "exit status $status"
  [ "$(cat "$work/LODZ.PRG")" = "old text" ] || fail "LODZ.PRG was overwritten"
  made=$(cd "$work" && ls -- *.PRG 2>/dev/null | tr '\n' ' ')
  [ "$made" = "LODZ.PRG OUT.PRG " ] || fail "made [$made]"
  [[ $screen == *"Replynottaken:\\u0141isnotincodepage$console_page"$'\n''Enternameofoutputfile:OUT.PRG'$'\n'* ]] ||
    fail "no refusal and question again: $screen"
fi

# On a console in code page 65001 (UTF-8) '?' is one character, not one
# byte: ?.DBF finds é.DBF, which the system's search matched by its long
# name (Wine gives é.DBF a short name too).
step=utf8-question
rm -f "$work/"*.PRG
cp "$examples/CUSTOMER.DBF" "$work/é.DBF"
cp "$examples/CUSTOMER.DBF" "$work/AB.DBF"
cp "$program" "$work/schemakr.exe"
console_run "wine cmd /c 'chcp 65001 >nul & schemakr.exe ?.DBF'" $prompt 'OUT.PRG\r' Screen? 'n'
[ $status = 0 ] || fail "exit status $status"
[ "$(sed -n 's/^  @24,5 SAY "Creating \(.*\)"\r$/\1/p' "$work/OUT.PRG" 2>/dev/null)" = é.dbf ] ||
  fail "blocks: $(grep -a Creating "$work/OUT.PRG" 2>/dev/null)"
rm -f "$work/é.DBF" "$work/AB.DBF"

# A console in code page 932 (Shift-JIS) under a locale whose ANSI code
# page is single-byte: the lead bytes are the console's code page's, so the
# second byte of 表 (95 5C) is no separator and 表*.DBF finds 表.DBF and
# 表X.DBF behind no prefix.
step=dbcs-console
rm -f "$work/"*.PRG
for name in 表 表X ソフト; do cp "$examples/CUSTOMER.DBF" "$work/$name.DBF"; done
cp "$program" "$work/schemakr.exe"
console_run "wine cmd /c 'chcp 932 >nul & schemakr.exe 表*.DBF'" $prompt 'OUT.PRG\r' Screen? 'n'
[ $status = 0 ] || fail "exit status $status"
blocks=$(LC_ALL=C sed -n 's/^  @24,5 SAY "Creating \(.*\)"\r$/\1/p' "$work/OUT.PRG" 2>/dev/null | iconv -f CP932 -t UTF-8 | tr '\n' ' ')
[ "$blocks" = "表.dbf 表X.dbf " ] || fail "blocks: $blocks"
rm -f "$work/表.DBF" "$work/表X.DBF" "$work/ソフト.DBF"

# Ctrl-C at the screen question after a confirmed overwrite: the new file
# goes, the old module stays as it was, and the status is Windows' for
# Ctrl-C (0xC000013A, whose low byte Wine hands on), never 0.
step=control-c
rm -f "$work/"*.PRG
printf 'old text' >"$work/OUT.PRG"
type_keys $prompt 'OUT.PRG\r' Overwrite? 'y' Screen? '\003'
[ $status = $((0xC000013A & 0xFF)) ] || fail "exit status $status"
[ "$(cat "$work/OUT.PRG")" = "old text" ] || fail "OUT.PRG was changed"
[ -z "$(cd "$work" && ls -A | grep schemakr-)" ] || fail "a new file was left: $(ls -A "$work")"
# The stop line starts a line of its own, below the question.
[[ $screen == *'DisplayOutputtoScreen?'$'\n''SCHEMAKRstopped:OUT.PRGisunchanged'* ]] || fail "screen: $screen"

# Ctrl-C at the name prompt, before any file is made: the same status.
step=control-c-at-name
rm -f "$work/"*.PRG
type_keys $prompt 'OU' ${prompt}OU '\003'
[ $status = $((0xC000013A & 0xFF)) ] || fail "exit status $status"
[ -z "$(cd "$work" && ls -A | grep -e schemakr- -e '\.PRG$')" ] || fail "a file was made: $(ls -A "$work")"

# Ctrl-Z then Enter at the name prompt ends the input, as on DOS. (Wine's
# console takes Ctrl-Z from the terminal for its line editor; the key is put
# into the console's input before the program starts.)
step=control-z
rm -f "$work/"*.PRG
cp "$console_input" "$work/console_input.exe"
cp "$program" "$work/schemakr.exe"
sleep 3 | (cd "$work" && timeout 30 script -qfec "exec wine cmd /c 'console_input.exe 1a d & schemakr.exe CUSTOMER'" /dev/null \
   >"$work/$step.raw")
status=$?
screen=$(screen_of "$work/$step.raw")
[ $status = 1 ] || fail "exit status $status"
[[ $screen == *'Nooutputfilenamegiven:theinputhasended.'* ]] || fail "screen: $screen"
[ -z "$(cd "$work" && ls -- *.PRG 2>/dev/null)" ] || fail "a module was made"

echo "wine console: $failures failed"
[ $failures = 0 ]
