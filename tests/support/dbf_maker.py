#!/usr/bin/env python3
"""dBASE III tables made from scratch for the tests, and the one description
of the layout they are made in.

A table is a header of 32 bytes, a descriptor of 32 bytes for each field, the
end byte 0Dh, the records, and the end-of-file byte 1Ah. Numbers of more
than one byte are little-endian.

    header       0  version: 03h (no memo file) or 83h (with one)
                 1  the last update: year - 1900, month, day (3 bytes)
                 4  the number of records (4 bytes)
                 8  the header's length, 32 + 32 * fields + 1 (2 bytes)
                10  the record's length, 1 (the deletion flag) + every
                    field's length (2 bytes)
                12  zero (20 bytes)
    descriptor   0  the name, zero-filled (11 bytes)
                11  the type: C, N, D, L or M
                12  zero (4 bytes)
                16  the length
                17  the decimal count; a C field's is the high byte of
                    its length, as Clipper stores fields of 256 bytes and more
                18  zero (14 bytes)

The tests' tables are dated 4 July 1990. tests/support/dbf_bytes.cc makes the
same layout in C++ for the unit tests; examples/make_examples.py and
bench/make_corpus.cc write it with these constants, each on its own.

The shell tests call it as a program:

    dbf_maker.py PATH FIELD...

writes to PATH (- for standard output) a table without records whose fields
are the FIELDs, in order: each NAME (a character field of 10) or
NAME:TYPE:LENGTH[:DECIMALS]. A name is taken as the bytes given.
"""
import os
import struct
import sys

VERSION = 0x03
DATE = (90, 7, 4)
END_OF_HEADER = b"\r"
END_OF_FILE = b"\x1a"
HEADER = struct.Struct("<B3BIHH20x")
DESCRIPTOR = struct.Struct("<11sc4xBB14x")


def record_length(fields):
    """The bytes of one record: the deletion flag and every field."""
    return 1 + sum(length + (256 * decimals if kind == b"C" else 0) for _, kind, length, decimals in fields)


def table(fields, records=0, version=VERSION):
    """A table of these (name, type, length, decimals), names and types as
    bytes, with `records` blank records."""
    out = bytearray(HEADER.pack(version, *DATE, records, HEADER.size + DESCRIPTOR.size * len(fields) + 1,
                                record_length(fields) & 0xFFFF))
    for name, kind, length, decimals in fields:
        out += DESCRIPTOR.pack(name, kind, length, decimals)
    return bytes(out + END_OF_HEADER + b" " * (records * record_length(fields)) + END_OF_FILE)


def field(text):
    """NAME, or NAME:TYPE:LENGTH[:DECIMALS], as a (name, type, length, decimals)."""
    parts = os.fsencode(text).split(b":")
    if len(parts) == 1:
        return parts[0], b"C", 10, 0
    name, kind, length = parts[:3]
    return name, kind, int(length), int(parts[3]) if len(parts) > 3 else 0


def main(argv):
    if len(argv) < 3:
        print("usage: dbf_maker.py PATH FIELD...", file=sys.stderr)
        return 2
    data = table([field(text) for text in argv[2:]])
    if argv[1] == "-":
        sys.stdout.buffer.write(data)
    else:
        with open(argv[1], "wb") as out:
            out.write(data)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
