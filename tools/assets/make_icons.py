#!/usr/bin/python3
"""Draws the program's icon from its own pictures: Red's King disc (data/gfx/red0.TGA)
standing on its wall (the colours of data/gfx/piecetex.TGA), seen slightly from above.

    /usr/bin/python3 tools/assets/make_icons.py [--gfx data/gfx] [--out packaging/icons]

Needs Debian's python3-pil. Writes quendar-48.png, quendar-128.png and quendar-256.png;
the output is deterministic, so running the script again gives the committed files.
"""

import argparse
import os

from PIL import Image, ImageChops, ImageDraw, ImageFilter

SIZES = (48, 128, 256)
WORK = 1024  # drawn at this size, then scaled down to each icon size


def wall_colours(piecetex):
    """The darkest and the mean colour of the wall picture."""
    pixels = list(piecetex.convert("RGB").getdata())
    mean = tuple(sum(p[i] for p in pixels) // len(pixels) for i in range(3))
    dark = min(pixels, key=sum)
    return mean, dark


def disc_mask(box):
    mask = Image.new("L", (WORK, WORK), 0)
    ImageDraw.Draw(mask).ellipse(box, fill=255)
    return mask


def draw_icon(engraving, piecetex):
    mean, dark = wall_colours(piecetex)
    margin = WORK // 16
    face = WORK - 2 * margin
    height = WORK // 14  # the wall showing below the face
    top = margin - height // 2
    icon = Image.new("RGBA", (WORK, WORK), (0, 0, 0, 0))

    # A soft shadow under the piece.
    shadow = disc_mask((margin, top + height + margin // 3, margin + face,
                        top + height + face + margin // 3)).filter(ImageFilter.GaussianBlur(WORK // 40))
    icon.paste((0, 0, 0, 110), (0, 0), shadow)

    # The wall: the bottom disc and the band up to the face, in the wall's colours.
    wall = Image.new("RGBA", (WORK, WORK), mean + (255,))
    for y in range(height + 1):
        box = (margin, top + y, margin + face, top + y + face)
        icon.paste(wall if y < height else Image.new("RGBA", (WORK, WORK), dark + (255,)),
                   (0, 0), disc_mask(box))
    icon.paste(Image.new("RGBA", (WORK, WORK), dark + (255,)), (0, 0),
               ImageChops.subtract(disc_mask((margin, top + height, margin + face,
                                              top + height + face)),
                                   disc_mask((margin + 4, top + height - 6, margin + face - 4,
                                              top + height + face - 8))))

    # The face: the King's engraving as the game draws it.
    top_face = engraving.convert("RGBA").resize((face, face), Image.LANCZOS)
    icon.alpha_composite(top_face, (margin, top))
    return icon


def main():
    root = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    parser = argparse.ArgumentParser()
    parser.add_argument("--gfx", default=os.path.join(root, "data", "gfx"))
    parser.add_argument("--out", default=os.path.join(root, "packaging", "icons"))
    args = parser.parse_args()
    engraving = Image.open(os.path.join(args.gfx, "red0.TGA"))
    piecetex = Image.open(os.path.join(args.gfx, "piecetex.TGA"))
    icon = draw_icon(engraving, piecetex)
    os.makedirs(args.out, exist_ok=True)
    for size in SIZES:
        path = os.path.join(args.out, "quendar-%d.png" % size)
        icon.resize((size, size), Image.LANCZOS).save(path, optimize=True)
        print(path)


if __name__ == "__main__":
    main()
