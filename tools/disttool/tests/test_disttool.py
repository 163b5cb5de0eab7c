"""The dist tool on small game folders, and the built tree's game target: building
Kestrun.exe alone makes every file that the asset project and the levels name.

With KESTRUN_BUILD (a configured Ninja build tree) set, the built tree is checked too:
every file the game loads from dist/ is an input of the target "kestrun".
"""

import os
import struct
import subprocess
import sys
import tempfile
import unittest
import zipfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.dirname(HERE))

import disttool  # noqa: E402

PROJECT = """<?xml version="1.0" encoding="ISO-8859-1"?>
<AssetProject Name="T">
<AssetGroup Type="Font"><Font Name="GUI" File="fonts/GUI.tga"/></AssetGroup>
<AssetGroup Type="Image"><Image Name="Tiles.1" File="images\\Tiles.png"/>
<Image Name="GUI.Frame" File="images/Frame.png"/></AssetGroup>
</AssetProject>
"""


def level_bytes(title, next_level):
    def string(s):
        b = s.encode("latin-1")
        return struct.pack("<I", len(b)) + b
    header = struct.pack("<II", 1, 1) + string(title) + string(next_level)
    cells = struct.pack("<I", 0)
    return (struct.pack("<HI", 1, len(header)) + header +
            struct.pack("<HI", 16, len(cells)) + cells)


def write(root, relative, data):
    path = os.path.join(root, relative)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data if isinstance(data, bytes) else data.encode("latin-1"))


class GameFolder(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        self.dist = self.tmp.name
        write(self.dist, "Kestrun.assetproject", PROJECT)
        for f in ("fonts/GUI.tga", "images/Tiles.png", "images/Frame.png"):
            write(self.dist, f, "x")
        write(self.dist, "data/first.dat", level_bytes("First", "second"))
        write(self.dist, "data/second.dat", level_bytes("Second", "done"))
        write(self.dist, "data/title.dat", level_bytes("Kestrun", "first"))

    def tearDown(self):
        self.tmp.cleanup()

    def test_a_complete_folder_passes_and_lists_what_the_game_reads(self):
        self.assertEqual(disttool.missing_files(self.dist, ["first", "title"]), [])
        files, problems = disttool.needed_files(self.dist, ["first", "title"])
        self.assertEqual(problems, [])
        self.assertEqual(files[:4], ["Kestrun.assetproject", "fonts/GUI.tga",
                                     "images/Tiles.png", "images/Frame.png"])
        self.assertEqual(sorted(files[4:]),
                         ["data/first.dat", "data/second.dat", "data/title.dat"])

    def test_each_missing_file_is_named(self):
        cases = [
            ("images/Frame.png", ["images/Frame.png is missing"]),
            ("fonts/GUI.tga", ["fonts/GUI.tga is missing"]),
            # A level named only as another's next level.
            ("data/second.dat", ["data/second.dat is missing"]),
            # A level the code names.
            ("data/title.dat", ["data/title.dat is missing"]),
            ("Kestrun.assetproject", ["Kestrun.assetproject is missing"]),
        ]
        for removed, expected in cases:
            with self.subTest(removed=removed):
                path = os.path.join(self.dist, removed)
                with open(path, "rb") as f:
                    kept = f.read()
                os.remove(path)
                try:
                    self.assertEqual(disttool.missing_files(self.dist, ["first", "title"]),
                                     expected)
                    self.assertEqual(disttool.main(["check", self.dist, "--level", "first",
                                                    "--level", "title"]), 1)
                finally:
                    write(self.dist, removed, kept)

    def test_a_broken_level_or_project_is_reported_not_fatal(self):
        write(self.dist, "data/second.dat", b"\x01\x00\xff\xff\xff\x7f")
        self.assertIsNone(disttool.next_level(os.path.join(self.dist, "data/second.dat")))
        self.assertEqual(disttool.missing_files(self.dist, ["first"]), [])
        write(self.dist, "Kestrun.assetproject", "<AssetProject><unclosed>")
        faults = disttool.missing_files(self.dist, ["first"])
        self.assertEqual(len(faults), 1)
        self.assertIn("cannot be read", faults[0])

    def test_the_package_holds_the_game_and_its_content_and_nothing_else(self):
        for f in ("Kestrun.exe", "Pentarch.dll", "Harrowgate.dll"):
            write(self.dist, f, "MZ program")
        write(self.dist, "KestrunBench.exe", "MZ bench")
        write(self.dist, "shot1.tga", "a screenshot")
        write(self.dist, "data/leftover.txt", "not the game's")
        outside = tempfile.TemporaryDirectory()
        self.addCleanup(outside.cleanup)
        text = os.path.join(outside.name, "ReadMe.txt")
        write(outside.name, "ReadMe.txt", "For players")
        out = os.path.join(outside.name, "out.zip")
        # "true" stands in for the cross strip tool.
        programs = ["--program", "Kestrun.exe", "--program", "Pentarch.dll",
                    "--program", "Harrowgate.dll"]
        self.assertEqual(disttool.main(["package", self.dist, out, "--strip", "true"] +
                                       programs + ["--text", text, "--level", "first"]), 0)
        with zipfile.ZipFile(out) as z:
            names = sorted(z.namelist())
        self.assertEqual(names, sorted([
            "Kestrun.exe", "Pentarch.dll", "Harrowgate.dll", "Kestrun.assetproject",
            "fonts/GUI.tga", "images/Tiles.png", "images/Frame.png", "data/first.dat",
            "data/second.dat", "data/title.dat", "ReadMe.txt"]))
        # A missing content file makes no zip.
        os.remove(out)
        os.remove(os.path.join(self.dist, "images/Tiles.png"))
        self.assertEqual(disttool.main(["package", self.dist, out, "--strip", "true"] +
                                       programs + ["--text", text]), 1)
        self.assertFalse(os.path.exists(out))


# The keys a player reads of, by the words that name them.
KEY_WORDS = {
    "letter": r"(?<![\w%\\+])[A-Z](?![\w+])",
    "digit": r"(?<![\w.])[12](?![\w.])",
    "Up": r"(?<!Page )\bUp\b",
    "Down": r"(?<!Page )\bDown\b",
    "Page Up": r"\bPage Up\b",
    "Page Down": r"\bPage Down\b",
    "arrows": r"(?i)\barrow",
    "Return": r"\bReturn\b",
    "Space": r"\bSpace\b",
    "Ctrl": r"\bCtrl\b",
    "Shift": r"\bShift\b",
    "Esc": r"\bEsc\b",
    "F3": r"\bF3\b",
    "Alt+Enter": r"\bAlt\+Enter\b",
}


def keys_named(text):
    import re
    found = set()
    for name, pattern in KEY_WORDS.items():
        for match in re.finditer(pattern, text):
            found.add(match.group(0) if name in ("letter", "digit") else name)
    return found


class PlayersText(unittest.TestCase):
    """ReadMe.txt in the zip tells a player the keys the README tells a developer."""

    def test_the_players_text_names_the_keys_of_the_readme(self):
        root = os.path.dirname(os.path.dirname(os.path.dirname(HERE)))
        with open(os.path.join(root, "data", "ReadMe.txt"), encoding="latin-1") as f:
            players = f.read()
        with open(os.path.join(root, "README.md"), encoding="utf-8") as f:
            readme = f.read()
        # The controls: the players' text up to the settings, the README's paragraph of keys.
        players = players[:players.index("Settings:")]
        start = readme.index("In the game the arrow keys")
        readme = readme[start:readme.index("goes back to the menu.", start)]
        in_players, in_readme = keys_named(players), keys_named(readme)
        self.assertTrue({"N", "C", "V", "P", "F3", "Alt+Enter"} <= in_readme, in_readme)
        self.assertEqual(sorted(in_players - in_readme), [], "only in ReadMe.txt")
        self.assertEqual(sorted(in_readme - in_players), [], "only in README.md")


@unittest.skipUnless(os.environ.get("KESTRUN_BUILD"), "KESTRUN_BUILD names no build tree")
class BuiltTree(unittest.TestCase):
    def test_building_the_game_alone_makes_every_file_it_loads(self):
        build = os.environ["KESTRUN_BUILD"]
        dist = os.path.join(build, "dist")
        files, problems = disttool.needed_files(dist, ["tutdoor", "title"])
        self.assertEqual(problems, [])
        self.assertEqual(disttool.missing_files(dist, ["tutdoor", "title"]), [])
        # The build graph, not the folder: a file made only by a full build would be in
        # dist/ here but missing after building the game's target alone. Every command
        # that building "kestrun" from nothing runs, with the files it names.
        result = subprocess.run(["ninja", "-C", build, "-t", "commands", "kestrun"],
                                capture_output=True, text=True)
        self.assertEqual(result.returncode, 0, result.stderr)
        named = {os.path.normpath(os.path.join(build, word.strip("'\""))) for word in
                 result.stdout.split()}
        unmade = [f for f in files if os.path.normpath(os.path.join(dist, f)) not in named]
        self.assertEqual(unmade, [], "not made by the target kestrun")


if __name__ == "__main__":
    unittest.main()
