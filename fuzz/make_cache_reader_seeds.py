#!/usr/bin/env python3
"""Writes the seed corpus of fuzz_cache_readers: one small well-formed file per reader.

The first byte of each seed picks the reader (see fuzz_cache_readers.cpp); the rest is the file.
Run from anywhere: python3 fuzz/make_cache_reader_seeds.py
"""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "corpus", "fuzz_cache_readers")


def packed(y, mo, d, h=0, mi=0):
    return (y << 20) | (mo << 16) | (d << 11) | (h << 6) | mi


def market_record():
    rec = bytearray(1590)
    rec[1] = 2
    rec[17:19] = b"fz"
    rec[26:27] = b"f"
    struct.pack_into("<hHH", rec, 37, 1, 64, 2)
    # class 0: 9:00-11:30, 13:30-15:00, day end 15:00; class 1: 9:00-9:05
    for c, (sessions, day_end) in enumerate([([(540, 690), (810, 900)], 900), ([(540, 545)], 545)]):
        base = 43 + c * 102
        rec[base + 10] = len(sessions)
        for s, (start, end) in enumerate(sessions):
            struct.pack_into("<H", rec, base + 11 + 2 * s, start)
            struct.pack_into("<H", rec, base + 19 + 2 * s, end)
        struct.pack_into("<H", rec, base + 98, day_end)
    return bytes(rec)


def system_time():
    data = bytearray(24872)
    struct.pack_into("<ii", data, 0, 3, 0)
    for m in range(48):
        data[8 + m] = 8
    data[56 + 1:56 + 1 + 6] = b"market"
    for z, (offset, name) in enumerate([(0, b"own"), (8, b"east8"), (0, b"utc")]):
        at = 23816 + z * 33
        data[at] = offset & 0xFF
        data[at + 1:at + 1 + len(name)] = name
    return bytes(data)


def name_record(code, cls, index):
    rec = bytearray(32)
    rec[0] = 3
    rec[1] = cls
    rec[2:2 + len(code)] = code
    rec[9:12] = b"abc"
    struct.pack_into("<I", rec, 18, 1)
    struct.pack_into("<h", rec, 28, index)
    return bytes(rec)


def trend_records(day, count=6):
    return b"".join(struct.pack("<Iff", 1000 + 10 * day + i, float(i), 500.0 + i) for i in range(count))


def trend_file(days):
    out = struct.pack("<I", 6)
    for d in days:
        out += struct.pack("<I", packed(2024, 3, d)) + trend_records(d)
    return out


def bar(time, price):
    return struct.pack("<IIIIIffI", time, price, price - 1, price + 2, price - 2, 10.0, 900.0, price - 3)


def main():
    os.makedirs(OUT, exist_ok=True)
    names = name_record(b"A", 0, 0) + name_record(b"SR809", 1, 1)
    seeds = {
        "mkinfo": b"\x00" + market_record(),
        "systime": b"\x01" + system_time(),
        "nametbl": b"\x02" + names + b"A\x00\x00\x00\x00\x00\x00SR0809\x00",
        "real": b"\x03" + bytes(124 * 2),
        "trend": b"\x04" + trend_file([2, 4, 6]),
        "merge": b"\x05" + struct.pack("<H", 72) + trend_records(5) + trend_file([4, 6]),
        "bars": b"\x06" + b"".join(bar(packed(2024, 3, d), 100 + d) for d in (4, 5, 6, 7, 8, 11)),
        "trades": b"\x07" + struct.pack("<IIII", 1, 2, 3, 4) + bytes(28 * 2),
    }
    for name, data in seeds.items():
        with open(os.path.join(OUT, name + ".bin"), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
