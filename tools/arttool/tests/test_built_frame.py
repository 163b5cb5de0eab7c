"""The frame picture as the build made it (dist/images/Frame.png): the menus draw their
unselected lines black and the selected one white on the face, so the face contrasts at
least 3:1 with both by relative luminance, (L1 + 0.05) / (L2 + 0.05); and it is opaque,
so a panel hides the screen under it.

KESTRUN_DIST names the built game folder (the CTest test game_FramePicture gives it);
without it the case is not loaded, so the discovery of arttool_Test does not count it as
skipped, and game_FramePicture without it runs no test, which fails.
"""

import os
import unittest
import xml.etree.ElementTree as ElementTree

from PIL import Image


def luminance(rgb):
    def channel(v):
        c = v / 255.0
        return c / 12.92 if c <= 0.04045 else ((c + 0.055) / 1.055) ** 2.4
    r, g, b = (channel(v) for v in rgb[:3])
    return 0.2126 * r + 0.7152 * g + 0.0722 * b


def contrast(a, b):
    high, low = max(a, b), min(a, b)
    return (high + 0.05) / (low + 0.05)


def load_tests(loader, tests, pattern):
    return tests if os.environ.get("KESTRUN_DIST") else unittest.TestSuite()


class BuiltFrame(unittest.TestCase):
    def test_the_face_reads_with_black_and_white_text_and_hides_what_is_under_it(self):
        dist = os.environ["KESTRUN_DIST"]
        root = ElementTree.parse(os.path.join(dist, "Kestrun.assetproject")).getroot()
        files = {e.get("Name"): e.get("File") for e in root.iter("Image")}
        sections = {e.get("Name"): e for e in root.iter("ImageSection")}
        face = sections["GUI.M"]
        self.assertEqual(face.get("Image"), "GUI.Frame")
        picture = Image.open(os.path.join(dist, files["GUI.Frame"])).convert("RGBA")
        x, y, w, h = (int(face.get(k)) for k in ("X", "Y", "W", "H"))
        pixels = list(picture.crop((x, y, x + w, y + h)).getdata())
        worst_black, worst_white = 99.0, 99.0
        for p in pixels:
            self.assertEqual(p[3], 255, "the face lets the screen under it through")
            l = luminance(p)
            worst_black = min(worst_black, contrast(l, 0.0))
            worst_white = min(worst_white, contrast(l, 1.0))
        self.assertGreaterEqual(worst_black, 3.0, "black lines on the face")
        self.assertGreaterEqual(worst_white, 3.0, "white lines on the face")
        # The rim pieces are opaque wherever they are not the rounded corners' cut-outs.
        for part in ("TL", "T", "TR", "L", "R", "BL", "B", "BR"):
            s = sections["GUI." + part]
            x, y, w, h = (int(s.get(k)) for k in ("X", "Y", "W", "H"))
            for p in picture.crop((x, y, x + w, y + h)).getdata():
                self.assertIn(p[3], (0, 255), part)


if __name__ == "__main__":
    unittest.main()
