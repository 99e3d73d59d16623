#!/usr/bin/env python3
"""Writes a TrueType font of a few hundred bytes for the seed corpus of the font target.

    tests/fuzz/support/tinyFont.py [--huge-b] OUTPUT [PREFIX]

The font has 1000 units to the em and four glyphs: the missing glyph (a box), the space,
'A' (a triangle) and 'B' (a square with a square hole, two contours). PREFIX (text) is
written before the font followed by a zero byte, which is the form the font target reads.
With --huge-b, 'B' is a box 30 em square, as a hostile font may draw one.
"""
import os
import struct
import sys


def glyph(contours):
    """A simple glyph of on-curve points only; each contour is a list of (x, y)."""
    points = [p for contour in contours for p in contour]
    xs = [p[0] for p in points]
    ys = [p[1] for p in points]
    data = struct.pack(">hhhhh", len(contours), min(xs), min(ys), max(xs), max(ys))
    end = -1
    for contour in contours:
        end += len(contour)
        data += struct.pack(">H", end)
    data += struct.pack(">H", 0)  # no instructions
    data += bytes([1] * len(points))  # on curve, coordinates as 16-bit deltas
    previous = 0
    for x in xs:
        data += struct.pack(">h", x - previous)
        previous = x
    previous = 0
    for y in ys:
        data += struct.pack(">h", y - previous)
        previous = y
    if len(data) % 2:
        data += b"\0"
    return data


def box(x0, y0, x1, y1):
    return [(x0, y0), (x0, y1), (x1, y1), (x1, y0)]  # clockwise: filled


def font(huge_b=False):
    glyphs = [
        glyph([box(50, 0, 450, 700)]),
        b"",
        glyph([[(0, 0), (300, 700), (600, 0)]]),
        glyph([box(0, 0, 30000, 30000)] if huge_b else
              [box(50, 0, 550, 700), list(reversed(box(150, 100, 450, 600)))]),
    ]
    advances = [500, 250, 600, 600]
    codes = {0x20: 1, 0x41: 2, 0x42: 3}

    glyf = b"".join(glyphs)
    offsets = [0]
    for g in glyphs:
        offsets.append(offsets[-1] + len(g))
    loca = b"".join(struct.pack(">H", o // 2) for o in offsets)
    hmtx = b"".join(struct.pack(">Hh", a, 0) for a in advances)

    head = struct.pack(">IIIIHHqqhhhhHHhhh", 0x00010000, 0x00010000, 0, 0x5F0F3CF5, 0, 1000, 0, 0,
                       0, 0, 600, 700, 0, 8, 2, 0, 0)
    hhea = struct.pack(">IhhhHhhhhhhhhhhhH", 0x00010000, 800, -200, 0, 600, 0, 0, 600,
                       1, 0, 0, 0, 0, 0, 0, 0, len(advances))
    maxp = struct.pack(">IHHHHHHHHHHHHHH", 0x00010000, len(glyphs), 8, 2, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0)

    # A format 4 character map with one segment per character and the closing segment.
    ends = sorted(codes) + [0xFFFF]
    starts = sorted(codes) + [0xFFFF]
    deltas = [(codes[c] - c) & 0xFFFF for c in sorted(codes)] + [1]
    segments = len(ends)
    search = 2 ** (segments.bit_length() - 1)
    subtable = struct.pack(">HHHHHHH", 4, 16 + 8 * segments, 0, 2 * segments, 2 * search,
                           search.bit_length() - 1, 2 * (segments - search))
    subtable += b"".join(struct.pack(">H", e) for e in ends) + b"\0\0"
    subtable += b"".join(struct.pack(">H", s) for s in starts)
    subtable += b"".join(struct.pack(">H", d) for d in deltas)
    subtable += b"\0\0" * segments
    cmap = struct.pack(">HHHHI", 0, 1, 3, 1, 12) + subtable

    tables = {b"cmap": cmap, b"glyf": glyf, b"head": head, b"hhea": hhea, b"hmtx": hmtx,
              b"loca": loca, b"maxp": maxp}
    out = struct.pack(">IHHHH", 0x00010000, len(tables), 64, 2, len(tables) * 16 - 64)
    offset = 12 + 16 * len(tables)
    body = b""
    for tag in sorted(tables):
        data = tables[tag]
        out += tag + struct.pack(">III", 0, offset + len(body), len(data))
        body += data + b"\0" * (-len(data) % 4)
    return out + body


if __name__ == "__main__":
    arguments = sys.argv[1:]
    huge_b = "--huge-b" in arguments
    if huge_b:
        arguments.remove("--huge-b")
    prefix = os.fsencode(arguments[1]) + b"\0" if len(arguments) > 1 else b""
    with open(arguments[0], "wb") as output:
        output.write(prefix + font(huge_b))
