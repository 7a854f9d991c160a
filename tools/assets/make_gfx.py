#!/usr/bin/python3
"""Draws the game's pictures into data/gfx/.

    /usr/bin/python3 tools/assets/make_gfx.py [--out data/gfx]

Needs Debian's python3-pil and the font package fonts-arphic-ukai (AR PL UKai, a
regular-script face, for the piece engravings and the river inscription). The output is
deterministic, so running the script again gives the committed files byte for byte.

Files written:
  board.TGA      462 x 512, one pixel per board unit, the first stored row along Red's edge
  piecetex.TGA   256 x 64, the wall of a piece: once around (s) and bottom to top (t)
  red0..6.TGA    256 x 256 engravings of Red's pieces, by piece type
  blue0..6.TGA   the same for Blue

Board units: files at x = 31 + 50 * file, grid row j at y = 31 + 50 * j (holding rank
9 - j, so y grows from Red's edge towards Blue's), the river between y = 231 and 281, the
palaces on files 3..5 at y 31..131 (Red) and 381..481 (Blue). A picture pixel (x, y)
counted from the bottom-left corner covers board units [x, x + 1) x [y, y + 1).
"""

import argparse
import math
import os
import random
import sys

from PIL import Image, ImageDraw, ImageFilter, ImageFont

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from tga import write_tga  # noqa: E402

KAI_FONT = "/usr/share/fonts/truetype/arphic/ukai.ttc"
KAI_FACE = "AR PL UKai TW"  # the traditional-character (Taiwan) face of the collection

BOARD_W, BOARD_H = 462, 512
MARGIN, SQUARE = 31, 50
SS = 4  # supersampling factor for the line art

WOOD_LIGHT = (226, 180, 118)
WOOD_DARK = (178, 122, 66)
INK = (44, 24, 12)

IVORY_CENTRE = (246, 236, 212)
IVORY_EDGE = (226, 210, 176)
RED_INK = (178, 24, 20)
BLUE_INK = (22, 40, 120)

# By piece type: King, Advisor, Elephant, Horse, Chariot, Cannon, Soldier.
RED_NAMES = "帥仕相傌車炮兵"
BLUE_NAMES = "將士象馬車炮卒"


def file_x(f):
    return MARGIN + SQUARE * f


def row_y(j):
    return MARGIN + SQUARE * j


def rank_y(rank):
    return row_y(9 - rank)


def lerp(a, b, t):
    return a + (b - a) * t


def mix(c0, c1, t):
    return tuple(int(round(lerp(a, b, t))) for a, b in zip(c0, c1))


def kai_font(size):
    """The traditional-character face of AR PL UKai at a pixel size."""
    for index in range(8):
        try:
            font = ImageFont.truetype(KAI_FONT, size, index=index)
        except OSError:
            break
        if font.getname()[0] == KAI_FACE:
            return font
    raise SystemExit("make_gfx: %s not found in %s (install fonts-arphic-ukai)"
                     % (KAI_FACE, KAI_FONT))


def check_font_has(font, chars):
    """Refuse to draw a character the face lacks (it would come out as an empty box)."""
    missing = font.getmask("\uffff").getbbox()
    for ch in chars:
        if font.getmask(ch).getbbox() in (None, missing):
            raise SystemExit("make_gfx: the font has no glyph for %r" % ch)


def smooth_noise(size, cells, seed):
    """Value noise in 0..255: random cells blown up with bicubic filtering."""
    rnd = random.Random(seed)
    small = Image.new("L", cells)
    small.putdata([rnd.randrange(256) for _ in range(cells[0] * cells[1])])
    return small.resize(size, Image.Resampling.BICUBIC)


# ---------------------------------------------------------------------------------------
# Board


def wood_texture():
    """A flat-sawn board: arched growth rings, warped by noise, with fine fibres along x."""
    w, h = BOARD_W, BOARD_H
    warp = smooth_noise((w, h), (4, 9), 11).getdata()
    warp2 = smooth_noise((w, h), (18, 20), 12).getdata()
    fibre = smooth_noise((w, h), (12, 260), 13).getdata()
    pores = smooth_noise((w, h), (40, 400), 14).getdata()
    # The tree's heart lies some way beyond Blue's edge (picture row 0 is Blue's edge here),
    # so the rings cross the board in long, gently arched bands.
    cx, cy = 231.0, -300.0
    spacing = 13.0
    out = []
    for py in range(h):
        for px in range(w):
            i = py * w + px
            wv = warp[i] / 255.0 - 0.5
            w2 = warp2[i] / 255.0 - 0.5
            dx = (px - cx) * 0.30
            dy = py - cy
            r = math.sqrt(dx * dx + dy * dy) + wv * 30.0 + w2 * 5.0
            ring = r / spacing
            f = ring - math.floor(ring)
            # Late wood: a narrow darker band at the end of every ring, soft on its inner side.
            late = max(0.0, (f - 0.62) / 0.38) ** 1.6
            tone = 0.42 * late
            tone += 0.22 * (fibre[i] / 255.0 - 0.5)
            tone += 0.10 * (pores[i] / 255.0 - 0.5)
            tone += 0.10 * wv
            tone = min(1.0, max(0.0, tone + 0.18))
            out.append(mix(WOOD_LIGHT, WOOD_DARK, tone))
    img = Image.new("RGB", (w, h))
    img.putdata(out)
    return img


class LineArt:
    """Draws in board units onto a supersampled coverage mask."""

    def __init__(self):
        self.mask = Image.new("L", (BOARD_W * SS, BOARD_H * SS), 0)
        self.draw = ImageDraw.Draw(self.mask)

    @staticmethod
    def to_px(x, y):
        """Board units (y up from Red's edge) to supersampled picture coordinates (y down)."""
        return x * SS, (BOARD_H - y) * SS

    def rect(self, x0, y0, x1, y1):
        """Fill the board-unit rectangle [x0, x1) x [y0, y1) exactly."""
        left, top = self.to_px(x0, y1)
        right, bottom = self.to_px(x1, y0)
        self.draw.rectangle([round(left), round(top), round(right) - 1, round(bottom) - 1],
                            fill=255)

    def hline(self, x0, x1, y, width):
        self.rect(x0 - width / 2, y - width / 2, x1 + width / 2, y + width / 2)

    def vline(self, x, y0, y1, width):
        self.rect(x - width / 2, y0 - width / 2, x + width / 2, y1 + width / 2)

    def segment(self, x0, y0, x1, y1, width):
        """A slanted stroke of the given width whose ends are cut square at the end points."""
        dx, dy = x1 - x0, y1 - y0
        length = math.hypot(dx, dy)
        nx, ny = -dy / length * width / 2, dx / length * width / 2
        pts = [(x0 + nx, y0 + ny), (x1 + nx, y1 + ny), (x1 - nx, y1 - ny), (x0 - nx, y0 - ny)]
        self.draw.polygon([self.to_px(x, y) for x, y in pts], fill=255)

    def text(self, x, y, ch, font, stroke):
        px, py = self.to_px(x, y)
        self.draw.text((px, py), ch, font=font, fill=255, anchor="mm",
                       stroke_width=stroke, stroke_fill=255)

    def coverage(self):
        return self.mask.reduce(SS)


LINE = 2  # grid line width in board units: a line at x covers pixel columns x - 1 and x
FRAME = 4  # the outer frame, drawn FRAME_GAP outside the grid
FRAME_GAP = 8
MARK_GAP, MARK_ARM, MARK_W = 5, 9, 2


def draw_grid(art):
    top, bottom = row_y(9), row_y(0)
    left, right = file_x(0), file_x(8)
    for j in range(10):
        art.hline(left, right, row_y(j), LINE)
    # The outer files run through the river; the inner files stop at its banks.
    for f in (0, 8):
        art.vline(file_x(f), bottom, top, LINE)
    for f in range(1, 8):
        art.vline(file_x(f), bottom, rank_y(5), LINE)
        art.vline(file_x(f), rank_y(4), top, LINE)
    # Palace diagonals, Red's (ranks 7..9) and Blue's (ranks 0..2).
    for r0, r1 in ((9, 7), (0, 2)):
        art.segment(file_x(3), rank_y(r0), file_x(5), rank_y(r1), LINE)
        art.segment(file_x(5), rank_y(r0), file_x(3), rank_y(r1), LINE)
    # The frame around the grid.
    g = FRAME_GAP
    art.hline(left - g, right + g, bottom - g, FRAME)
    art.hline(left - g, right + g, top + g, FRAME)
    art.vline(left - g, bottom - g, top + g, FRAME)
    art.vline(right + g, bottom - g, top + g, FRAME)


def mark_points():
    """The cannon and soldier points that carry position marks, as (file, rank)."""
    points = [(f, r) for f in (1, 7) for r in (2, 7)]
    points += [(f, r) for f in (0, 2, 4, 6, 8) for r in (3, 6)]
    return points


def draw_marks(art):
    """Corner brackets around each marked point; only the inner half at the edge files."""
    for f, r in mark_points():
        x, y = file_x(f), rank_y(r)
        for sx in (-1, 1):
            if (f == 0 and sx < 0) or (f == 8 and sx > 0):
                continue
            for sy in (-1, 1):
                cx, cy = x + sx * MARK_GAP, y + sy * MARK_GAP
                ex, ey = x + sx * (MARK_GAP + MARK_ARM), y + sy * (MARK_GAP + MARK_ARM)
                art.hline(min(cx, ex), max(cx, ex), cy, MARK_W)
                art.vline(cx, min(cy, ey), max(cy, ey), MARK_W)


def draw_river_text(art):
    # Upright for a player at Red's end: 楚河 on the left half, 漢界 on the right.
    size = 36 * SS
    font = kai_font(size)
    check_font_has(font, "楚河漢界")
    y = (rank_y(5) + rank_y(4)) / 2
    stroke = round(0.7 * SS)
    for x, ch in zip((106, 156, 306, 356), "楚河漢界"):
        art.text(x, y - 1, ch, font, stroke)


def make_board():
    wood = wood_texture()
    art = LineArt()
    draw_grid(art)
    draw_marks(art)
    draw_river_text(art)
    ink = art.coverage()
    # Burnt-in lines: the ink sits a little into the wood, so soften its edge by a hair.
    board = Image.composite(Image.new("RGB", wood.size, INK), wood, ink)
    return add_edge_shading(board)


def add_edge_shading(img):
    """Darken the outermost few units, as if the board's edge were rounded off."""
    w, h = img.size
    shade = Image.new("L", (w, h), 0)
    px = shade.load()
    for y in range(h):
        for x in range(w):
            d = min(x, y, w - 1 - x, h - 1 - y)
            if d < 6:
                px[x, y] = int(110 * (1 - d / 6.0) ** 2)
    dark = Image.new("RGB", (w, h), (70, 40, 16))
    return Image.composite(dark, img, shade)


# ---------------------------------------------------------------------------------------
# Pieces

ENGRAVING = 256


def ivory_disc(size, seed):
    """The face of a piece: warm ivory, a shade darker towards the rounded rim."""
    noise = smooth_noise((size, size), (24, 24), seed).getdata()
    fine = smooth_noise((size, size), (90, 90), seed + 1).getdata()
    c = (size - 1) / 2.0
    radius = size / 2.0
    rgb, alpha = [], []
    for y in range(size):
        for x in range(size):
            i = y * size + x
            d = math.hypot(x - c, y - c) / radius
            t = 0.35 * d * d
            t += 0.5 * max(0.0, (d - 0.9) / 0.1) ** 2  # the rim rounds off
            t += 0.16 * (noise[i] / 255.0 - 0.5) + 0.08 * (fine[i] / 255.0 - 0.5)
            rgb.append(mix(IVORY_CENTRE, IVORY_EDGE, min(1.0, max(0.0, t))))
            # Opaque over the whole disc; the corners outside it are never shown.
            alpha.append(255 if d * radius <= radius + 1.0 else 0)
    img = Image.new("RGB", (size, size))
    img.putdata(rgb)
    a = Image.new("L", (size, size))
    a.putdata(alpha)
    img.putalpha(a)
    return img


def engraving(ch, ink, font, seed):
    size = ENGRAVING
    face = ivory_disc(size, seed)
    big = size * SS
    c = big / 2

    # Coverage of the incised parts: the ring near the rim and the character.
    cut = Image.new("L", (big, big), 0)
    d = ImageDraw.Draw(cut)
    ring_r, ring_w = 0.83 * c, 0.055 * c
    d.ellipse([c - ring_r - ring_w / 2, c - ring_r - ring_w / 2,
               c + ring_r + ring_w / 2, c + ring_r + ring_w / 2], fill=255)
    d.ellipse([c - ring_r + ring_w / 2, c - ring_r + ring_w / 2,
               c + ring_r - ring_w / 2, c + ring_r - ring_w / 2], fill=0)
    stroke = round(0.018 * big)
    d.text((c, c), ch, font=font, fill=255, anchor="mm", stroke_width=stroke, stroke_fill=255)
    # The character must stay inside the ring.
    box = ImageDraw.Draw(Image.new("L", (big, big))).textbbox(
        (c, c), ch, font=font, anchor="mm", stroke_width=stroke)
    for x in (box[0], box[2]):
        for y in (box[1], box[3]):
            if math.hypot(x - c, y - c) > ring_r * 1.08:
                raise SystemExit("make_gfx: %r does not fit inside the ring" % ch)
    cut = cut.reduce(SS)

    # A cut in the face is shaded on its upper-left wall: a soft dark copy of the cut,
    # nudged up and left, goes down before the ink.
    shadow = cut.filter(ImageFilter.GaussianBlur(1.2)).transform(
        cut.size, Image.Transform.AFFINE, (1, 0, 1.5, 0, 1, 1.5),
        resample=Image.Resampling.BILINEAR)
    shadow = shadow.point(lambda v: v * 45 // 100)
    rgb = face.convert("RGB")
    rgb = Image.composite(Image.new("RGB", rgb.size, (120, 96, 60)), rgb, shadow)
    rgb = Image.composite(Image.new("RGB", rgb.size, ink), rgb, cut)
    rgb.putalpha(face.getchannel("A"))
    return rgb


def piece_wall():
    """The band around a piece: the same ivory-toned wood, grained, darker at both edges.

    s runs once around the piece, so every pattern here repeats exactly across the width.
    """
    w, h = 256, 64
    rnd = random.Random(21)
    waves = [(rnd.randrange(3, 40), rnd.uniform(0, 2 * math.pi), rnd.uniform(0.02, 0.07))
             for _ in range(14)]
    out = []
    for y in range(h):
        t = 1.0 - (y + 0.5) / h  # PIL's first row is the top of the wall
        for x in range(w):
            s = (x + 0.5) / w
            g = sum(a * math.sin(2 * math.pi * k * s + p + 3.0 * t * a) for k, p, a in waves)
            tone = 0.45 + g
            edge = min(t, 1.0 - t)
            if edge < 0.14:
                tone += 0.55 * (1.0 - edge / 0.14) ** 2
            out.append(mix(IVORY_EDGE, (176, 140, 92), min(1.0, max(0.0, tone))))
    img = Image.new("RGB", (w, h))
    img.putdata(out)
    return img


def make_pieces():
    font = kai_font(round(ENGRAVING * SS * 0.57))
    check_font_has(font, RED_NAMES + BLUE_NAMES)
    pieces = {}
    for t, ch in enumerate(RED_NAMES):
        pieces["red%d.TGA" % t] = engraving(ch, RED_INK, font, 100 + t)
    for t, ch in enumerate(BLUE_NAMES):
        pieces["blue%d.TGA" % t] = engraving(ch, BLUE_INK, font, 200 + t)
    return pieces


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--out", default=os.path.join(here, "..", "..", "data", "gfx"))
    args = parser.parse_args()
    os.makedirs(args.out, exist_ok=True)

    files = {"board.TGA": make_board(), "piecetex.TGA": piece_wall()}
    files.update(make_pieces())
    for name, img in files.items():
        write_tga(os.path.join(args.out, name), img)
        print("wrote", os.path.join(os.path.normpath(args.out), name), "%dx%d" % img.size)


if __name__ == "__main__":
    main()
