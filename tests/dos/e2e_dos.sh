#!/usr/bin/env bash
# SCHEMAKR.EXE in DOSBox (being written).
set -uo pipefail
command -v dosbox >/dev/null || { echo "note: no dosbox"; exit 77; }
[ -x "$2" ] || { echo "note: no Linux build at $2"; exit 77; }
exit 77
