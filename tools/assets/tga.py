"""Reading and writing the uncompressed TGA files that the game loads.

The game's reader takes the first stored row as the bottom of the texture, so every
picture is written bottom-up (origin bit 0), with no image ID, no colour map and no
footer: 18 header bytes followed by the pixels as B, G, R(, A).
"""

import struct

from PIL import Image


def write_tga(path, image):
    """Write a PIL image (RGB or RGBA, top row first as PIL keeps it) as a bottom-up TGA."""
    if image.mode not in ("RGB", "RGBA"):
        raise ValueError("only RGB and RGBA pictures are written, not " + image.mode)
    width, height = image.size
    depth = 32 if image.mode == "RGBA" else 24
    alpha_bits = 8 if depth == 32 else 0
    header = struct.pack(
        "<BBBHHBHHHHBB",
        0,  # no image ID
        0,  # no colour map
        2,  # uncompressed truecolour
        0, 0, 0,  # colour-map fields (unused)
        0, 0,  # x and y origin
        width, height,
        depth,
        alpha_bits,  # origin bit 5 clear: the first stored row is the bottom row
    )
    # PIL keeps the top row first; TGA stored bottom-up wants the bottom row first.
    flipped = image.transpose(Image.Transpose.FLIP_TOP_BOTTOM)
    raw = flipped.tobytes("raw", "BGRA" if depth == 32 else "BGR")
    with open(path, "wb") as f:
        f.write(header)
        f.write(raw)


def read_tga(path):
    """Read one of our TGA files back into a PIL image (top row first)."""
    with open(path, "rb") as f:
        data = f.read()
    id_length, cmap_type, image_type = data[0], data[1], data[2]
    width, height = struct.unpack_from("<HH", data, 12)
    depth, descriptor = data[16], data[17]
    if id_length != 0 or cmap_type != 0 or image_type != 2 or depth not in (24, 32):
        raise ValueError(path + ": not an uncompressed 24/32-bit TGA without ID or colour map")
    mode = "RGBA" if depth == 32 else "RGB"
    image = Image.frombytes(mode, (width, height), data[18:], "raw",
                            "BGRA" if depth == 32 else "BGR")
    if not descriptor & 0x20:
        image = image.transpose(Image.Transpose.FLIP_TOP_BOTTOM)
    return image
