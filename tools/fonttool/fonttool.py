#!/usr/bin/env python3
"""Renders the game's bitmap fonts from a TrueType font.

Usage:
  fonttool.py grid FONT.ttf SIZE OUTPUT.tga [--cell W H] [--rows 16|8]
  fonttool.py file FONT.ttf SIZE OUTPUT.fnt [--first CODE] [--last CODE]

"grid" writes a 32-bit TGA glyph grid of 16 x 16 cells: with 16 rows cell (c, r) holds
code 16r + c (load flag 0x20), with 8 rows the top half holds codes 32 to 159 and the
bottom half stays empty (the renderer's cell height is always the image height / 16).
Glyphs are white with their coverage as alpha on a background of exactly 0x00000000: the
renderer finds a glyph's columns by comparing every pixel with the key colour 0.

"file" writes a font file: u8 version 3, u8 format 8 (one alpha byte a pixel), u32 letter
count, chunk 1 with the letters (u32 code, u32 width, u32 height, the rows), chunk 0.

Text is 8-bit ISO-8859-1; codes without a printable character (0-31, 127-159) are left
empty. See README.md beside this script.
"""

import os
import struct
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from toolsupport import ToolError, replacing, write_file as write_bytes  # noqa: E402

try:
    from PIL import Image, ImageDraw, ImageFont
except ImportError:  # pragma: no cover - reported to the build
    sys.stderr.write("fonttool: Python Imaging Library (python3-pil) is missing\n")
    sys.exit(2)

MAX_LETTER_SIDE = 254  # a letter and its one-pixel border fit a 256 x 256 page


def printable(code):
    return 32 <= code <= 126 or code >= 160


def glyph_mask(font, code, cell_w, cell_h):
    """The glyph of code as an 8-bit coverage image of cell_w x cell_h, on the shared
    baseline, pushed right when it would start left of the cell."""
    mask = Image.new("L", (cell_w, cell_h), 0)
    if not printable(code):
        return mask
    text = bytes([code]).decode("latin-1")
    ascent, descent = font.getmetrics()
    top = (cell_h - (ascent + descent)) // 2
    left, _, _, _ = font.getbbox(text)
    ImageDraw.Draw(mask).text((max(0, -left), top), text, font=font, fill=255)
    return mask


def write_grid(font, output, cell_w, cell_h, rows):
    if rows not in (8, 16):
        raise ToolError("rows must be 8 or 16")
    ascent, descent = font.getmetrics()
    if ascent + descent > cell_h:
        raise ToolError("the font's line (%d) is higher than the cell (%d)" %
                        (ascent + descent, cell_h))
    image = Image.new("RGBA", (16 * cell_w, 16 * cell_h), (0, 0, 0, 0))
    first = 0 if rows == 16 else 32
    for r in range(rows):
        for c in range(16):
            code = first + 16 * r + c
            mask = glyph_mask(font, code, cell_w, cell_h)
            white = Image.new("RGBA", (cell_w, cell_h), (255, 255, 255, 255))
            cell = Image.new("RGBA", (cell_w, cell_h), (0, 0, 0, 0))
            cell.paste(white, (0, 0), mask)
            image.paste(cell, (c * cell_w, r * cell_h))
    # Pillow may keep colour under alpha 0; the key test needs those pixels all zero.
    pixels = [(0, 0, 0, 0) if p[3] == 0 else (255, 255, 255, p[3]) for p in image.getdata()]
    image.putdata(pixels)
    with replacing(output) as temporary:
        image.save(temporary, format="TGA", compression=None)


def write_file(font, output, first, last):
    ascent, descent = font.getmetrics()
    height = ascent + descent
    if height > MAX_LETTER_SIDE:
        raise ToolError("letters higher than %d pixels cannot be loaded" % MAX_LETTER_SIDE)
    letters = []
    space_width = None
    for code in range(first, last + 1):
        if not printable(code):
            continue
        text = bytes([code]).decode("latin-1")
        left, _, right, _ = font.getbbox(text)
        width = max(1, min(MAX_LETTER_SIDE, right - min(0, left)))
        mask = glyph_mask(font, code, width, height)
        if code == 32:
            space_width = max(1, int(font.getlength(" ")))
            width = space_width
            mask = Image.new("L", (width, height), 0)
        letters.append((code, width, height, mask.tobytes()))
    out = bytearray(struct.pack("<BBI", 3, 8, len(letters)))
    out += struct.pack("<I", 1)
    for code, width, height, pixels in letters:
        out += struct.pack("<III", code, width, height)
        out += pixels
    out += struct.pack("<I", 0)
    write_bytes(output, bytes(out))


def main(argv):
    if len(argv) < 5 or argv[1] not in ("grid", "file"):
        sys.stderr.write(__doc__)
        return 2
    mode, font_path, size, output = argv[1], argv[2], int(argv[3]), argv[4]
    options = argv[5:]
    cell = (16, 16)
    rows = 16
    first, last = 32, 255
    i = 0
    while i < len(options):
        name = options[i]
        if name == "--cell":
            cell = (int(options[i + 1]), int(options[i + 2]))
            i += 3
        elif name == "--rows":
            rows = int(options[i + 1])
            i += 2
        elif name == "--first":
            first = int(options[i + 1], 0)
            i += 2
        elif name == "--last":
            last = int(options[i + 1], 0)
            i += 2
        else:
            raise ToolError("unknown option %s" % name)
    font = ImageFont.truetype(font_path, size)
    out_dir = os.path.dirname(output)
    if out_dir:
        os.makedirs(out_dir, exist_ok=True)
    if mode == "grid":
        write_grid(font, output, cell[0], cell[1], rows)
    else:
        if not (0 <= first <= last <= 255):
            raise ToolError("codes run from 0 to 255")
        write_file(font, output, first, last)
    return 0


if __name__ == "__main__":
    try:
        sys.exit(main(sys.argv))
    except (ToolError, OSError, ValueError, IndexError) as e:
        sys.stderr.write("fonttool: %s\n" % e)
        sys.exit(1)
