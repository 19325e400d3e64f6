#!/usr/bin/env bash
# The bash completion in a plain bash (no bash-completion package): in a
# folder with A.DBF, b.dbf, notes.txt and a directory, COMPREPLY for each
# command line is the tables and the directories, sorted here, and nothing
# after --help or --version.
#
# Usage: bash_completion_test.sh COMPLETION_FILE
set -uo pipefail

completion=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
work=$(mktemp -d "${TMPDIR:-/tmp}/schemakr-completion-XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
touch A.DBF b.dbf notes.txt 'c d.Dbf' data.dbfx
mkdir sub old.dbf
touch sub/ORDERS.DBF sub/list.txt

# shellcheck source=/dev/null
source "$completion" || { echo "FAIL: sourcing $completion"; exit 1; }
[ "$(complete -p schemakr)" = 'complete -o filenames -F _schemakr schemakr' ] ||
  { echo "FAIL: schemakr is completed by: $(complete -p schemakr 2>&1)"; exit 1; }

failures=0
# The words of the command line, the last one being completed | COMPREPLY
while IFS='|' read -r line expected; do
  read -ra COMP_WORDS <<<"$line"
  [[ $line == *' ' ]] && COMP_WORDS+=('')
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  _schemakr
  got=$(printf '%s\n' "${COMPREPLY[@]}" | LC_ALL=C sort | paste -sd ' ')
  got=${got# }
  if [ "$got" != "${expected# }" ]; then
    echo "FAIL: '$line': got '$got', expected '${expected# }'"
    failures=$((failures + 1))
  fi
done <<'CASES'
schemakr | A.DBF b.dbf c d.Dbf old.dbf sub
schemakr A| A.DBF
schemakr b| b.dbf
schemakr n|
schemakr s| sub
schemakr sub/| sub/ORDERS.DBF
schemakr A.DBF | A.DBF b.dbf c d.Dbf old.dbf sub
schemakr --| --help --version
schemakr --h| --help
schemakr --help |
schemakr --version |
schemakr --help b|
schemakr A.DBF --version | A.DBF b.dbf c d.Dbf old.dbf sub
CASES
[ $failures = 0 ] || exit 1
echo "bash completion: every case passed"
