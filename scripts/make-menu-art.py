#!/usr/bin/env python3
"""Writes the menu pictures and the shop's weapon models.

content/Data/WeaponArt/<Weapon>.png       side view of each weapon (shop buttons, level information)
content/Data/WeaponArt/<Weapon>Model.json  the same weapon as a template of boxes for the turntable
content/Data/MenuArt/*.png                 tile frames, lock, coin and the current-level arrow

Each weapon is one list of boxes, so the picture and the model always agree. Pictures are RGBA PNGs
written with zlib and struct only; everything is computed from fixed numbers, so running it again
writes the same bytes. Usage: scripts/make-menu-art.py [CONTENT_DIR]
"""

import json
import math
import os
import struct
import sys
import zlib

MAX_BYTES = 64 * 1024  # every picture stays below this

# Boxes of a side view: (name, x, y, length, height, depth, colour), x along the barrel (forward), y up,
# in the weapon's own units; the model is scaled so that its length is `length` metres.
WEAPONS = {
    "Pistol": {
        "length": 0.45,
        "parts": [
            ("Slide", 0, 10, 26, 6, 4, (70, 74, 82)),
            ("Frame", 2, 7, 20, 3, 3.6, (40, 42, 46)),
            ("Grip", 1, -6, 7, 13, 3.4, (52, 40, 30)),
            ("Guard", 8, 3, 6, 4, 2.4, (40, 42, 46)),
            ("Sight", 22, 16, 2, 1.5, 1.2, (20, 20, 22)),
        ],
    },
    "SMG": {
        "length": 0.6,
        "parts": [
            ("Body", 6, 8, 30, 8, 5, (58, 62, 70)),
            ("Barrel", 36, 11, 10, 3, 2.4, (30, 30, 34)),
            ("Grip", 10, -3, 6, 11, 4, (36, 38, 42)),
            ("Magazine", 20, -8, 5, 16, 3, (30, 30, 34)),
            ("Stock", -8, 9, 14, 4, 3, (36, 38, 42)),
            ("Sight", 18, 16, 8, 2, 2, (20, 20, 22)),
        ],
    },
    "Shotgun": {
        "length": 0.8,
        "parts": [
            ("Barrel", 22, 12, 50, 3, 3, (50, 52, 58)),
            ("Tube", 30, 8, 38, 3, 3, (44, 46, 50)),
            ("Pump", 40, 6.5, 14, 5, 4.4, (110, 72, 40)),
            ("Receiver", 12, 7, 12, 8, 4.4, (56, 58, 64)),
            ("Stock", -12, 3, 24, 9, 4, (120, 78, 44)),
            ("Grip", 8, 0, 6, 8, 3.6, (120, 78, 44)),
        ],
    },
    "AssaultRifle": {
        "length": 0.8,
        "parts": [
            ("Receiver", 10, 8, 30, 8, 5, (64, 70, 58)),
            ("Handguard", 40, 9, 18, 6, 4.6, (54, 60, 48)),
            ("Barrel", 58, 11, 14, 2.4, 2, (30, 30, 34)),
            ("Magazine", 26, -7, 6, 15, 3.2, (40, 42, 46)),
            ("Grip", 14, -2, 5, 10, 3.6, (40, 42, 46)),
            ("Stock", -12, 6, 22, 8, 4, (54, 60, 48)),
            ("Rail", 18, 16, 18, 2, 2.6, (30, 30, 34)),
        ],
    },
    "SniperRifle": {
        "length": 0.95,
        "parts": [
            ("Barrel", 34, 12, 56, 2.4, 2.4, (34, 36, 40)),
            ("Receiver", 12, 9, 22, 7, 4.6, (60, 64, 72)),
            ("Scope", 14, 18, 22, 4, 4, (24, 24, 28)),
            ("ScopeMount", 22, 16, 4, 2, 2, (24, 24, 28)),
            ("Stock", -16, 4, 28, 10, 4.2, (76, 86, 64)),
            ("Grip", 10, 1, 5, 9, 3.6, (76, 86, 64)),
            ("Bipod", 60, 2, 2, 10, 6, (34, 36, 40)),
        ],
    },
}


def png_bytes(width, height, pixels):
    """RGBA rows (lists of 4-tuples) as PNG bytes: one IDAT, filter 0 on every row."""

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    raw = bytearray()
    for row in pixels:
        raw.append(0)
        for r, g, b, a in row:
            raw += bytes((r, g, b, a))
    ihdr = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", ihdr) + chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b"")


def blank(width, height):
    return [[(0, 0, 0, 0) for _ in range(width)] for _ in range(height)]


def write_png(path, width, height, pixels):
    data = png_bytes(width, height, pixels)
    if len(data) > MAX_BYTES:
        raise SystemExit(f"{path}: {len(data)} bytes is above the limit of {MAX_BYTES}")
    with open(path, "wb") as f:
        f.write(data)


def weapon_picture(parts, width=256, height=128, margin=10):
    """Side view, barrel to the right: each box filled, with a darker rim."""
    x0 = min(p[1] for p in parts)
    x1 = max(p[1] + p[3] for p in parts)
    y0 = min(p[2] for p in parts)
    y1 = max(p[2] + p[4] for p in parts)
    scale = min((width - 2 * margin) / (x1 - x0), (height - 2 * margin) / (y1 - y0))
    ox = (width - (x1 - x0) * scale) / 2
    oy = (height - (y1 - y0) * scale) / 2
    img = blank(width, height)
    for _, x, y, w, h, _, (r, g, b) in parts:
        left = int(round(ox + (x - x0) * scale))
        right = int(round(ox + (x + w - x0) * scale))
        # Picture rows run top to bottom, the weapon's y runs up.
        top = int(round(height - (oy + (y + h - y0) * scale)))
        bottom = int(round(height - (oy + (y - y0) * scale)))
        for py in range(max(top, 0), min(bottom, height)):
            for px in range(max(left, 0), min(right, width)):
                rim = px - left < 2 or right - px <= 2 or py - top < 2 or bottom - py <= 2
                shade = 0.55 if rim else 1.0 + 0.25 * (1.0 - (py - top) / max(1, bottom - top))
                img[py][px] = (min(255, int(r * shade)), min(255, int(g * shade)), min(255, int(b * shade)), 255)
    return width, height, img


def weapon_model(name, spec):
    """A template: one object per box, centred on the turntable, barrel along +X (side-on to a camera
    looking down +Z, as on the picture)."""
    parts = spec["parts"]
    x0 = min(p[1] for p in parts)
    x1 = max(p[1] + p[3] for p in parts)
    y0 = min(p[2] for p in parts)
    y1 = max(p[2] + p[4] for p in parts)
    k = spec["length"] / (x1 - x0)
    cx, cy = (x0 + x1) / 2, (y0 + y1) / 2
    children = []
    for part, x, y, w, h, d, colour in parts:
        # The renderer's look: the part's colour over a metal pattern, or wood for brown parts.
        material = "wood" if colour[0] > colour[2] + 12 else "metal"
        children.append({
            "name": part,
            "layer": 2,
            "position": [round((x + w / 2 - cx) * k, 4), round((y + h / 2 - cy) * k, 4), 0],
            "components": [{"type": "BoxCollider", "size": [round(w * k, 4), round(h * k, 4), round(d * k, 4)]},
                           {"type": "ShapeColor", "color": "#%02X%02X%02X" % colour, "material": material}],
        })
    return {"kind": "template", "object": {"name": name + "Model", "layer": 2, "children": children}}


def template_text(doc):
    """The template as JSON with one line per part."""
    obj = doc["object"]
    parts = ",\n".join("      " + json.dumps(c) for c in obj["children"])
    return ('{\n  "kind": "template",\n  "object": {\n    "name": %s,\n    "layer": %d,\n    "children": [\n%s\n    ]\n  }\n}\n'
            % (json.dumps(obj["name"]), obj["layer"], parts))


def frame(size, border, fill_alpha):
    img = blank(size, size)
    for y in range(size):
        for x in range(size):
            edge = min(x, y, size - 1 - x, size - 1 - y)
            img[y][x] = (255, 255, 255, 255) if edge < border else (255, 255, 255, fill_alpha)
    return size, size, img


def disc(size, colour, rim_colour):
    img = blank(size, size)
    c = (size - 1) / 2
    for y in range(size):
        for x in range(size):
            d = math.hypot(x - c, y - c)
            if d <= c:
                img[y][x] = (*rim_colour, 255) if d > c - 4 else (*colour, 255)
    return size, size, img


def lock(size=64):
    img = blank(size, size)
    c = (size - 1) / 2
    for y in range(size):
        for x in range(size):
            body = 10 <= x < size - 10 and size // 2 - 2 <= y < size - 6
            d = math.hypot(x - c, y - (size // 2 - 2))
            shackle = y < size // 2 - 2 and 13 <= d <= 19
            hole = abs(x - c) < 3 and size // 2 + 6 <= y < size // 2 + 16
            if (body and not hole) or shackle:
                img[y][x] = (255, 255, 255, 255)
    return size, size, img


def arrow_up(size=64):
    img = blank(size, size)
    c = (size - 1) / 2
    for y in range(size):
        for x in range(size):
            head = y < size // 2 and abs(x - c) <= y
            shaft = y >= size // 2 and abs(x - c) <= 8 and y < size - 4
            if head or shaft:
                img[y][x] = (255, 255, 255, 255)
    return size, size, img


def main():
    content = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "content")
    weapon_dir = os.path.join(content, "Data", "WeaponArt")
    menu_dir = os.path.join(content, "Data", "MenuArt")
    os.makedirs(weapon_dir, exist_ok=True)
    os.makedirs(menu_dir, exist_ok=True)
    for name, spec in WEAPONS.items():
        write_png(os.path.join(weapon_dir, name + ".png"), *weapon_picture(spec["parts"]))
        with open(os.path.join(weapon_dir, name + "Model.json"), "w") as f:
            f.write(template_text(weapon_model(name, spec)))
    write_png(os.path.join(menu_dir, "Frame.png"), *frame(64, 4, 40))
    write_png(os.path.join(menu_dir, "FrameSelected.png"), *frame(64, 6, 90))
    write_png(os.path.join(menu_dir, "Lock.png"), *lock())
    write_png(os.path.join(menu_dir, "Coin.png"), *disc(64, (255, 193, 7), (200, 140, 0)))
    write_png(os.path.join(menu_dir, "Arrow.png"), *arrow_up())


if __name__ == "__main__":
    main()
