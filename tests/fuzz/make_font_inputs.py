#!/usr/bin/env python3
"""Writes a tiny TrueType font (three glyphs: none, a square, the square as a
composite) and damaged copies of it, each a way a font file once crashed the
glyph baker: tests/fuzz/regressions/font/ and the font target's seed.

    python3 tests/fuzz/make_font_inputs.py
"""
import os
import struct
import sys

HERE = os.path.dirname(os.path.abspath(__file__))


def square():
    # one contour of four on-curve points: (100,0) (400,0) (400,600) (100,600)
    xs, ys = [100, 300, 0, -300], [0, 0, 600, 0]
    out = struct.pack('>hhhhh', 1, 100, 0, 400, 600)  # contours, box
    out += struct.pack('>H', 3)  # end point of the contour
    out += struct.pack('>H', 0)  # no instructions
    out += bytes([1] * 4)  # on-curve, 2-byte coordinates
    out += b''.join(struct.pack('>h', v) for v in xs)
    out += b''.join(struct.pack('>h', v) for v in ys)
    return out


def composite(part):
    out = struct.pack('>hhhhh', -1, 100, 0, 400, 600)
    out += struct.pack('>HHhh', 0x0001 | 0x0002, part, 10, 0)  # word args, xy values, no more parts
    return out


def cmap(segments):
    # format 4: segments of (start, end, delta) plus the closing 0xFFFF one
    segs = segments + [(0xFFFF, 0xFFFF, 1)]
    n = len(segs)
    rng, sel = 1, 0
    while rng * 2 <= n:
        rng *= 2
        sel += 1
    body = struct.pack('>HHHH', 2 * n, 2 * rng, sel, 2 * (n - rng))
    body += b''.join(struct.pack('>H', e) for s, e, d in segs) + b'\0\0'
    body += b''.join(struct.pack('>H', s) for s, e, d in segs)
    body += b''.join(struct.pack('>h', d) for s, e, d in segs)
    body += b''.join(struct.pack('>H', 0) for _ in segs)
    sub = struct.pack('>HHH', 4, 6 + len(body), 0) + body
    return struct.pack('>HHHHI', 0, 1, 3, 1, 12) + sub


def font(glyphs, cmap_table, long_metrics=None, loca_override=None):
    n = len(glyphs)
    glyf, loca = b'', []
    for g in glyphs:
        if len(g) % 2:
            g += b'\0'
        loca.append(len(glyf) // 2)
        glyf += g
    loca.append(len(glyf) // 2)
    if loca_override:
        for i, v in loca_override.items():
            loca[i] = v
    tables = {
        b'head': struct.pack('>IIIIHH', 0x10000, 0x10000, 0, 0x5F0F3CF5, 0, 1000) + b'\0' * 16 +
                 struct.pack('>hhhhHHhhh', 0, -200, 500, 800, 0, 8, 2, 0, 0),
        b'hhea': struct.pack('>Ihhh', 0x10000, 800, -200, 0) + b'\0' * 24 +
                 struct.pack('>H', n if long_metrics is None else long_metrics),
        b'maxp': struct.pack('>IH', 0x5000, n),
        b'hmtx': b''.join(struct.pack('>Hh', 500, 0) for _ in glyphs),
        b'loca': b''.join(struct.pack('>H', v) for v in loca),
        b'glyf': glyf,
        b'cmap': cmap_table,
    }
    out = struct.pack('>IHHHH', 0x10000, len(tables), 0, 0, 0)
    offset = 12 + 16 * len(tables)
    records, data = b'', b''
    for tag, t in tables.items():
        t += b'\0' * (-len(t) % 4)
        records += tag + struct.pack('>III', 0, offset + len(data), len(t))
        data += t
    return out + records + data


def main():
    good_map = cmap([(0x41, 0x42, 1 - 0x41)])  # A -> 1, B -> 2
    good = font([b'', square(), composite(1)], good_map)
    cases = {
        # a composite glyph made of itself: endless recursion
        'composite_of_itself.ttf': font([b'', square(), composite(2)], good_map),
        # a glyph whose place in glyf lies far outside the file
        'loca_beyond_glyf.ttf': font([b'', square(), composite(1)], good_map, loca_override={1: 0x7000}),
        # no long metrics: the baker reads the entry before hmtx
        'no_long_metrics.ttf': font([b'', square(), composite(1)], good_map, long_metrics=0),
        # characters mapped to a glyph the font does not have (hmtx read past its end)
        'character_beyond_glyphs.ttf': font([b'', square(), composite(1)], cmap([(0x41, 0x42, 0x7000)])),
        # the table directory claims more tables than the file holds
        'directory_cut_short.ttf': good[:40],
    }
    seeds = os.path.join(HERE, 'corpus', 'font')
    os.makedirs(seeds, exist_ok=True)
    with open(os.path.join(seeds, 'tiny.ttf'), 'wb') as f:
        f.write(good)
    out = os.path.join(HERE, 'regressions', 'font')
    os.makedirs(out, exist_ok=True)
    for name, data in cases.items():
        with open(os.path.join(out, name), 'wb') as f:
            f.write(data)
    return 0


if __name__ == '__main__':
    sys.exit(main())
