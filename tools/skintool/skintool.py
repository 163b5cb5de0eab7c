#!/usr/bin/env python3
"""Draws the GUI skin picture from a readable JSON source and writes it as a PNG file.

Usage: skintool.py SOURCE.json OUTPUT.png

Python 3 only, no other modules (the PNG is written with zlib). The source is a JSON
object:

  "width", "height"   picture size in pixels (1 to 4096)
  "clear"             optional colour of every pixel before drawing (default transparent)
  "shapes"            list of shapes, drawn in order, each with a "rect" [x, y, w, h]:
      {"fill": COLOUR}                     the whole rectangle
      {"frame": COLOUR}                    its one-pixel border
      {"bevel": [LIGHT, DARK]}             top and left rows LIGHT, bottom and right DARK
      {"triangle": COLOUR, "point": DIR}   a filled triangle pointing "up", "down", "left"
                                           or "right", as large as the rectangle allows
      {"check": COLOUR}                    a check mark two pixels thick
      {"disc": COLOUR}                     the largest filled circle inside

Colours are "AARRGGBB" hexadecimal texts, alpha first, as the GUI's colour attributes are.
Any fault in the source is reported with its place, the exit status is 1 and the output is
left untouched.
"""

import json
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from toolsupport import ToolError, png_bytes, write_file  # noqa: E402

MAX_SIDE = 4096
SHAPE_KEYS = {"fill", "frame", "bevel", "triangle", "check", "disc"}



def colour(value, where):
    if not isinstance(value, str) or len(value) != 8:
        raise ToolError("%s: a colour is an 8-digit AARRGGBB text" % where)
    try:
        argb = int(value, 16)
    except ValueError:
        raise ToolError("%s: %r is not hexadecimal" % (where, value))
    return ((argb >> 16) & 0xFF, (argb >> 8) & 0xFF, argb & 0xFF, (argb >> 24) & 0xFF)


def integer(value, where, low, high):
    if not isinstance(value, int) or isinstance(value, bool) or not low <= value <= high:
        raise ToolError("%s: an integer from %d to %d is needed" % (where, low, high))
    return value


class Picture:
    def __init__(self, width, height, clear):
        self.width = width
        self.height = height
        self.pixels = [list(clear) for _ in range(width * height)]

    def put(self, x, y, rgba):
        if 0 <= x < self.width and 0 <= y < self.height:
            self.pixels[y * self.width + x] = list(rgba)

    def png(self):
        rgba = bytearray()
        for pixel in self.pixels:
            rgba.extend(pixel)
        return png_bytes(self.width, self.height, rgba)


def draw(picture, shape, where):
    if not isinstance(shape, dict):
        raise ToolError("%s: a shape is an object" % where)
    kinds = SHAPE_KEYS & set(shape)
    if len(kinds) != 1:
        raise ToolError("%s: a shape has exactly one of %s" % (where, ", ".join(sorted(SHAPE_KEYS))))
    unknown = set(shape) - SHAPE_KEYS - {"rect", "point"}
    if unknown:
        raise ToolError("%s: unknown field %s" % (where, sorted(unknown)[0]))
    rect = shape.get("rect")
    if not isinstance(rect, list) or len(rect) != 4:
        raise ToolError("%s.rect: [x, y, w, h] is needed" % where)
    x, y = (integer(v, "%s.rect" % where, 0, MAX_SIDE) for v in rect[:2])
    w, h = (integer(v, "%s.rect" % where, 1, MAX_SIDE) for v in rect[2:])
    if x + w > picture.width or y + h > picture.height:
        raise ToolError("%s.rect: leaves the picture" % where)
    kind = kinds.pop()

    if kind == "fill":
        c = colour(shape["fill"], where + ".fill")
        for j in range(h):
            for i in range(w):
                picture.put(x + i, y + j, c)
    elif kind == "frame":
        c = colour(shape["frame"], where + ".frame")
        for i in range(w):
            picture.put(x + i, y, c)
            picture.put(x + i, y + h - 1, c)
        for j in range(h):
            picture.put(x, y + j, c)
            picture.put(x + w - 1, y + j, c)
    elif kind == "bevel":
        pair = shape["bevel"]
        if not isinstance(pair, list) or len(pair) != 2:
            raise ToolError("%s.bevel: [LIGHT, DARK] is needed" % where)
        light = colour(pair[0], where + ".bevel[0]")
        dark = colour(pair[1], where + ".bevel[1]")
        for i in range(w):
            picture.put(x + i, y + h - 1, dark)
        for j in range(h):
            picture.put(x + w - 1, y + j, dark)
        for i in range(w - 1):
            picture.put(x + i, y, light)
        for j in range(h - 1):
            picture.put(x, y + j, light)
    elif kind == "triangle":
        c = colour(shape["triangle"], where + ".triangle")
        point = shape.get("point")
        if point not in ("up", "down", "left", "right"):
            raise ToolError("%s.point: up, down, left or right" % where)
        # The base spans the rectangle's far side; each row towards the tip loses a pixel
        # on both ends.
        along = h if point in ("up", "down") else w
        across = w if point in ("up", "down") else h
        for k in range(along):
            inset = (along - 1 - k) * across // (2 * along) if along > 1 else 0
            for m in range(inset, across - inset):
                if point == "down":
                    picture.put(x + m, y + (along - 1 - k), c)
                elif point == "up":
                    picture.put(x + m, y + k, c)
                elif point == "right":
                    picture.put(x + (along - 1 - k), y + m, c)
                else:
                    picture.put(x + k, y + m, c)
    elif kind == "check":
        c = colour(shape["check"], where + ".check")
        # Down from the left third, then up to the top right corner.
        knee_x = x + w // 3
        knee_y = y + h - 2
        for i in range(x, knee_x + 1):
            t = (i - x) / max(1, knee_x - x)
            j = int(round(y + h // 2 + t * (knee_y - (y + h // 2))))
            picture.put(i, j, c)
            picture.put(i, j + 1, c)
        for i in range(knee_x, x + w):
            t = (i - knee_x) / max(1, x + w - 1 - knee_x)
            j = int(round(knee_y + t * (y - knee_y)))
            picture.put(i, j, c)
            picture.put(i, j + 1, c)
    elif kind == "disc":
        c = colour(shape["disc"], where + ".disc")
        cx = x + (w - 1) / 2.0
        cy = y + (h - 1) / 2.0
        r = min(w, h) / 2.0
        for j in range(h):
            for i in range(w):
                if (x + i - cx) ** 2 + (y + j - cy) ** 2 <= r * r:
                    picture.put(x + i, y + j, c)


def build(source):
    if not isinstance(source, dict):
        raise ToolError("the source is a JSON object")
    unknown = set(source) - {"width", "height", "clear", "shapes"}
    if unknown:
        raise ToolError("unknown field %s" % sorted(unknown)[0])
    width = integer(source.get("width"), "width", 1, MAX_SIDE)
    height = integer(source.get("height"), "height", 1, MAX_SIDE)
    clear = colour(source["clear"], "clear") if "clear" in source else (0, 0, 0, 0)
    shapes = source.get("shapes", [])
    if not isinstance(shapes, list):
        raise ToolError("shapes: a list is needed")
    picture = Picture(width, height, clear)
    for n, shape in enumerate(shapes):
        draw(picture, shape, "shapes[%d]" % n)
    return picture.png()


def main(argv):
    if len(argv) != 3:
        sys.stderr.write("usage: skintool.py SOURCE.json OUTPUT.png\n")
        return 1
    try:
        with open(argv[1], "r", encoding="utf-8") as f:
            source = json.load(f)
        data = build(source)
    except (OSError, ValueError, ToolError) as fault:
        sys.stderr.write("skintool: %s: %s\n" % (argv[1], fault))
        return 1
    os.makedirs(os.path.dirname(os.path.abspath(argv[2])), exist_ok=True)
    write_file(argv[2], data)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
