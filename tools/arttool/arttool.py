#!/usr/bin/env python3
"""Paints the game's pictures from readable JSON descriptions and writes them as PNG files.

Usage:
  arttool.py paint SOURCE.json OUTPUT.png
  arttool.py check ASSETPROJECT SOURCE.json [SOURCE.json ...]

"paint" draws one picture. "check" compares the sources with the asset project: every
named piece must be declared there as an "ImageSection" on the source's image with the
same rectangle, and every section the project puts on that image must be painted.

Python 3 with Pillow. Every colour comes from PALETTE below, so that all pictures share
one set of ramps. The source is a JSON object:

  "image"     the "Image" asset the pieces belong to (for "check")
  "width", "height"   picture size in pixels (1 to 4096)
  "colours"   optional named maps from grid letters to palette names ("." is transparent)
  "parts"     optional named grids: lists of equal-length texts, one letter a pixel
  "pieces"    list of pieces, painted in order, each with "at" [x, y] and "size" [w, h]
              and, when it is an image section, a "name". What it holds is one of:
      "paint": RECIPE (with the recipe's own keys, see RECIPES)
      "layers": [[PART, x, y], ...] drawn in order over each other; a layer may add
                "flip" to mirror the part; the piece's "colours" names the colour map
      "flip": true mirrors the finished piece (a character facing the other way)

Any fault in the source is reported with its place, the exit status is 1 and the output
is left untouched.
"""

import json
import math
import os
import random
import re
import sys
import xml.etree.ElementTree as ElementTree

from PIL import Image, ImageDraw

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from toolsupport import ToolError, write_png  # noqa: E402

MAX_SIDE = 4096

# The one palette: ramps darkest first. Light comes from the top left.
PALETTE = {
    "ink": (24, 20, 32),
    "paper": (242, 238, 224),
    "G0": (28, 58, 36), "G1": (46, 98, 50), "G2": (79, 148, 64), "G3": (140, 196, 90),
    "B0": (60, 38, 22), "B1": (106, 66, 38), "B2": (154, 100, 52), "B3": (200, 154, 92),
    "S0": (52, 52, 62), "S1": (88, 88, 102), "S2": (132, 132, 142), "S3": (184, 180, 184),
    "R0": (90, 34, 32), "R1": (142, 58, 42), "R2": (188, 94, 62),
    "W0": (22, 36, 74), "W1": (34, 63, 122), "W2": (50, 102, 176), "W3": (84, 148, 214),
    "W4": (154, 205, 240),
    "A0": (138, 82, 14), "A1": (220, 158, 38), "A2": (255, 226, 122),
    "K0": (154, 90, 58), "K1": (220, 154, 108), "K2": (246, 200, 154),
    "P0": (62, 26, 64), "P1": (116, 48, 108), "P2": (168, 80, 154),
}



def rgba(name, alpha=255, where="colour"):
    if name not in PALETTE:
        raise ToolError("%s: %r is not a palette colour" % (where, name))
    return PALETTE[name] + (alpha,)


def integer(value, where, low, high):
    if not isinstance(value, int) or isinstance(value, bool) or not low <= value <= high:
        raise ToolError("%s: an integer from %d to %d is needed" % (where, low, high))
    return value


def pair(value, where, low, high):
    if not isinstance(value, list) or len(value) != 2:
        raise ToolError("%s: a pair [a, b] is needed" % where)
    return (integer(value[0], where, low, high), integer(value[1], where, low, high))


class Canvas:
    """One piece's pixels, addressed with wrap-around so tile patterns repeat seamlessly."""

    def __init__(self, w, h):
        self.w, self.h = w, h
        self.px = [[(0, 0, 0, 0)] * w for _ in range(h)]

    def put(self, x, y, colour):
        self.px[y % self.h][x % self.w] = colour

    def get(self, x, y):
        return self.px[y % self.h][x % self.w]

    def fill(self, colour):
        for y in range(self.h):
            self.px[y] = [colour] * self.w

    def rect(self, x, y, w, h, colour):
        for j in range(y, y + h):
            for i in range(x, x + w):
                self.put(i, j, colour)

    def clip_put(self, x, y, colour):
        if 0 <= x < self.w and 0 <= y < self.h:
            self.px[y][x] = colour


def speckle(c, rnd, count, colour, size=(1, 1)):
    for _ in range(count):
        x, y = rnd.randrange(c.w), rnd.randrange(c.h)
        c.rect(x, y, size[0], size[1], colour)


# Tile recipes. Each fills the whole canvas; patterns repeat with the tile's size, so a
# face matches itself on every side.

def paint_grass(c, rnd, spec):
    c.fill(rgba("G2"))
    speckle(c, rnd, 70, rgba("G1"))
    for _ in range(26):  # blades: a light tip over a dark root
        x, y = rnd.randrange(c.w), rnd.randrange(c.h)
        c.put(x, y, rgba("G3"))
        c.put(x, y + 1, rgba("G1"))
    for _ in range(spec.get("flowers", 0)):
        x, y = rnd.randrange(c.w), rnd.randrange(c.h)
        for dx, dy in ((0, -1), (-1, 0), (1, 0), (0, 1)):
            c.put(x + dx, y + dy, rgba("paper"))
        c.put(x, y, rgba("A2"))


def paint_earth(c, rnd, spec):
    c.fill(rgba("B1"))
    speckle(c, rnd, 40, rgba("B0"))
    for _ in range(7):  # pebbles
        x, y = rnd.randrange(c.w), rnd.randrange(6, c.h)
        c.rect(x, y, 2, 1, rgba("B2"))
        c.rect(x, y + 1, 2, 1, rgba("B0"))
    # The grass lip of the floor above, hanging a little unevenly.
    for x in range(c.w):
        depth = 3 + (1 if (x * 7) % 5 == 0 else 0) + (1 if (x * 3) % 11 == 0 else 0)
        for y in range(depth):
            c.put(x, y, rgba("G2" if y < depth - 1 else "G1"))
        c.put(x, 0, rgba("G3") if x % 3 else rgba("G2"))


def paint_ceiling(c, rnd, spec):
    c.fill(rgba("B0"))
    speckle(c, rnd, 50, rgba("B1"))
    speckle(c, rnd, 12, rgba("ink"))


def paint_flagstones(c, rnd, spec):
    base = spec.get("base", "S3")
    c.fill(rgba(base))
    speckle(c, rnd, 40, rgba("S2"))
    step = c.w // 2
    for y in range(c.h):
        for x in range(c.w):
            row = y // step
            shift = (step // 2) * (row % 2)
            if y % step == step - 1 or (x + shift) % step == step - 1:
                c.put(x, y, rgba("S1"))
            elif y % step == 0 or (x + shift) % step == 0:
                c.put(x, y, rgba("paper") if rnd.random() < 0.15 else rgba(base))


def bricks(c, rnd, spec, fill, light, dark, mortar):
    bw, bh = spec.get("brick", [16, 8])
    for y in range(c.h):
        course = y // bh
        shift = (bw // 2) * (course % 2)
        for x in range(c.w):
            bx = (x + shift) % bw
            by = y % bh
            if by == bh - 1 or bx == bw - 1:
                colour = mortar
            elif by == 0 or bx == 0:
                colour = light
            elif by == bh - 2:
                colour = dark
            else:
                colour = fill
            c.put(x, y, colour)
    for _ in range(18):
        x, y = rnd.randrange(c.w), rnd.randrange(c.h)
        if c.get(x, y) == fill:
            c.put(x, y, dark)


def paint_bricks(c, rnd, spec):
    bricks(c, rnd, spec, rgba("R1"), rgba("R2"), rgba("R0"), rgba("S2"))


def paint_moss(c, rnd, spec):
    paint_bricks(c, rnd, spec)
    # Moss grows in clumps and runs down the joints.
    for _ in range(spec.get("clumps", 6)):
        cx, cy = rnd.randrange(c.w), rnd.randrange(c.h)
        r = rnd.randrange(3, 6)
        for y in range(-r, r + 1):
            for x in range(-r, r + 1):
                if x * x + y * y * 2 <= r * r and rnd.random() < 0.85:
                    c.put(cx + x, cy + y, rgba("G2" if x + y < 0 else "G1"))
        for d in range(rnd.randrange(2, 6)):
            c.put(cx, cy + r + d, rgba("G1"))


def paint_slick(c, rnd, spec):
    # Smooth dressed stone without joints to hold: reads as "no grip" beside bricks.
    c.fill(rgba("S1"))
    for y in range(c.h):
        for x in range(c.w):
            if (x + y) % 16 in (3, 4) or (x + y) % 16 == 10:
                c.put(x, y, rgba("S2"))
    for x in range(c.w):
        c.put(x, 15, rgba("S0"))
        c.put(x, 31, rgba("S0"))
    for _ in range(6):  # damp streaks running down
        x = rnd.randrange(c.w)
        y = rnd.randrange(c.h)
        for d in range(rnd.randrange(4, 10)):
            c.put(x, y + d, rgba("S0"))


def paint_window(c, rnd, spec):
    paint_bricks(c, rnd, spec)
    c.rect(5, 4, 22, 24, rgba("B0"))
    c.rect(6, 5, 20, 22, rgba("B2"))
    c.rect(8, 7, 16, 18, rgba("W1"))
    for i in range(8):  # a gleam across the glass
        c.put(9 + i, 16 - i, rgba("W3"))
        c.put(10 + i, 16 - i, rgba("W3"))
        c.put(14 + i, 22 - i, rgba("W2"))
    c.rect(15, 7, 2, 18, rgba("B1"))
    c.rect(8, 15, 16, 2, rgba("B1"))
    c.rect(5, 27, 22, 2, rgba("S3"))  # the sill
    c.rect(5, 29, 22, 1, rgba("S1"))


def paint_roof(c, rnd, spec):
    # Clay shingles with round lower ends, each row overlapping the one below.
    tw, th = 8, 8

    def inside(bx, by):
        return by < 4 or (bx - 3.5) ** 2 + (by - 3.5) ** 2 <= 16

    for y in range(c.h):
        row = y // th
        shift = (tw // 2) * (row % 2)
        for x in range(c.w):
            bx, by = (x + shift) % tw, y % th
            if not inside(bx, by):
                colour = "R0"
            elif by + 1 < th and not inside(bx, by + 1) or by == th - 1:
                colour = "R1"
            elif bx == 0:
                colour = "R0" if by < 4 else "R1"
            elif by == 0 or bx == 1:
                colour = "B3"
            else:
                colour = "R2"
            c.put(x, y, rgba(colour))
    speckle(c, rnd, 6, rgba("R1"))


def paint_water_top(c, rnd, spec):
    c.fill(rgba("W2"))
    speckle(c, rnd, 30, rgba("W1"), (2, 1))
    for _ in range(9):  # ripples: short light arcs
        x, y = rnd.randrange(c.w), rnd.randrange(c.h)
        for i in range(5):
            c.put(x + i, y + (0 if 0 < i < 4 else 1), rgba("W3"))
    speckle(c, rnd, 4, rgba("W4"))


def paint_water_side(c, rnd, spec):
    for y in range(c.h):
        for x in range(c.w):
            deep = y > c.h * 2 // 3 or (y > c.h // 2 and (x + y) % 2 == 0)
            c.put(x, y, rgba("W0" if deep else "W1"))
    for x in range(c.w):
        c.put(x, 0, rgba("W4" if x % 4 else "W3"))
        c.put(x, 1, rgba("W3" if (x // 2) % 3 else "W2"))
    for _ in range(10):
        x, y = rnd.randrange(c.w), rnd.randrange(4, c.h)
        c.put(x, y, rgba("W2"))


def paint_hedge(c, rnd, spec):
    # Dense leaves, darker than the lawn, without a flat face to hold.
    c.fill(rgba("G0"))
    for _ in range(120):
        x, y = rnd.randrange(c.w), rnd.randrange(c.h)
        c.rect(x, y, 3, 2, rgba("G1"))
        c.put(x, y, rgba("G2"))
    for _ in range(30):
        x, y = rnd.randrange(c.w), rnd.randrange(c.h)
        c.put(x, y, rgba("G3"))
        c.put(x + 1, y + 1, rgba("G2"))
    speckle(c, rnd, 14, rgba("ink"))


def paint_column(c, rnd, spec):
    # A round pillar: lit on the left of its middle, fluted, with one drum joint.
    ramp = ["S1", "S2", "S2", "S3", "S3", "S3", "paper", "S3", "S3", "S2", "S2", "S2",
            "S2", "S1", "S1", "S0"]
    for y in range(c.h):
        for x in range(c.w):
            colour = ramp[x * len(ramp) // c.w]
            if x % 8 == 4:
                colour = "S1" if colour != "S0" else "S0"
            c.put(x, y, rgba(colour))
    for x in range(c.w):
        c.put(x, c.h - 1, rgba("S0"))
        c.put(x, c.h - 2, rgba("S1"))
        c.put(x, 0, rgba("S3" if x < c.w * 3 // 4 else "S2"))
    speckle(c, rnd, 10, rgba("S1"))


def boards(c, width, upright):
    """Boards of the given width, lit on their top (or left) edge, dark at the gap."""
    for y in range(c.h):
        for x in range(c.w):
            b = (x if upright else y) % width
            c.put(x, y, rgba("B0" if b == width - 1 else "B3" if b == 0 else "B2"))


def paint_planks(c, rnd, spec):
    ph = 8
    boards(c, ph, False)
    for _ in range(14):  # grain
        x, y = rnd.randrange(c.w), rnd.randrange(c.h)
        if y % ph not in (0, ph - 1):
            for i in range(rnd.randrange(3, 8)):
                c.put(x + i, y, rgba("B1"))
    for row in range(c.h // ph):  # butt joints and nails, shifted per plank
        jx = (row * 13 + 5) % c.w
        for by in range(ph - 1):
            c.put(jx, row * ph + by, rgba("B0"))
        c.put(jx + 2, row * ph + 3, rgba("S0"))
        c.put(jx - 2, row * ph + 3, rgba("S0"))


def paint_crate(c, rnd, spec):
    boards(c, 8, True)
    speckle(c, rnd, 20, rgba("B1"), (1, 3))
    for y0 in (2, 26):  # battens
        c.rect(0, y0, c.w, 4, rgba("B1"))
        c.rect(0, y0, c.w, 1, rgba("B2"))
        c.rect(0, y0 + 3, c.w, 1, rgba("B0"))
        for x in range(3, c.w, 8):
            c.put(x, y0 + 1, rgba("S2"))


def paint_door(c, rnd, spec):
    """A red door with gold fittings under a stone arch, standing on the bottom row."""
    w, h = c.w, c.h
    cx = w / 2.0
    arch = w // 2 - 1
    for y in range(h):
        for x in range(w):
            dy = y - arch
            inside_outer = y >= arch or (x + 0.5 - cx) ** 2 + (dy + 0.5) ** 2 <= (w / 2.0) ** 2
            if not inside_outer:
                continue
            ix, iy = x - 4, y - 4
            inner_r = w / 2.0 - 4
            inside_inner = (x >= 4 and x < w - 4 and
                            (y >= arch or (x + 0.5 - cx) ** 2 + (dy + 0.5) ** 2 <= inner_r ** 2)
                            and y < h - 1)
            if not inside_inner:
                # the stone frame, lit from the top left
                stone = "S3" if x < cx and y < h / 2 else "S2"
                if (y // 6 + (x // 4)) % 5 == 0:
                    stone = "S1"
                c.put(x, y, rgba(stone))
                continue
            plank = (ix // 6) % 2
            colour = "R2" if plank == 0 else "R1"
            if ix % 6 == 5:
                colour = "R0"
            c.put(x, y, rgba(colour))
    # the outline: anything beside transparency or the frame's outer edge
    mask = [[c.px[y][x][3] > 0 for x in range(w)] for y in range(h)]
    for y in range(h):
        for x in range(w):
            if not mask[y][x]:
                continue
            edge = any(not (0 <= x + dx < w and 0 <= y + dy < h and mask[y + dy][x + dx])
                       for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1)))
            if edge:
                c.put(x, y, rgba("ink"))
    for y0 in (arch + 6, h - 14):  # iron bands with gold studs
        for x in range(4, w - 4):
            c.put(x, y0, rgba("S0"))
            c.put(x, y0 + 1, rgba("S1"))
        for x in range(6, w - 4, 5):
            c.put(x, y0, rgba("A2"))
    ky = h // 2 + 6
    c.rect(w - 11, ky, 3, 3, rgba("A1"))
    c.put(w - 11, ky, rgba("A2"))
    c.put(w - 9, ky + 2, rgba("A0"))
    for x in range(1, w - 1):  # threshold
        c.put(x, h - 1, rgba("S1"))


def paint_coin(c, rnd, spec):
    w, h = c.w, c.h
    cx, cy, r = (w - 1) / 2.0, (h - 1) / 2.0, w / 2.0 - 0.5
    for y in range(h):
        for x in range(w):
            d = math.hypot(x - cx, y - cy)
            if d > r:
                continue
            if d > r - 1:
                colour = "ink"
            elif d > r - 2.2:
                colour = "A2" if (x - cx) + (y - cy) < 0 else "A0"
            elif d < r - 4.5 and d > r - 5.8:
                colour = "A0" if (x - cx) + (y - cy) < 0 else "A2"
            else:
                colour = "A1"
            c.put(x, y, rgba(colour))
    c.put(int(cx) - 2, int(cy) - 3, rgba("paper"))
    c.put(int(cx) - 3, int(cy) - 2, rgba("paper"))


def paint_shadow(c, rnd, spec):
    # Drawn alpha-tested, so softness comes from a dithered rim, not from alpha alone.
    w, h = c.w, c.h
    cx, cy = (w - 1) / 2.0, (h - 1) / 2.0
    for y in range(h):
        for x in range(w):
            d = ((x - cx) / (w / 2.0)) ** 2 + ((y - cy) / (h / 2.0)) ** 2
            if d <= 0.45 or (d <= 1.0 and (x + y) % 2 == 0):
                c.put(x, y, (16, 14, 22, 140))


def paint_frame(c, rnd, spec):
    """One of the nine GUI frame pieces: "part" is TL, T, TR, L, M, R, BL, B or BR."""
    part = spec.get("part")
    if part not in ("TL", "T", "TR", "L", "M", "R", "BL", "B", "BR"):
        raise ToolError("frame: \"part\" must be one of TL T TR L M R BL B BR")
    w, h = c.w, c.h
    # A mid-tone, opaque face: the menus draw unselected lines black and the selected one
    # white, and both must read on it (at least 3:1 each); a panel over another state
    # hides what lies under it.
    fill = rgba("W2")
    # Border bands from the outside in: ink, light gold, gold, dark gold, ink.
    bands = [rgba("ink"), rgba("A2"), rgba("A1"), rgba("A0"), rgba("ink")]
    top = part in ("TL", "T", "TR")
    bottom = part in ("BL", "B", "BR")
    left = part in ("TL", "L", "BL")
    right = part in ("TR", "R", "BR")
    for y in range(h):
        for x in range(w):
            d = []
            if top:
                d.append(y)
            if bottom:
                d.append(h - 1 - y)
            if left:
                d.append(x)
            if right:
                d.append(w - 1 - x)
            depth = min(d) if d else 99
            # Rounded outer corners.
            corner_dx = x if left else (w - 1 - x) if right else None
            corner_dy = y if top else (h - 1 - y) if bottom else None
            if corner_dx is not None and corner_dy is not None and corner_dx + corner_dy < 2:
                continue
            if corner_dx is not None and corner_dy is not None and corner_dx + corner_dy == 2:
                c.put(x, y, bands[0])
                continue
            if depth < len(bands):
                colour = bands[depth]
                # Light from the top left: the lower and right bands are darker.
                if depth in (1, 2) and (bottom and depth == h - 1 - y or
                                        right and depth == w - 1 - x):
                    colour = bands[depth + 1]
                c.put(x, y, colour)
            else:
                c.put(x, y, fill)


RECIPES = {
    "grass": paint_grass, "earth": paint_earth, "ceiling": paint_ceiling,
    "flagstones": paint_flagstones, "bricks": paint_bricks, "moss": paint_moss,
    "slick": paint_slick, "window": paint_window, "roof": paint_roof,
    "water-top": paint_water_top, "water-side": paint_water_side, "hedge": paint_hedge,
    "column": paint_column, "planks": paint_planks, "crate": paint_crate,
    "door": paint_door, "coin": paint_coin, "shadow": paint_shadow, "frame": paint_frame,
}


# Drawn lettering: each letter is a set of strokes on a grid 5 wide and 7 high.
LETTERS = {
    "K": [[(0, 0), (0, 7)], [(4.5, 0), (0.6, 3.9)], [(1.6, 3.0), (4.6, 7)]],
    "E": [[(4.5, 0), (0, 0), (0, 7), (4.5, 7)], [(0, 3.5), (3.6, 3.5)]],
    "S": [[(4.6, 0.3), (1.2, 0.3), (0.2, 1.2), (0.2, 2.6), (1.2, 3.5), (3.6, 3.5),
           (4.5, 4.4), (4.5, 5.9), (3.5, 6.8), (0, 6.8)]],
    "T": [[(-0.2, 0), (5.2, 0)], [(2.5, 0), (2.5, 7)]],
    "R": [[(0, 7), (0, 0), (3.4, 0), (4.5, 1.0), (4.5, 2.6), (3.4, 3.6), (0, 3.6)],
          [(2.2, 3.6), (4.6, 7)]],
    "U": [[(0, 0), (0, 5.8), (1.1, 6.8), (3.4, 6.8), (4.5, 5.8), (4.5, 0)]],
    "N": [[(0, 7.2), (0, 0), (4.5, 7), (4.5, -0.2)]],
}


def paint_lettering(canvas, spec, where):
    text = spec.get("text", "")
    unit = integer(spec.get("unit", 12), where + ".unit", 2, 64)
    stroke = integer(spec.get("stroke", unit * 2), where + ".stroke", 1, 128)
    if not isinstance(text, str) or not text or any(ch not in LETTERS for ch in text):
        raise ToolError("%s.text: letters from %s only" % (where, "".join(sorted(LETTERS))))
    w, h = canvas.w, canvas.h
    drop = max(2, stroke // 5)
    letter_w = int(4.5 * unit) + stroke
    total = len(text) * letter_w + (len(text) - 1) * unit
    height = 7 * unit + stroke
    if total + 4 + drop > w or height + 4 + drop > h:
        raise ToolError("%s: %r does not fit in %dx%d" % (where, text, w, h))
    x0 = (w - total - drop) // 2 + stroke // 2
    top = (h - height - drop) // 2
    y0 = top + stroke // 2
    mask = Image.new("L", (w, h), 0)
    draw = ImageDraw.Draw(mask)
    r = stroke / 2.0
    for i, ch in enumerate(text):
        ox = x0 + i * (letter_w + unit)
        for line in LETTERS[ch]:
            points = [(ox + px * unit, y0 + py * unit) for px, py in line]
            draw.line(points, fill=255, width=stroke, joint="curve")
            for px, py in (points[0], points[-1]):
                draw.rectangle([px - r, py - r, px + r - 1, py + r - 1], fill=255)
    # The strokes may not leave the letter band the grid gives them.
    draw.rectangle([0, 0, w, top - 1], fill=0)
    draw.rectangle([0, top + height, w, h], fill=0)
    m = mask.load()

    def solid(x, y):
        return 0 <= x < w and 0 <= y < h and m[x, y] > 0

    for y in range(h):
        for x in range(w):
            if solid(x, y):
                continue
            # the ink outline, then a hard drop shadow down and right
            if any(solid(x + dx, y + dy) for dx in (-2, -1, 0, 1, 2) for dy in (-2, -1, 0, 1, 2)
                   if abs(dx) + abs(dy) <= 3):
                canvas.put(x, y, rgba("ink"))
            elif any(solid(x - k, y - k) for k in range(1, drop + 3)):
                canvas.put(x, y, rgba("ink", 150))
    for y in range(h):
        f = (y - top) / float(height)
        for x in range(w):
            if not solid(x, y):
                continue
            lit = not solid(x - 2, y) or not solid(x, y - 2)
            dark = not solid(x + 2, y) or not solid(x, y + 2)
            if lit and not dark:
                colour = "paper" if f < 0.5 else "A2"
            elif dark:
                colour = "A0"
            else:
                colour = "A2" if f < 0.3 else "A1"
            canvas.put(x, y, rgba(colour))


def parse_grid(rows, where):
    if not isinstance(rows, list) or not rows or not all(isinstance(r, str) for r in rows):
        raise ToolError("%s: a grid is a list of texts" % where)
    width = len(rows[0])
    for i, row in enumerate(rows):
        if len(row) != width:
            raise ToolError("%s: row %d is %d wide, not %d" % (where, i, len(row), width))
    if width == 0:
        raise ToolError("%s: an empty grid" % where)
    return rows


def paint_layers(canvas, spec, source, where):
    maps = source.get("colours", {})
    name = spec.get("colours")
    if name not in maps:
        raise ToolError("%s.colours: %r is not a colour map of the source" % (where, name))
    colours = {}
    for letter, value in maps[name].items():
        if isinstance(value, list):
            colours[letter] = rgba(value[0], integer(value[1], where, 0, 255), where)
        else:
            colours[letter] = rgba(value, 255, "%s.colours.%s" % (where, letter))
    parts = source.get("parts", {})
    for i, layer in enumerate(spec["layers"]):
        lw = "%s.layers[%d]" % (where, i)
        if not isinstance(layer, list) or len(layer) not in (3, 4) or layer[0] not in parts:
            raise ToolError("%s: [PART, x, y] or [PART, x, y, \"flip\"] with a known part" % lw)
        rows = parse_grid(parts[layer[0]], "parts." + layer[0])
        ox = integer(layer[1], lw, -MAX_SIDE, MAX_SIDE)
        oy = integer(layer[2], lw, -MAX_SIDE, MAX_SIDE)
        flip = len(layer) == 4 and layer[3] == "flip"
        pw = len(rows[0])
        for y, row in enumerate(rows):
            for x, letter in enumerate(row):
                if letter == ".":
                    continue
                if letter not in colours:
                    raise ToolError("%s: letter %r has no colour in map %r" % (lw, letter, name))
                px = ox + (pw - 1 - x if flip else x)
                if not (0 <= px < canvas.w and 0 <= oy + y < canvas.h):
                    raise ToolError("%s: the part reaches outside the piece" % lw)
                canvas.put(px, oy + y, colours[letter])


def paint_piece(source, piece, index):
    where = "pieces[%d]" % index
    if not isinstance(piece, dict):
        raise ToolError("%s: a piece is an object" % where)
    if "name" in piece:
        where += " (%s)" % piece["name"]
    size = pair(piece.get("size"), where + ".size", 1, MAX_SIDE)
    canvas = Canvas(*size)
    if "paint" in piece:
        recipe = piece["paint"]
        if recipe == "lettering":
            paint_lettering(canvas, piece, where)
        elif recipe in RECIPES:
            seed = piece.get("seed", index + 1)
            RECIPES[recipe](canvas, random.Random(seed), piece)
        else:
            raise ToolError("%s.paint: unknown recipe %r" % (where, recipe))
    elif "layers" in piece:
        paint_layers(canvas, piece, source, where)
    else:
        raise ToolError("%s: a piece needs \"paint\" or \"layers\"" % where)
    if piece.get("flip"):
        canvas.px = [list(reversed(row)) for row in canvas.px]
    return canvas


def pieces_of(source):
    if not isinstance(source, dict):
        raise ToolError("the source is a JSON object")
    pieces = source.get("pieces")
    if not isinstance(pieces, list):
        raise ToolError("\"pieces\" must be a list")
    return pieces


def build(source):
    if not isinstance(source, dict):
        raise ToolError("the source is a JSON object")
    width = integer(source.get("width"), "width", 1, MAX_SIDE)
    height = integer(source.get("height"), "height", 1, MAX_SIDE)
    picture = Image.new("RGBA", (width, height), (0, 0, 0, 0))
    names = set()
    for i, piece in enumerate(pieces_of(source)):
        canvas = paint_piece(source, piece, i)
        x, y = pair(piece.get("at"), "pieces[%d].at" % i, 0, MAX_SIDE)
        if x + canvas.w > width or y + canvas.h > height:
            raise ToolError("pieces[%d]: it reaches outside the %dx%d picture" %
                              (i, width, height))
        name = piece.get("name")
        if name is not None:
            if not isinstance(name, str) or not name or name in names:
                raise ToolError("pieces[%d]: names are unique, non-empty texts" % i)
            names.add(name)
        block = Image.new("RGBA", (canvas.w, canvas.h))
        block.putdata([p for row in canvas.px for p in row])
        picture.paste(block, (x, y))
    return picture


def sections_of(source):
    """{name: (x, y, w, h)} of the named pieces."""
    result = {}
    for i, piece in enumerate(pieces_of(source)):
        if isinstance(piece, dict) and "name" in piece:
            x, y = pair(piece.get("at"), "pieces[%d].at" % i, 0, MAX_SIDE)
            w, h = pair(piece.get("size"), "pieces[%d].size" % i, 1, MAX_SIDE)
            result[piece["name"]] = (x, y, w, h)
    return result


def check(project_file, source_files):
    """Faults between the asset project and the sources, as texts (empty when they agree)."""
    root = ElementTree.parse(project_file).getroot()
    declared = {}
    images = {}
    for group in root.iter("AssetGroup"):
        for element in group:
            if group.get("Type") == "ImageSection":
                declared[element.get("Name")] = element
            elif group.get("Type") == "Image":
                images[element.get("Name")] = element
    faults = []
    for file in source_files:
        with open(file, "r", encoding="utf-8") as f:
            source = json.load(f)
        image = source.get("image")
        stem = os.path.splitext(os.path.basename(file))[0]
        if image not in images:
            faults.append("%s: image %r is not declared" % (file, image))
        elif images[image].get("File") != "images/%s.png" % stem:
            faults.append("%s: image %r names file %s" % (file, image, images[image].get("File")))
        painted = sections_of(source)
        for name, rect in sorted(painted.items()):
            element = declared.get(name)
            if element is None:
                faults.append("%s: section %s is not declared" % (file, name))
                continue
            got = tuple(int(element.get(k, "-1")) for k in ("X", "Y", "W", "H"))
            if element.get("Image") != image or got != rect:
                faults.append("%s: section %s is declared as %s %s, painted as %s %s" %
                              (file, name, element.get("Image"), got, image, rect))
        for name, element in sorted(declared.items()):
            if element.get("Image") == image and name not in painted:
                faults.append("%s: section %s on %s is not painted" % (file, name, image))
    for group in root.iter("AssetGroup"):
        if group.get("Type") != "Animation":
            continue
        for animation in group:
            frames = [f for f in animation if f.tag == "Frame"]
            if not frames:
                faults.append("animation %s has no frames" % animation.get("Name"))
            for frame in frames:
                if frame.get("Section") not in declared:
                    faults.append("animation %s: section %s is not declared" %
                                  (animation.get("Name"), frame.get("Section")))
    return faults


def main(argv):
    if len(argv) == 4 and argv[1] == "paint":
        try:
            with open(argv[2], "r", encoding="utf-8") as f:
                source = json.load(f)
            picture = build(source)
        except (OSError, ValueError, ToolError) as fault:
            sys.stderr.write("arttool: %s: %s\n" % (argv[2], fault))
            return 1
        folder = os.path.dirname(os.path.abspath(argv[3]))
        os.makedirs(folder, exist_ok=True)
        write_png(argv[3], picture.width, picture.height, picture.convert("RGBA").tobytes())
        return 0
    if len(argv) >= 4 and argv[1] == "check":
        try:
            faults = check(argv[2], argv[3:])
        except (OSError, ValueError, ToolError, ElementTree.ParseError) as fault:
            sys.stderr.write("arttool: %s\n" % fault)
            return 1
        for fault in faults:
            sys.stderr.write("arttool: %s\n" % fault)
        return 1 if faults else 0
    sys.stderr.write("usage: arttool.py paint SOURCE.json OUTPUT.png\n"
                     "       arttool.py check ASSETPROJECT SOURCE.json [...]\n")
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
