#!/usr/bin/env bash
# SCHEMAKR.ZIP, the FreeDOS package: exactly its four files in FreeDOS's
# layout, every name 8.3, the LSM's fields, and text files that DOS can show:
# ASCII or code page 437 (no UTF-8), CR LF line ends, at most 79 columns.
#
# Usage: check_package.sh SCHEMAKR.ZIP
set -uo pipefail
zip=$(realpath "$1")
[ -f "$zip" ] || { echo "FAIL: no package at $1"; exit 1; }
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

listing=$(cmake -E tar tf "$zip" | grep -v '/$' | LC_ALL=C sort | tr '\n' ' ')
[ "$listing" = "APPINFO/SCHEMAKR.LSM BIN/SCHEMAKR.EXE DOC/SCHEMAKR/LICENSE.TXT DOC/SCHEMAKR/README.TXT " ] ||
  fail "the package holds: $listing"
for path in $(cmake -E tar tf "$zip"); do
  IFS=/ read -ra parts <<<"${path%/}"
  for part in "${parts[@]}"; do
    [[ $part =~ ^[A-Z0-9_-]{1,8}(\.[A-Z0-9_-]{1,3})?$ ]] || fail "not an 8.3 name: $part in $path"
  done
done

unpacked=$(mktemp -d)
trap 'rm -rf "$unpacked"' EXIT
(cd "$unpacked" && cmake -E tar xf "$zip")

for text in APPINFO/SCHEMAKR.LSM DOC/SCHEMAKR/README.TXT DOC/SCHEMAKR/LICENSE.TXT; do
  file=$unpacked/$text
  [ -s "$file" ] || { fail "$text is missing or empty"; continue; }
  # Every line ends with CR LF, the last one too, and no other CR stands in it.
  if LC_ALL=C grep -qv $'\r$' "$file" || [ "$(tail -c 1 "$file" | od -An -tx1 | tr -d ' ')" != 0a ] ||
     [ "$(tr -cd '\r' <"$file" | wc -c)" != "$(wc -l <"$file")" ]; then
    fail "$text has a line without CR LF"
  fi
  LC_ALL=C grep -qP '[\x00-\x08\x0B\x0C\x0E-\x1F\x7F]' "$file" && fail "$text holds a control character"
  # Bytes above 7Fh are code page 437 unless they read as UTF-8.
  if LC_ALL=C grep -qP '[\x80-\xFF]' "$file" && iconv -f UTF-8 -t UTF-8 "$file" >/dev/null 2>&1; then
    fail "$text is UTF-8, not code page 437"
  fi
  wide=$(tr -d '\r' <"$file" | awk 'length > 79 { print NR ": " length " columns" }' | head -3)
  [ -z "$wide" ] || fail "$text is wider than 79 columns at line $wide"
done

lsm=$(tr -d '\r' <"$unpacked/APPINFO/SCHEMAKR.LSM")
[ "$(head -1 <<<"$lsm")" = Begin3 ] && [ "$(tail -1 <<<"$lsm")" = End ] || fail "the LSM does not run from Begin3 to End"
for field in Title Version Entered-date Description Keywords Author Maintained-by Platforms Copying-policy; do
  grep -qE "^$field: +[^ ]" <<<"$lsm" || fail "the LSM has no $field"
done
grep -qE '^Platforms: +DOS$' <<<"$lsm" || fail "the LSM's platform is not DOS"
grep -qE '^Entered-date: +[0-9]{4}-[0-9]{2}-[0-9]{2}$' <<<"$lsm" || fail "the LSM's date is not YYYY-MM-DD"
cmp -s "$unpacked/BIN/SCHEMAKR.EXE" "$(dirname "$zip")/SCHEMAKR.EXE" || fail "BIN/SCHEMAKR.EXE is not the program built"

[ $failures = 0 ] && echo "package: $listing"
[ $failures = 0 ]
