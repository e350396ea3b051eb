#!/usr/bin/env python3
"""Writes a browser's screenshot (8-bit RGB or RGBA PNG) again as a PNG of
at most 256 colours: the most frequent ones, every other pixel the nearest
of them. A page of text and charts stays as it was to the eye, at a third
of the size or less.
    png_palette.py IN.png OUT.png"""
import os
import struct
import sys
import zlib

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))
from png_facts import rows  # noqa: E402  (the decoder the browser test uses)


def chunk(kind, body):
    return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)


def main():
    source, target = sys.argv[1], sys.argv[2]
    pixels, counts, width, height = [], {}, 0, 0
    for width, height, step, line in rows(source):
        row = [bytes(line[x:x + 3]) for x in range(0, len(line), step)]
        for colour in row:
            counts[colour] = counts.get(colour, 0) + 1
        pixels.append(row)
    palette = sorted(counts, key=counts.get, reverse=True)[:256]
    index = {colour: i for i, colour in enumerate(palette)}
    for colour in counts:
        if colour not in index:
            index[colour] = min(range(len(palette)),
                                key=lambda i: sum((a - b) ** 2 for a, b in zip(colour, palette[i])))
    raw = b"".join(b"\0" + bytes(index[c] for c in row) for row in pixels)
    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 3, 0, 0, 0))
    png += chunk(b"PLTE", b"".join(palette)) + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")
    with open(target, "wb") as out:
        out.write(png)


if __name__ == "__main__":
    main()
