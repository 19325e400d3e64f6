#!/usr/bin/env python3
"""Writes the example tables in this folder: small dBASE III files with a few
records each, made from scratch so that the README's run command has something
to read. Run it from this folder; the .DBF files it writes are committed.

The layout, and the header's date (4 July 1990), are those described in
tests/support/dbf_maker.py, which makes the tests' tables; this script needs
nothing beside it."""
import struct


def table(fields, records, version=0x03):
    record_length = 1 + sum(length for _, _, length, _ in fields)
    header = struct.pack('<B3BIHH20x', version, 90, 7, 4, len(records),
                         32 + 32 * len(fields) + 1, record_length)
    for name, kind, length, decimals in fields:
        header += struct.pack('<11sc4xBB14x', name.encode(), kind.encode(), length, decimals)
    body = b''
    for record in records:
        body += b' '
        for (_, kind, length, decimals), value in zip(fields, record):
            text = value if kind in 'CDLM' else format(value, f'.{decimals}f')
            body += text.encode().ljust(length) if kind in 'CL' else text.encode().rjust(length)
    return header + b'\r' + body + b'\x1a'


with open('CUSTOMER.DBF', 'wb') as out:
    out.write(table([('CUSTNO', 'N', 6, 0), ('NAME', 'C', 30, 0), ('BALANCE', 'N', 10, 2)],
                    [(1001, 'Harbour Supplies', 125.5), (1002, 'Northwind Trading', 0.0)]))
with open('ORDERS.DBF', 'wb') as out:
    out.write(table([('ORDERNO', 'N', 8, 0), ('CUSTNO', 'N', 6, 0), ('ORDDATE', 'D', 8, 0),
                     ('TOTAL', 'N', 12, 2), ('PAID', 'L', 1, 0)],
                    [(1, 1001, '19900704', 99.95, 'T'), (2, 1002, '19900705', 12.0, 'F')]))
with open('ITEMS.DBF', 'wb') as out:
    out.write(table([('ITEMNO', 'C', 10, 0), ('DESCR', 'C', 40, 0), ('PRICE', 'N', 9, 2),
                     ('NOTES', 'M', 10, 0)],
                    [('A-100', 'Ribbon, 9-pin printer', 4.5, '         1')], version=0x83))
