"""The painter and the shipped pictures: what the game looks up exists, sprites and frame
pieces are drawn the way the renderer uses them, and bad sources fail cleanly."""

import contextlib
import io
import json
import os
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.normpath(os.path.join(HERE, "..", "..", ".."))
sys.path.insert(0, os.path.join(REPO, "tools", "arttool"))

import arttool  # noqa: E402

ART = os.path.join(REPO, "data", "art")
PROJECT = os.path.join(REPO, "data", "Kestrun.assetproject")
SOURCES = sorted(os.path.join(ART, f) for f in os.listdir(ART) if f.endswith(".json"))

# Every image section and animation name the game's code asks for.
TILE_FACES = ["Grass", "Earth", "Earth.Ceiling", "Brick.Floor", "Brick.Wall",
              "Brick.Wall.Blocking", "Brick.Wall.Window", "Brick.Moss", "Roof", "Water.Floor",
              "Water.Side", "Hedge", "Column.Wall", "Wood.Plank", "Wood.Side"]
LOOKED_UP_SECTIONS = (["Tile." + f for f in TILE_FACES] +
                      ["Unit.Player.R.1", "Unit.Door", "Unit.Guard.D.1", "Unit.Trinket",
                       "Unit.Shadow", "Unit.Coin", "Title.1"] +
                      ["GUI." + p for p in ("TL", "T", "TR", "L", "M", "R", "BL", "B", "BR")])
LOOKED_UP_ANIMATIONS = (["Player." + d for d in "RULD"] +
                        ["Player.Climb." + d for d in "LURD"] + ["Guard." + d for d in "RULD"])


def load(path):
    with open(path, "r", encoding="utf-8") as f:
        return json.load(f)


def painted():
    """{section name: (PIL crop of it, source)} over all shipped sources."""
    result = {}
    for path in SOURCES:
        source = load(path)
        picture = arttool.build(source)
        for name, (x, y, w, h) in arttool.sections_of(source).items():
            result[name] = (picture.crop((x, y, x + w, y + h)), source)
    return result


class ShippedPictures(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.sections = painted()

    def test_the_project_declares_what_is_painted_and_the_game_looks_up(self):
        self.assertEqual(arttool.check(PROJECT, SOURCES), [])
        import xml.etree.ElementTree as ET
        root = ET.parse(PROJECT).getroot()
        declared = {e.get("Name") for g in root.iter("AssetGroup")
                    if g.get("Type") == "ImageSection" for e in g}
        animations = {e.get("Name") for g in root.iter("AssetGroup")
                      if g.get("Type") == "Animation" for e in g}
        for name in LOOKED_UP_SECTIONS:
            self.assertIn(name, declared)
            self.assertIn(name, self.sections)
        for name in LOOKED_UP_ANIMATIONS:
            self.assertIn(name, animations)
        # The sprite sheet and tiles are power-of-two textures.
        for path in SOURCES:
            source = load(path)
            for side in (source["width"], source["height"]):
                self.assertEqual(side & (side - 1), 0, path)

    def test_every_pixel_comes_from_the_palette(self):
        colours = set(arttool.PALETTE.values())
        for name, (image, _) in self.sections.items():
            for r, g, b, a in image.getdata():
                if a and name != "Unit.Shadow":
                    self.assertIn((r, g, b), colours, name)

    def test_tile_faces_are_opaque_and_32_pixels(self):
        for face in TILE_FACES:
            image, source = self.sections["Tile." + face]
            self.assertEqual(source["image"], "Tiles.1")
            self.assertEqual(image.size, (32, 32))
            self.assertEqual(min(a for _, _, _, a in image.getdata()), 255, face)

    def test_characters_stand_on_their_tile_inside_a_near_black_outline(self):
        ink = arttool.PALETTE["ink"]
        names = [n for n in self.sections if n.startswith(("Unit.Player.", "Unit.Guard."))]
        self.assertGreaterEqual(len(names), 2 * 10 + 8)
        for name in names + ["Unit.Trinket"]:
            image = self.sections[name][0]
            w, h = image.size
            px = image.load()
            rows = [y for y in range(h) for x in range(w) if px[x, y][3]]
            if name != "Unit.Trinket":
                self.assertEqual(max(rows), h - 1, name + " floats above its tile")
            for y in range(h):
                for x in range(w):
                    if not px[x, y][3]:
                        continue
                    edge = any(not (0 <= x + dx < w and 0 <= y + dy < h) or
                               not px[x + dx, y + dy][3]
                               for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1)))
                    if edge:
                        self.assertEqual(px[x, y][:3], ink, "%s at %d,%d" % (name, x, y))

    def test_frame_pieces_stretch_without_streaks(self):
        # The frame painter stretches T and B sideways, L and R upwards, and M both ways;
        # alpha is either off or well above the alpha test's reference of 8.
        for part in ("TL", "T", "TR", "L", "M", "R", "BL", "B", "BR"):
            image = self.sections["GUI." + part][0]
            self.assertEqual(image.size, (16, 16))
            px = image.load()
            for y in range(16):
                for x in range(16):
                    self.assertTrue(px[x, y][3] == 0 or px[x, y][3] >= 128, part)
                    if part in ("T", "B", "M"):
                        self.assertEqual(px[x, y], px[0, y], part)
                    if part in ("L", "R", "M"):
                        self.assertEqual(px[x, y], px[x, 0], part)

    def test_the_shadow_is_a_dark_ellipse_with_alpha(self):
        image = self.sections["Unit.Shadow"][0]
        px = image.load()
        w, h = image.size
        self.assertEqual(px[0, 0][3], 0)
        self.assertEqual(px[w - 1, h - 1][3], 0)
        r, g, b, a = px[w // 2, h // 2]
        self.assertTrue(0 < a < 255 and max(r, g, b) < 60)


BAD_SOURCES = [
    ("not an object", []),
    ("no pieces", {"width": 8, "height": 8}),
    ("size too big", {"width": 99999, "height": 8, "pieces": []}),
    ("unknown recipe", {"width": 8, "height": 8,
                        "pieces": [{"at": [0, 0], "size": [8, 8], "paint": "marble"}]}),
    ("outside the picture", {"width": 8, "height": 8,
                             "pieces": [{"at": [4, 0], "size": [8, 8], "paint": "grass"}]}),
    ("duplicate name", {"width": 16, "height": 8, "pieces": [
        {"name": "A", "at": [0, 0], "size": [8, 8], "paint": "grass"},
        {"name": "A", "at": [8, 0], "size": [8, 8], "paint": "grass"}]}),
    ("ragged grid", {"width": 8, "height": 8, "colours": {"c": {"o": "ink"}},
                     "parts": {"p": ["oo", "o"]},
                     "pieces": [{"at": [0, 0], "size": [8, 8], "colours": "c",
                                 "layers": [["p", 0, 0]]}]}),
    ("letter without colour", {"width": 8, "height": 8, "colours": {"c": {"o": "ink"}},
                               "parts": {"p": ["ox"]},
                               "pieces": [{"at": [0, 0], "size": [8, 8], "colours": "c",
                                           "layers": [["p", 0, 0]]}]}),
    ("colour not in palette", {"width": 8, "height": 8, "colours": {"c": {"o": "pink"}},
                               "parts": {"p": ["o"]},
                               "pieces": [{"at": [0, 0], "size": [8, 8], "colours": "c",
                                           "layers": [["p", 0, 0]]}]}),
    ("part outside the piece", {"width": 8, "height": 8, "colours": {"c": {"o": "ink"}},
                                "parts": {"p": ["ooo"]},
                                "pieces": [{"at": [0, 0], "size": [2, 2], "colours": "c",
                                            "layers": [["p", 0, 0]]}]}),
    ("unknown part", {"width": 8, "height": 8, "colours": {"c": {}},
                      "pieces": [{"at": [0, 0], "size": [8, 8], "colours": "c",
                                  "layers": [["nothing", 0, 0]]}]}),
    ("letter the lettering lacks", {"width": 64, "height": 32, "pieces": [
        {"at": [0, 0], "size": [64, 32], "paint": "lettering", "text": "QX", "unit": 2}]}),
    ("lettering too big", {"width": 64, "height": 32, "pieces": [
        {"at": [0, 0], "size": [64, 32], "paint": "lettering", "text": "KESTRUN"}]}),
    ("frame part", {"width": 16, "height": 16, "pieces": [
        {"at": [0, 0], "size": [16, 16], "paint": "frame", "part": "X"}]}),
]


class BadSources(unittest.TestCase):
    def test_each_fault_is_reported_and_leaves_the_output_alone(self):
        with tempfile.TemporaryDirectory() as folder:
            output = os.path.join(folder, "out.png")
            with open(output, "wb") as f:
                f.write(b"old")
            for label, source in BAD_SOURCES + [("not JSON", None)]:
                with self.subTest(label):
                    path = os.path.join(folder, "bad.json")
                    with open(path, "w") as f:
                        f.write("{ nope" if source is None else json.dumps(source))
                    errors = io.StringIO()
                    with contextlib.redirect_stderr(errors):
                        status = arttool.main(["arttool", "paint", path, output])
                    self.assertEqual(status, 1)
                    self.assertIn("bad.json", errors.getvalue())
                    with open(output, "rb") as f:
                        self.assertEqual(f.read(), b"old")
                    self.assertFalse(os.path.exists(output + ".tmp"))

    def test_check_names_every_disagreement(self):
        with tempfile.TemporaryDirectory() as folder:
            source = os.path.join(folder, "Pics.json")
            with open(source, "w") as f:
                json.dump({"image": "Pics", "width": 32, "height": 16, "pieces": [
                    {"name": "A", "at": [0, 0], "size": [16, 16], "paint": "grass"},
                    {"name": "B", "at": [16, 0], "size": [16, 16], "paint": "grass"}]}, f)
            project = os.path.join(folder, "p.assetproject")
            with open(project, "w") as f:
                f.write('<AssetProject><AssetGroup Type="Image">'
                        '<Image Name="Pics" File="images/Pics.png"/></AssetGroup>'
                        '<AssetGroup Type="ImageSection">'
                        '<S Name="A" Image="Pics" X="0" Y="0" W="16" H="15"/>'
                        '<S Name="C" Image="Pics" X="0" Y="0" W="1" H="1"/></AssetGroup>'
                        '<AssetGroup Type="Animation"><A Name="Walk">'
                        '<Frame Section="A" Length="10"/><Frame Section="Z" Length="10"/>'
                        '</A><A Name="Empty"/></AssetGroup></AssetProject>')
            faults = arttool.check(project, [source])
            text = "\n".join(faults)
            self.assertEqual(len(faults), 5, text)
            for expected in ("section A is declared as", "section B is not declared",
                             "section C on Pics is not painted", "animation Walk: section Z",
                             "animation Empty has no frames"):
                self.assertIn(expected, text)


if __name__ == "__main__":
    unittest.main()
