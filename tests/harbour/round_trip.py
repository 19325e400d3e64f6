#!/usr/bin/env python3
"""Round trip through a real Clipper-compatible compiler (Harbour).

For each case of the table below: make the case's tables, let schemakr write
a module for them through its dialogue, compile the module with main.prg by
hbmk2, run the program in an empty directory, and compare the structures of
the tables it creates with those of the tables the module was made from. A
name comes back as Clipper stores it: at most 10 bytes (the structure-extended
table's field_name holds 10), ASCII letters in upper case, trailing blanks
dropped.

    round_trip.py --schemakr PATH [--hbmk2 PATH] [--work DIR]

hbmk2 is the --hbmk2 given, else $HBMK2, else build/harbour/bin/hbmk2 of the
source tree, else hbmk2 on PATH; without one (or when the one given is no
program) the test is skipped with the reason (status 77).
"""
import argparse
import concurrent.futures
import os
import shutil
import struct
import subprocess
import sys
from dataclasses import dataclass
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
HERE = Path(__file__).resolve().parent
SKIP = 77

sys.path.insert(0, str(ROOT / "tests" / "support"))
import dbf_maker  # noqa: E402  (makes the tables, and describes their layout)


# --- tables -----------------------------------------------------------------

def read_structure(path):
    """The (name, type, length, decimals) of each field a table's header holds."""
    with open(path, "rb") as f:
        data = f.read()
    header_length = struct.unpack_from("<H", data, 8)[0]
    fields = []
    at = 32
    while at + 32 <= min(header_length, len(data)) and data[at] != 0x0D:
        d = data[at:at + 32]
        fields.append((d[:11].split(b"\0")[0], d[11:12], d[16], d[17]))
        at += 32
    return fields


def upper_ascii(name):
    return bytes(c - 32 if 0x61 <= c <= 0x7A else c for c in name)


def as_stored(fields):
    return [(upper_ascii(name[:10]).rstrip(b" "), kind, length, dec) for name, kind, length, dec in fields]


def numbered(count):
    kinds = [(b"C", 12, 0), (b"N", 10, 2), (b"L", 1, 0), (b"D", 8, 0)]
    return [(b"F%04d" % i,) + kinds[i % 4] for i in range(1, count + 1)]


CUSTOMER = [(b"CUSTNO", b"N", 6, 0), (b"NAME", b"C", 30, 0), (b"BALANCE", b"N", 10, 2)]

# Field names for every rule the writer has: both kinds of quote, `&`,
# control bytes, bytes 80h-FFh, `;`, `[`, `]`. None begins with white space
# (blank, tab, line feed, carriage return), which the compiler's table driver
# passes over.
HOSTILE_FIELDS = [
    (b'A"B"C\'D\'E', b"C", 1, 0),
    (b'"A"\'B\'', b"C", 2, 0),
    (b'X"Y"\'Z\'', b"N", 3, 1),
    (b'A"B\'C', b"C", 4, 0),
    (b"[x'y'z]", b"C", 5, 0),
    (b'Q"', b"C", 6, 0),
    (b"S'", b"C", 7, 0),
    (b"A&B", b"C", 8, 0),
    (b"&FILE", b"C", 9, 0),
    (b"X&FILE.", b"L", 1, 0),
    (b"C\x01\x1f\x7f", b"C", 10, 0),
    (b"L\nF", b"C", 11, 0),
    (b"C\rR", b"C", 12, 0),
    (b"E\x1aOF", b"C", 13, 0),
    (b"\xc4\xd6\xdc\xe9\xff", b"D", 8, 0),
    (b"\x80hi", b"C", 14, 0),
    (b"A;B", b"C", 15, 0),
    (b"A;", b"C", 16, 0),
    (b"[B", b"C", 17, 0),
    (b"C]", b"C", 18, 0),
    (b"]D[", b"C", 19, 0),
]

ORDINARY = [
    (b"CUSTOMER.dbf", CUSTOMER),
    (b"lower.dbf", [(b"name", b"C", 20, 0), (b"MixedCase", b"N", 5, 0), (b"when", b"D", 8, 0)]),
    (b"KINDS.dbf", [(b"TEXT", b"C", 254, 0), (b"LONGTEXT", b"C", 44, 1), (b"AMOUNT", b"N", 19, 4),
                    (b"TINY", b"N", 1, 0), (b"OK", b"L", 1, 0), (b"DAY", b"D", 8, 0), (b"NOTES", b"M", 10, 0),
                    (b"ELEVENBYTES", b"C", 3, 0), (b"_UNDER_1", b"C", 1, 0)]),
    (b"EMPTYNUM.dbf", [(b"N0", b"N", 4, 0)]),
]


@dataclass
class Case:
    what: str
    tables: list                         # (table name, fields) as the module is made from them
    created: list = None                 # names of the tables the program makes; default: all
    stops: bool = False                  # the program ends with a run-time error after the last one
    output_name: bytes = b"MAKEDBFS.PRG"
    examples: bool = False               # the tables come from examples/


def hostile_table(name):
    # A table name that is no valid alias ends the run once its table is
    # made: CREATE ... FROM opens the new table under its name.
    return Case("table name " + repr(name), [(name, CUSTOMER)], stops=True)


CASES = [
    Case("ordinary tables", ORDINARY),
    Case("the example tables", [], examples=True),
    Case("hostile field names", [(b"HOSTILE.dbf", HOSTILE_FIELDS)]),
    Case("1,024 fields", [(b"WIDE1024.dbf", numbered(1024))]),
    Case("2,046 fields", [(b"WIDE2046.dbf", numbered(2046))]),
    Case("not a valid alias, then a table", [(b"1ABC.dbf", CUSTOMER), (b"AFTER.dbf", CUSTOMER)],
         created=[b"1ABC.dbf"], stops=True),
    Case("control bytes in the output name", [(b"CUSTOMER.dbf", CUSTOMER)],
         output_name=b"C\x1aD\rE\x01\x7f.prg"),
] + [hostile_table(name) for name in [
    b'A"B"C\'D\'E.dbf', b'"A"\'B\'.dbf', b'X"Y"\'Z\'.dbf', b"X&FILE.dbf", b"&FILE.dbf",
    b"T\x01\x1f\x7f.dbf", b"T\nL.dbf", b"T\rR.dbf", b"T\x1aE.dbf", b"\xc4\xd6\xe9\xff.dbf",
    b"A;B.dbf", b"[T].dbf", b"A]B[.dbf", b"[x'y'z].dbf",
]]


# --- one case ---------------------------------------------------------------

def run_case(case, number, schemakr, hbmk2, work):
    """Nothing when the round trip gives back every table, else what went wrong."""
    base = work / ("case%02d" % number)
    shutil.rmtree(base, ignore_errors=True)
    source, build, run = base / "tables", base / "build", base / "run"
    for d in (source, build, run):
        d.mkdir(parents=True)
    sb, bb, rb = (bytes(d) for d in (source, build, run))

    tables = list(case.tables)
    if case.examples:
        # Named as stored (CUSTOMER.DBF), each is read as CUSTOMER.dbf.
        examples = sorted((ROOT / "examples").glob("*.DBF"))
        for example in examples:
            shutil.copy(example, source / example.name)
        arguments = [example.name.encode() for example in examples]
        tables = [(example.stem.encode() + b".dbf", read_structure(example)) for example in examples]
    else:
        for name, fields in tables:
            with open(os.path.join(sb, name), "wb") as f:
                f.write(dbf_maker.table(fields))
        arguments = [name for name, _ in tables]

    made = subprocess.run([schemakr] + arguments, cwd=sb, input=case.output_name + b"\nn",
                          capture_output=True, timeout=120)
    if made.returncode != 0 or b"SCHEMAKR Done!" not in made.stdout:
        return "schemakr ended with %d: %r" % (made.returncode, made.stderr[-500:])
    module = os.path.join(sb, case.output_name)
    if not os.path.isfile(module):
        return "no module named %r" % case.output_name
    # The module is compiled as MAKEDBFS.PRG whatever its own name.
    shutil.copy(module, os.path.join(bb, b"MAKEDBFS.PRG"))
    shutil.copy(HERE / "main.prg", build / "main.prg")
    compiled = subprocess.run([hbmk2, "-q0", "MAKEDBFS.PRG", "main.prg", "-omakedbfs"], cwd=build,
                              capture_output=True, timeout=300)
    if compiled.returncode != 0:
        return "hbmk2 ended with %d:\n%s" % (compiled.returncode,
                                              (compiled.stdout + compiled.stderr).decode(errors="replace")[-2000:])
    ran = subprocess.run([str(build / "makedbfs")], cwd=run, stdin=subprocess.DEVNULL,
                         capture_output=True, timeout=120)
    said = ran.stdout + ran.stderr
    problems = []
    if case.stops:
        if ran.returncode == 0 or b"alias" not in said:
            problems.append("the program did not stop at the alias: status %d, %r" % (ran.returncode, said[-300:]))
    elif ran.returncode != 0:
        problems.append("the program ended with %d: %r" % (ran.returncode, said[-500:]))

    expected = {name: fields for name, fields in tables}
    created_names = case.created if case.created is not None else [name for name, _ in tables]
    found = {name for name in os.listdir(rb) if name.lower().endswith(b".dbf") and name != b"tmpfile.dbf"}
    if found != set(created_names):
        problems.append("created %r, expected %r" % (sorted(found), sorted(created_names)))
    for name in created_names:
        if name not in found:
            continue
        got = read_structure(os.path.join(rb, name))
        want = as_stored(expected[name])
        if got != want:
            wrong = [(w, g) for w, g in zip(want, got) if w != g][:5]
            problems.append("%r: %d fields (expected %d), first differences (expected, got): %r"
                            % (name, len(got), len(want), wrong))
        # The screen lines of the block show the table name unchanged; a run
        # that stops does so before its last table's second line.
        lines = [b"Creating " + name]
        if not (case.stops and name == created_names[-1]):
            lines.append(b"File " + name + b" Created ...")
        for line in lines:
            if line not in ran.stdout:
                problems.append("the screen lacks %r" % line)
    return "\n".join(problems)


def checked_case(number, case, schemakr, hbmk2, work):
    try:
        return run_case(case, number, schemakr, hbmk2, work)
    except (OSError, subprocess.SubprocessError) as error:
        return "%s: %s" % (type(error).__name__, error)


def find_hbmk2(given):
    """The hbmk2 to use, or None and the reason why there is none."""
    for origin, candidate in (("--hbmk2", given), ("HBMK2", os.environ.get("HBMK2", ""))):
        if candidate:
            if os.access(candidate, os.X_OK):
                return candidate, None
            return None, "%s=%s is no program" % (origin, candidate)
    for candidate in (str(ROOT / "build/harbour/bin/hbmk2"), shutil.which("hbmk2")):
        if candidate and os.access(candidate, os.X_OK):
            return candidate, None
    return None, ("no hbmk2 (build Harbour with tests/harbour/build-harbour.sh SOURCE build/harbour, or give "
                  "SCHEMAKR_HBMK2 to CMake or HBMK2 in the environment)")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--schemakr", required=True)
    parser.add_argument("--hbmk2", default="")
    parser.add_argument("--work", default=str(ROOT / "build/harbour-round-trip"))
    args = parser.parse_args()
    hbmk2, reason = find_hbmk2(args.hbmk2)
    if hbmk2 is None:
        print("skipped: " + reason)
        return SKIP
    schemakr = str(Path(args.schemakr).resolve())
    # A folder of this run's own, so that two runs at once never share one;
    # removed when every case passes, kept for a look when one fails.
    work = Path(args.work).resolve() / ("run-%d" % os.getpid())
    shutil.rmtree(work, ignore_errors=True)
    work.mkdir(parents=True)
    failed = 0
    with concurrent.futures.ThreadPoolExecutor(max_workers=os.cpu_count() or 2) as pool:
        results = list(pool.map(lambda nc: checked_case(nc[0], nc[1], schemakr, hbmk2, work), enumerate(CASES)))
    for number, (case, problem) in enumerate(zip(CASES, results)):
        if problem:
            failed += 1
            print("FAILED case%02d %s:\n  %s" % (number, case.what, problem.replace("\n", "\n  ")))
        else:
            print("ok     case%02d %s" % (number, case.what))
    if failed:
        print("the cases' folders are in %s" % work)
        return 1
    shutil.rmtree(work, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
