#!/usr/bin/env bash
# Ctrl-Z at a key question under a job-control shell (in tmux): the shell gets
# its terminal back in canonical mode with echo, and after `fg` the question
# takes a single key again. Skipped (status 77) where tmux is missing.
set -euo pipefail
program=$(realpath "$1")
command -v tmux >/dev/null || { echo "tmux not found"; exit 77; }
work=$(mktemp -d)
socket=$work/tmux.sock
trap 'tmux -S "$socket" kill-server 2>/dev/null || true; rm -rf "$work"' EXIT
cp "$(dirname "$0")/../examples/CUSTOMER.DBF" "$work/"

screen() { tmux -S "$socket" capture-pane -t job -p; }
wait_for() {  # TEXT: polls the screen for up to 10 seconds
  # The screen is taken whole first: a grep -q that stops at its match would
  # end a writer with more to write by SIGPIPE, a failure under pipefail.
  for _ in $(seq 100); do grep -qF -- "$1" <<<"$(screen)" && return 0; sleep 0.1; done
  echo "timed out waiting for: $1"; screen; exit 1
}
keys() { tmux -S "$socket" send-keys -t job "$@"; }
# Polls for up to 10 seconds until the program runs (not stopped), waits in
# a read of its standard input, and the terminal is out of canonical mode:
# only then is a key read as a single key, whatever the machine's speed.
wait_for_key_question() {
  local pid tty shell
  tty=$(tmux -S "$socket" display -p -t job '#{pane_tty}')
  shell=$(tmux -S "$socket" display -p -t job '#{pane_pid}')
  for _ in $(seq 100); do
    pid=$(pgrep -P "$shell" | head -n 1) || true  # the shell's one child: the program
    if [ -n "$pid" ] && [ "$(cut -d' ' -f1,2 "/proc/$pid/syscall" 2>/dev/null)" = "0 0x0" ] &&
       ! grep -q '^State:[[:space:]]*T' "/proc/$pid/status" && stty -F "$tty" -a | grep -qw -- -icanon; then
      return 0
    fi
    sleep 0.1
  done
  echo "timed out waiting for the key question"; screen; exit 1
}

tmux -S "$socket" new-session -d -s job -x 100 -y 60 "env PS1='ready> ' bash --norc --noprofile -i"
wait_for 'ready>'
keys "cd '$work' && '$program' CUSTOMER" Enter
wait_for 'Enter name of output file:'
keys 'OUT.PRG' Enter
wait_for 'Display Output to Screen?'
wait_for_key_question
keys C-z
wait_for 'Stopped'
keys "stty -a | tr ' ' '\n' | grep -x -e icanon -e echo | tr '\n' ' '; echo modes" Enter
wait_for 'icanon echo modes'
keys 'fg' Enter
wait_for_key_question
keys 'n'  # no Enter
wait_for 'SCHEMAKR Done!'
grep -qx 'n' <<<"$(screen)" || { echo "the key did not show as the answer"; screen; exit 1; }
[ -s "$work/OUT.PRG" ] || { echo "no module"; exit 1; }
echo "job control: terminal restored while stopped, single key after fg"
