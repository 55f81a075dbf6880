#!/usr/bin/env python3
"""Writes an opaque PNG picture as a JPEG (through cjpeg, Debian package
libjpeg-turbo-progs): full-window backgrounds take a fifth of the bytes.

    tools/png_to_jpeg.py IN.png OUT.jpg [QUALITY]

Only the standard library and cjpeg: the PNG (8-bit RGB or RGBA, not
interlaced) is decoded here and handed over as PPM; alpha is dropped.
"""
import struct
import subprocess
import sys
import zlib


def decode_png(data):
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError("not a PNG")
    pos, idat = 8, []
    width = height = channels = 0
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", body)
            channels = {2: 3, 6: 4}.get(colour)
            if depth != 8 or not channels or interlace:
                raise ValueError("only 8-bit RGB or RGBA PNG without interlacing")
        elif kind == b"IDAT":
            idat.append(body)
        pos += 12 + length
    raw = zlib.decompress(b"".join(idat))
    stride = width * channels
    rows, prev = [], bytearray(stride)
    for y in range(height):
        f = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - channels] if i >= channels else 0
            b = prev[i]
            c = prev[i - channels] if i >= channels else 0
            if f == 1:
                line[i] = (line[i] + a) & 255
            elif f == 2:
                line[i] = (line[i] + b) & 255
            elif f == 3:
                line[i] = (line[i] + ((a + b) >> 1)) & 255
            elif f == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(bytes(line))
        prev = line
    rgb = bytearray()
    for line in rows:
        if channels == 3:
            rgb += line
        else:
            for i in range(0, len(line), 4):
                rgb += line[i:i + 3]
    return width, height, bytes(rgb)


def main():
    src, dst = sys.argv[1], sys.argv[2]
    quality = sys.argv[3] if len(sys.argv) > 3 else "85"
    with open(src, "rb") as f:
        width, height, rgb = decode_png(f.read())
    ppm = b"P6\n%d %d\n255\n" % (width, height) + rgb
    with open(dst, "wb") as out:
        subprocess.run(["cjpeg", "-quality", quality, "-optimize", "-progressive"], input=ppm, stdout=out, check=True)


if __name__ == "__main__":
    main()
