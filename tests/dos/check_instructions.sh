#!/usr/bin/env bash
# Reads SCHEMAKR.EXE's own disassembly (from the linked ELF file) and fails
#  - on any instruction of the maths coprocessor (an escape opcode D8h-DFh,
#    or WAIT), which a 386SX or 486SX without a 387 cannot run;
#  - on anything an 8086 or 8088 cannot run between the entry and cpu_ok,
#    the code that must reach its "needs an 80386" line on every PC: an
#    operand or address size prefix (66h, 67h), FS or GS (64h, 65h), a two
#    byte opcode (0Fh), and the 186's and 286's additions (60h-6Fh: pusha,
#    popa, bound, arpl, push of an immediate, imul by one, ins, outs; C0h and
#    C1h: a shift by a count; C8h and C9h: enter and leave).
#
# Usage: check_instructions.sh PROGRAM.ELF [OBJDUMP NM]
set -uo pipefail
elf=$1
objdump=${2:-$(command -v llvm-objdump-14 || command -v llvm-objdump)}
nm=${3:-$(command -v llvm-nm-14 || command -v llvm-nm)}
[ -f "$elf" ] || { echo "FAIL: no program at $elf"; exit 1; }

entry=$("$nm" "$elf" | awk '$3 == "schemakr_start" { print $1 }')
cpu_ok=$("$nm" "$elf" | awk '$3 == "cpu_ok" { print $1 }')
[ -n "$entry" ] && [ -n "$cpu_ok" ] || { echo "FAIL: schemakr_start or cpu_ok is missing"; exit 1; }

# One line per instruction: its address, its bytes (hex, lower case), its text.
"$objdump" -d --triple=i386-unknown-unknown-code16 "$elf" 2>/dev/null |
  awk -v entry=$((16#$entry)) -v cpu_ok=$((16#$cpu_ok)) '
    function hex(s) { return index("0123456789abcdef", substr(s, 1, 1)) * 16 - 16 + index("0123456789abcdef", substr(s, 2, 1)) - 1 }
    /^ *[0-9a-f]+: [0-9a-f][0-9a-f] / {
      line = $0
      address = line; sub(/^ */, "", address); sub(/:.*/, "", address)
      sub(/^ *[0-9a-f]+: /, "", line)
      tab = index(line, "\t")
      part[2] = tab ? substr(line, 1, tab - 1) : line
      part[3] = tab ? substr(line, tab + 1) : ""
      gsub(/\t/, " ", part[3])
      at = 0
      for (i = 1; i <= length(address); i++) at = at * 16 + index("0123456789abcdef", substr(address, i, 1)) - 1
      n = split(part[2], bytes, " ")
      if (n == 0) next
      text = part[3]
      early = at >= entry && at < cpu_ok
      k = 1
      while (k <= n && (bytes[k] ~ /^(26|2e|36|3e|64|65|66|67|f0|f2|f3)$/)) {
        if (early && bytes[k] ~ /^(64|65|66|67)$/) { print "not 8086 code before cpu_ok: " address ": " part[2] " " text; bad = 1 }
        k++
      }
      if (k > n) next
      op = hex(bytes[k])
      if ((op >= 216 && op <= 223) || op == 155) { print "coprocessor instruction: " address ": " part[2] " " text; bad = 1 }
      else if (early && (op == 15 || (op >= 96 && op <= 111) || op == 192 || op == 193 || op == 200 || op == 201)) {
        print "not 8086 code before cpu_ok: " address ": " part[2] " " text; bad = 1
      }
      seen++
    }
    END {
      if (seen == 0) { print "no instructions read"; exit 1 }
      exit bad
    }'
status=$?
[ $status = 0 ] && echo "instructions: no coprocessor instruction, 8086 code up to cpu_ok" || echo "FAIL: see above"
exit $status
