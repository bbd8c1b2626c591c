#!/usr/bin/env python3
"""Writes the simulated ad network's house adverts: content/Data/Ads/House<N>.png.

Each is a small landscape picture of a made-up game (sky, hills, a sun or moon and a silhouette); the
texts are drawn by the game over it. RGBA PNGs written with zlib and struct only, from fixed numbers,
so running it again writes the same bytes. Usage: scripts/make-ad-art.py [CONTENT_DIR]
"""

import math
import os
import struct
import sys
import zlib

W, H = 256, 144

# (sky top, sky bottom, hills, far hills, disc, silhouette)
ADVERTS = [
    ((22, 40, 82), (240, 140, 70), (40, 30, 40), (90, 60, 70), (255, 220, 120), "tower"),
    ((10, 16, 40), (40, 70, 120), (20, 30, 30), (40, 60, 70), (230, 235, 255), "tank"),
    ((90, 170, 230), (200, 230, 250), (60, 120, 50), (110, 160, 90), (255, 250, 210), "heli"),
]


def lerp(a, b, t):
    return tuple(int(round(a[i] + (b[i] - a[i]) * t)) for i in range(3))


def silhouette(kind, x, y):
    if kind == "tower":
        return 180 <= x <= 196 and y >= 50 or 172 <= x <= 204 and 44 <= y <= 56
    if kind == "tank":
        body = 60 <= x <= 130 and 96 <= y <= 112
        turret = 80 <= x <= 110 and 86 <= y <= 97
        gun = 110 <= x <= 150 and 89 <= y <= 92
        return body or turret or gun
    cx, cy = 150, 50
    body = ((x - cx) / 26.0) ** 2 + ((y - cy) / 9.0) ** 2 <= 1.0
    tail = 100 <= x <= 128 and 47 <= y <= 51
    rotor = 118 <= x <= 182 and 37 <= y <= 38
    return body or tail or rotor


def picture(spec):
    top, bottom, hills, far, disc, kind = spec
    rows = []
    for y in range(H):
        row = bytearray()
        for x in range(W):
            c = lerp(top, bottom, y / (H - 1))
            if (x - 200) ** 2 + (y - 38) ** 2 <= 14 ** 2:
                c = disc
            if y > 92 + 10 * math.sin(x / 23.0):
                c = far
            if y > 108 + 7 * math.sin(x / 13.0 + 1.3):
                c = hills
            if silhouette(kind, x, y):
                c = (12, 12, 16)
            row += bytes(c) + b"\xff"
        rows.append(bytes(row))
    return rows


def png(rows):
    raw = b"".join(b"\x00" + r for r in rows)

    def chunk(tag, data):
        return struct.pack(">I", len(data)) + tag + data + struct.pack(">I", zlib.crc32(tag + data) & 0xFFFFFFFF)

    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", W, H, 8, 6, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def main():
    content = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "content")
    out = os.path.join(content, "Data", "Ads")
    os.makedirs(out, exist_ok=True)
    for i, spec in enumerate(ADVERTS):
        with open(os.path.join(out, "House%d.png" % i), "wb") as f:
            f.write(png(picture(spec)))


if __name__ == "__main__":
    main()
