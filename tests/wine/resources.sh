#!/usr/bin/env bash
# What schemakr.exe says it is, read back under Wine as Windows reads it by
# tests/support/version_info.cc: the strings and the fixed versions of its
# version information, which must be the project's version and the
# licence's copyright, and its manifest, which must be the build's, byte for
# byte: asInvoker and the four supportedOS of Windows 7 to 11, no
# activeCodePage and no longPathAware.
#
# Usage: resources.sh VERSION_INFO_EXE SCHEMAKR_EXE VERSION COPYRIGHT MANIFEST
set -uo pipefail
version_info=$1 program=$2 version=$3 copyright=$4 manifest=$5

export WINEDEBUG=${WINEDEBUG:--all}
work=$(mktemp -d "${TMPDIR:-/tmp}/schemakr-resources-XXXXXX")
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

program_windows=$(wine winepath -w "$program" 2>/dev/null | tr -d '\r')
wine "$version_info" "$program_windows" FileVersion ProductVersion ProductName FileDescription LegalCopyright \
  OriginalFilename >"$work/got" 2>"$work/err" </dev/null
status=$?
[ $status = 0 ] || fail "version_info ended with status $status: $(cat "$work/err")"

{
  printf '%s\n' 'Translation=0409 1200' "FileVersion=$version" "ProductVersion=$version" 'ProductName=SCHEMAKR' \
    'FileDescription=SCHEMAKR: Clipper code that re-creates dBASE III tables' "LegalCopyright=$copyright" \
    'OriginalFilename=schemakr.exe' "fixed FileVersion=$version.0 ProductVersion=$version.0 FileType=1" \
    "manifest $(stat -c %s "$manifest") bytes:"
  cat "$manifest"
} >"$work/expected"
cmp -s "$work/expected" "$work/got" || fail "not what the build put in: $(diff "$work/expected" "$work/got")"

# What the manifest must say, and must not.
for wanted in 'level="asInvoker"' '{35138b9a-5d96-4fbd-8e2d-a2440225f93a}' '{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}' \
              '{1f676c76-80e1-4239-95bb-83d0f6d0da78}' '{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}'; do
  grep -qF "$wanted" "$work/got" || fail "the manifest lacks $wanted"
done
for unwanted in '<activeCodePage' '<longPathAware'; do
  ! grep -qF "$unwanted" "$work/got" || fail "the manifest has $unwanted"
done

[ $failures = 0 ] || exit 1
echo "schemakr.exe: version $version, $copyright, manifest of $(stat -c %s "$manifest") bytes"
