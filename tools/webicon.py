#!/usr/bin/env python3
"""Draws the web app's home-screen icon (web/icon-192.png, web/icon-512.png):
a crowd of runners' heads in a wedge on the track, on the sky's blue. Stock
python3 only. Usage: tools/webicon.py [OUT_DIR]"""
import math
import struct
import sys
import zlib

SKY = (94, 193, 255)
TRACK = (235, 238, 242)
KERB = (230, 70, 70)
CROWD = (64, 110, 255)
LEADER = (255, 196, 40)


def draw(size):
    px = [[SKY] * size for _ in range(size)]

    def disc(cx, cy, r, colour):
        for y in range(max(0, int(cy - r - 1)), min(size, int(cy + r + 2))):
            for x in range(max(0, int(cx - r - 1)), min(size, int(cx + r + 2))):
                d = math.hypot(x + 0.5 - cx, y + 0.5 - cy)
                cover = max(0.0, min(1.0, r - d + 0.5))
                if cover > 0:
                    base = px[y][x]
                    px[y][x] = tuple(round(b + (c - b) * cover) for b, c in zip(base, colour))

    # The track narrows towards the horizon, its kerbs striped.
    for y in range(int(size * 0.3), size):
        f = (y - size * 0.3) / (size * 0.7)
        half = size * (0.12 + 0.38 * f)
        for x in range(size):
            dx = abs(x + 0.5 - size / 2)
            if dx < half:
                px[y][x] = TRACK
            elif dx < half + size * 0.03 * (0.3 + f):
                px[y][x] = KERB if int(f * 12) % 2 == 0 else TRACK
    # The crowd: rows of heads behind the leader, larger as they come near.
    rows = 5
    for row in range(rows, 0, -1):
        y = size * (0.42 + 0.1 * row)
        r = size * (0.035 + 0.008 * row)
        for i in range(row + 1):
            x = size / 2 + (i - row / 2) * r * 2.3
            disc(x, y, r, CROWD)
    disc(size / 2, size * 0.4, size * 0.05, LEADER)
    return px


def png(px):
    h, w = len(px), len(px[0])
    raw = b"".join(b"\x00" + bytes(c for p in row for c in p) for row in px)

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 2, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


if __name__ == "__main__":
    out = sys.argv[1] if len(sys.argv) > 1 else "web"
    for size in (192, 512):
        with open(f"{out}/icon-{size}.png", "wb") as f:
            f.write(png(draw(size)))
