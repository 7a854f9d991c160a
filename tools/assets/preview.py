#!/usr/bin/python3
"""Renders PNG previews of the committed pictures and glyphs, for checking them by eye.

    /usr/bin/python3 tools/assets/preview.py [--out /tmp/quendar-preview]

Writes board.png (the board at twice its size), pieces.png (the fourteen engravings and
the wall band), scene.png (the opening position seen obliquely from Red's end, pieces as
discs with their walls) and glyphs.png (the 35 move-list glyphs blown up, and a few moves
spelled with them at their real size). Reads data/gfx/*.TGA and src/ui/MoveGlyphs.cpp.
"""

import argparse
import math
import os
import re
import sys

from PIL import Image, ImageDraw

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from tga import read_tga  # noqa: E402

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
GFX = os.path.join(ROOT, "data", "gfx")

# Opening position: (file, rank, type) for Blue (ranks 0..3); Red mirrors it at 9 - rank.
OPENING = [(0, 0, 4), (1, 0, 3), (2, 0, 2), (3, 0, 1), (4, 0, 0), (5, 0, 1), (6, 0, 2),
           (7, 0, 3), (8, 0, 4), (1, 2, 5), (7, 2, 5), (0, 3, 6), (2, 3, 6), (4, 3, 6),
           (6, 3, 6), (8, 3, 6)]


def board_xy(f, rank):
    return 31 + 50 * f, 31 + 50 * (9 - rank)


def scene(board, faces, wall, scale=2.0, tilt_deg=55.0):
    """An orthographic view from Red's end, tilted tilt_deg from straight down."""
    tilt = math.radians(tilt_deg)
    cy, sz = math.cos(tilt), math.sin(tilt)  # board y shrinks by cos, height shows by sin
    w, h = board.size
    out_w = int(w * scale) + 40
    out_h = int(h * cy * scale) + 120
    img = Image.new("RGB", (out_w, out_h), (20, 20, 24))
    flat = board.resize((int(w * scale), int(h * cy * scale)), Image.Resampling.LANCZOS)
    img.paste(flat, (20, 90))

    def project(x, y, z):
        return 20 + x * scale, 90 + (h - y) * cy * scale - z * sz * scale

    radius = 64 * 50 / 150.0  # piece radius in board units
    height = 50 * 50 / 150.0
    wall_rgb = wall.convert("RGB").resize((1, 1), Image.Resampling.BOX).getpixel((0, 0))
    pieces = [(f, r, 1, t) for f, r, t in OPENING] + [(f, 9 - r, 0, t) for f, r, t in OPENING]
    pieces.sort(key=lambda p: p[1])  # far ranks (rank 0) first
    d = ImageDraw.Draw(img)
    for f, r, side, t in pieces:
        x, y = board_xy(f, r)
        # Wall: the bottom ellipse and the rectangle up to the top, shaded across.
        bx0, by0 = project(x - radius, y + radius, 0)
        bx1, by1 = project(x + radius, y - radius, 0)
        tx0, ty0 = project(x - radius, y + radius, height)
        tx1, ty1 = project(x + radius, y - radius, height)
        for i in range(int(bx1 - bx0) + 1):
            u = i / max(1.0, bx1 - bx0)
            light = 0.62 + 0.38 * math.sin(math.pi * u) * (0.7 + 0.3 * u)
            col = tuple(int(c * light) for c in wall_rgb)
            xx = bx0 + i
            dx = (u * 2 - 1)
            half = (by1 - by0) / 2 * math.sqrt(max(0.0, 1 - dx * dx))
            d.line([(xx, (ty0 + ty1) / 2), (xx, (by0 + by1) / 2 + half)], fill=col)
        face = faces[side][t]
        if side == 1:
            face = face.rotate(180)
        size = (int(tx1 - tx0), int(ty1 - ty0))
        top = face.resize(size, Image.Resampling.LANCZOS)
        mask = Image.new("L", size, 0)
        ImageDraw.Draw(mask).ellipse([0, 0, size[0] - 1, size[1] - 1], fill=255)
        img.paste(top.convert("RGB"), (int(tx0), int(ty0)), mask)
    return img


def read_glyphs(path):
    text = open(path, encoding="utf-8").read()
    body = text[text.index("moveGlyphs"):]
    values = [int(v, 16) for v in re.findall(r"0x([0-9a-fA-F]{2})", body)]
    if len(values) != 35 * 24:
        raise SystemExit("preview: %s holds %d bytes, not %d" % (path, len(values), 35 * 24))
    return [values[i * 24:(i + 1) * 24] for i in range(35)]


def glyph_image(data, on=(255, 255, 255), off=(0, 0, 0, 0)):
    img = Image.new("RGBA", (16, 12), off)
    for row in range(12):
        bits = (data[2 * row] << 8) | data[2 * row + 1]
        for x in range(16):
            if bits & (0x8000 >> x):
                img.putpixel((x, 11 - row), on)  # bottom row first
    return img


def glyph_sheet(glyphs):
    zoom = 6
    cols = 9
    rows = (len(glyphs) + cols - 1) // cols
    sheet = Image.new("RGB", (cols * 16 * zoom + 20, rows * 14 * zoom + 30 + 32 * 5), (40, 40, 48))
    d = ImageDraw.Draw(sheet)
    for i, g in enumerate(glyphs):
        cx, cy = 10 + (i % cols) * 16 * zoom, 10 + (i // cols) * 14 * zoom
        d.rectangle([cx, cy, cx + 12 * zoom - 1, cy + 12 * zoom - 1], fill=(10, 10, 10))
        big = glyph_image(g).resize((16 * zoom, 12 * zoom), Image.Resampling.NEAREST)
        sheet.paste(big, (cx, cy), big)
    # A few moves at the real size (then doubled), four glyphs 12 pixels apart, as the
    # panel draws them: Red's in the left column, Blue's in the right.
    moves = [(5, 15, 34, 18), (10, 30, 32, 29), (4, 22, 32, 14), (0, 18, 33, 14), (13, 27, 34, 28)]
    strip = Image.new("RGB", (120, 16 * len(moves)), (0, 0, 0))
    for n, codes in enumerate(moves):
        x = 5 if n % 2 == 0 else 65
        for k, code in enumerate(codes):
            gi = glyph_image(glyphs[code], on=(204, 204, 204))
            strip.paste(gi, (x + 12 * k, 16 * n + 2), gi)
    strip = strip.resize((strip.width * 2, strip.height * 2), Image.Resampling.NEAREST)
    sheet.paste(strip, (10, rows * 14 * zoom + 15))
    return sheet


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--out", default="/tmp/quendar-preview")
    args = parser.parse_args()
    os.makedirs(args.out, exist_ok=True)

    board = read_tga(os.path.join(GFX, "board.TGA"))
    wall = read_tga(os.path.join(GFX, "piecetex.TGA"))
    faces = [[read_tga(os.path.join(GFX, "%s%d.TGA" % (name, t))) for t in range(7)]
             for name in ("red", "blue")]

    board.resize((board.width * 2, board.height * 2), Image.Resampling.NEAREST).save(
        os.path.join(args.out, "board.png"))

    strip = Image.new("RGB", (7 * 132 + 4, 2 * 132 + 4 + 72), (60, 60, 60))
    for side in range(2):
        for t in range(7):
            strip.paste(faces[side][t].resize((128, 128), Image.Resampling.LANCZOS),
                        (4 + 132 * t, 4 + 132 * side), faces[side][t].resize((128, 128)))
    strip.paste(wall.resize((512, 64)), (4, 2 * 132 + 4))
    strip.save(os.path.join(args.out, "pieces.png"))

    scene(board, faces, wall).save(os.path.join(args.out, "scene.png"))
    glyph_sheet(read_glyphs(os.path.join(ROOT, "src", "ui", "MoveGlyphs.cpp"))).save(
        os.path.join(args.out, "glyphs.png"))
    print("previews in", args.out)


if __name__ == "__main__":
    main()
