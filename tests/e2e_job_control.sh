#!/usr/bin/env bash
# Ctrl-Z under a job-control shell (in tmux), at a key question and at the
# output name's line question after one: while the program is stopped, and
# again after `fg`, the terminal is in canonical mode with echo whenever a
# line is awaited, and a key question takes a single key. The terminal's
# modes are read from outside the pane. Under bash and under dash: bash puts
# back its own modes when a job stops, so only dash shows a terminal that the
# program left raw. Skipped (status 77) where tmux or dash is missing.
set -euo pipefail
program=$(realpath "$1")
command -v tmux >/dev/null || { echo "tmux not found"; exit 77; }
command -v dash >/dev/null || { echo "dash not found"; exit 77; }
work=$(mktemp -d)
socket=$work/tmux.sock
trap 'tmux -S "$socket" kill-server 2>/dev/null || true; rm -rf "$work"' EXIT

screen() { tmux -S "$socket" capture-pane -t job -p; }
wait_for() {  # TEXT: polls the screen for up to 10 seconds
  # The screen is taken whole first: a grep -q that stops at its match would
  # end a writer with more to write by SIGPIPE, a failure under pipefail.
  for _ in $(seq 100); do grep -qF -- "$1" <<<"$(screen)" && return 0; sleep 0.1; done
  echo "$shell_name: timed out waiting for: $1"; screen; exit 1
}
keys() { tmux -S "$socket" send-keys -t job "$@"; }
# The pane's terminal modes that tell canonical input and echo, read from
# outside: "icanon echo" when a line is typed as usual.
modes() {
  stty -F "$tty" -a | tr ' ' '\n' | grep -x -e icanon -e -icanon -e echo -e -echo | tr '\n' ' ' | sed 's/ $//'
}
program_pid() { pgrep -P "$shell_pid" | head -n 1; }  # the shell's one child: the program
# Polls for up to 10 seconds until the program runs (not stopped) and waits in
# a read of its standard input with the terminal in the given state: KEY (out
# of canonical mode) or LINE (canonical with echo). Only then is a key read
# as a single key, whatever the machine's speed. A LINE that never comes is
# the fault this test is for.
wait_for_question() {
  local pid
  for _ in $(seq 100); do
    pid=$(program_pid) || true
    if [ -n "$pid" ] && [ "$(cut -d' ' -f1,2 "/proc/$pid/syscall" 2>/dev/null)" = "0 0x0" ] &&
       ! grep -q '^State:[[:space:]]*T' "/proc/$pid/status"; then
      case $1 in
        KEY) grep -qw -- -icanon <<<"$(modes)" && return 0 ;;
        LINE) [ "$(modes)" = "icanon echo" ] && return 0 ;;
      esac
    fi
    sleep 0.1
  done
  echo "$shell_name: timed out waiting for the $1 question; terminal: $(modes)"; screen; exit 1
}
# Ctrl-Z, then once the shell has said that the program stopped: the terminal
# the shell got back is canonical with echo, as a command typed there sees it.
stop_program() {
  local line
  stops=$((stops + 1))
  keys C-z
  for _ in $(seq 100); do
    [ "$(grep -c Stopped <<<"$(screen)")" -ge "$stops" ] && break
    sleep 0.1
  done
  keys "stty -a | tr ' ' '\n' | grep -x -e icanon -e -icanon -e echo -e -echo | tr '\n' ' '; echo :stop$stops" Enter
  for _ in $(seq 100); do
    line=$(grep -Ex -- "-?icanon -?echo :stop$stops" <<<"$(screen)") && break
    sleep 0.1
  done
  [ "$line" = "icanon echo :stop$stops" ] ||
    { echo "$shell_name: stopped at $1, the shell has the terminal as: ${line:-(no answer)}"; screen; exit 1; }
  keys 'fg' Enter
}

for shell_name in bash dash; do
  tmux -S "$socket" kill-server 2>/dev/null || true
  rm -f "$work"/*.PRG
  cp "$(dirname "$0")/../examples/CUSTOMER.DBF" "$work/"
  printf 'old module\r\n' >"$work/OUT.PRG"
  stops=0
  case $shell_name in
    bash) start="env PS1='ready> ' bash --norc --noprofile -i" ;;
    dash) start="env PS1='ready> ' ENV= dash -i" ;;
  esac
  tmux -S "$socket" new-session -d -s job -x 100 -y 60 "$start"
  tty=$(tmux -S "$socket" display -p -t job '#{pane_tty}')
  shell_pid=$(tmux -S "$socket" display -p -t job '#{pane_pid}')
  wait_for 'ready>'
  keys "cd '$work' && '$program' CUSTOMER" Enter
  wait_for 'Enter name of output file:'
  keys 'OUT.PRG' Enter
  wait_for 'Overwrite?'
  wait_for_question KEY
  stop_program "the overwrite question"
  wait_for_question KEY
  keys 'n'  # no Enter: the name is asked again, a line read after a key
  wait_for_question LINE
  stop_program "the name question after a key"
  wait_for_question LINE
  keys 'NEW.PRG'
  wait_for 'NEW.PRG'  # shown as typed
  keys Enter
  wait_for 'Display Output to Screen?'
  wait_for_question KEY
  keys 'n'  # no Enter
  wait_for 'SCHEMAKR Done!'
  grep -qx 'n' <<<"$(screen)" || { echo "$shell_name: the key did not show as the answer"; screen; exit 1; }
  [ -s "$work/NEW.PRG" ] || { echo "$shell_name: no module"; exit 1; }
  [ "$(cat "$work/OUT.PRG")" = "$(printf 'old module\r\n')" ] || { echo "$shell_name: OUT.PRG changed"; exit 1; }
done
echo "job control: terminal restored while stopped and after fg, under bash and dash; single key after fg"
