"""The dist tool on small game folders, and the built tree's game target: building
Kestrun.exe alone makes every file that the asset project and the levels name.

With KESTRUN_BUILD (a configured Ninja build tree) set, the built tree is checked too:
every file the game loads from dist/ is an input of the target "kestrun".
"""

import os
import re
import struct
import subprocess
import sys
import tempfile
import unittest
import zipfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.dirname(HERE))

import disttool  # noqa: E402
import licences  # noqa: E402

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


# A linker map as GNU ld writes it: members taken from archives (paths relative to the
# folder it ran in, or with ../ in them), objects loaded whole, and archives loaded but
# unused (which add nothing).
MAP = """Archive member included to satisfy reference by file (symbol)

{gcc}/../../mingw/lib/libmingwex.a(lib64_libmingwex_a-mingw_pformat.o)
                              own/libgame.a(Game.cpp.obj) (__mingw_vsnprintf)
{deps}/lib/libz.a(inflate.o)
                              own/libgame.a(Game.cpp.obj) (inflate)
{gcc}/libstdc++.a(string-inst.o)
                              own/libgame.a(Game.cpp.obj) (std::string)
own/libgame.a(Game.cpp.obj)   main.obj (Game)

Linker script and memory map

LOAD {mingw}/crt2.o
LOAD main.obj
LOAD own/libgame.a
LOAD {deps}/lib/libpng16.a
LOAD {mingw}/libkernel32.a
 .text          0x0000000140001000       0x10 {mingw}/crt2.o
"""

NOTICES = """[zlib]
title = zlib
linked = {deps}/lib/libz.a
notice = {deps}/licences/zlib/LICENSE

[libpng]
title = libpng
linked = {deps}/lib/libpng16.a
notice = {deps}/licences/libpng/LICENSE

[jpeg]
title = libjpeg-turbo
linked = {deps}/lib/libjpeg.a
statement = Based in part on the work of the Independent JPEG Group.
notice = {deps}/licences/jpeg/README from LEGAL until REFERENCES

[mingw]
title = mingw-w64 runtime
linked = {mingw}/*
notice = {doc}/mingw/copyright paragraphs * crt/

[gcc]
title = GCC runtime
linked = {gcc}/*
notice = {doc}/gcc/copyright from GCC RUNTIME until libquadmath

[ours]
linked = {build}/*
"""

COPYRIGHT = """Format: https://example.invalid/copyright-format/1.0/
Upstream-Name: mingw-w64

Files: *
Copyright: 2009 the mingw-w64 project
License: ZPL-2.1
 The ZPL text.

Files: crt/misc/getopt.c
Copyright: 2000 The NetBSD Foundation
License: BSD-2-clause-NetBSD and ISC

Files: headers/amaudio.h
Copyright: 2010 A Wine author
License: LGPL-2.1+

Files: crt/gdtoa/*
Copyright: 1997 Lucent
License: Lucent
 The Lucent text.

License: BSD-2-clause-NetBSD
 The NetBSD text.

License: ISC
 The ISC text.

License: LGPL-2.1+
 The LGPL pointer.
"""


class Licences(unittest.TestCase):
    """Licences.txt from small link maps and notice files."""

    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        root = self.tmp.name
        self.values = {name: os.path.join(root, name) for name in
                       ("build", "deps", "doc", "mingw")}
        self.values["gcc"] = os.path.join(root, "gcc", "12")
        os.makedirs(self.values["gcc"])
        write(self.values["deps"], "licences/zlib/LICENSE", "zlib: Jean-loup Gailly and Mark Adler\n")
        write(self.values["deps"], "licences/libpng/LICENSE", "PNG Reference Library License\n")
        write(self.values["deps"], "licences/jpeg/README",
              "ROADMAP\n\nLEGAL\n=====\nIJG's terms.\n\nREFERENCES\n==========\nBooks.\n")
        write(self.values["doc"], "mingw/copyright", COPYRIGHT)
        write(self.values["doc"], "gcc/copyright",
              "GCC is free.\n\nGCC RUNTIME LIBRARY EXCEPTION\nVersion 3.1\n\nlibquadmath/*\nLGPL\n")
        self.ini = os.path.join(root, "notices.ini")
        write(root, "notices.ini", NOTICES)
        self.map = os.path.join(self.values["build"], "maps", "Kestrun.exe.map")
        write(self.values["build"], "maps/Kestrun.exe.map", MAP.format(**self.values))
        self.out = os.path.join(root, "Licences.txt")

    def tearDown(self):
        self.tmp.cleanup()

    def run_tool(self, maps=None):
        args = ["licences", self.out, "--notices", self.ini]
        for m in maps or [self.map]:
            args += ["--map", m]
        for name, value in self.values.items():
            args += ["--set", "%s=%s" % (name, value)]
        return disttool.main(args)

    def read_out(self):
        with open(self.out, "rb") as f:
            data = f.read()
        self.assertNotIn(b"\n", data.replace(b"\r\n", b""), "lines end in CRLF")
        return data.decode("utf-8").replace("\r\n", "\n")

    def test_each_linked_library_has_its_notice_and_no_other(self):
        self.assertEqual(self.run_tool(), 0)
        text = self.read_out()
        for expected in ["zlib: Jean-loup Gailly and Mark Adler",
                         # Every paragraph for the crt and the default one, with the
                         # licences they name, but not the headers' paragraph.
                         "License: ZPL-2.1\n The ZPL text.", "Files: crt/misc/getopt.c",
                         "The NetBSD text.", "The ISC text.", "The Lucent text.",
                         "GCC RUNTIME LIBRARY EXCEPTION\nVersion 3.1",
                         "In Kestrun.exe."]:
            with self.subTest(expected=expected):
                self.assertIn(expected, text)
        # libpng's archive is loaded but gives no member; nothing of libjpeg is linked.
        for absent in ["PNG Reference Library", "IJG", "Independent JPEG Group",
                       "amaudio", "LGPL", "libquadmath", "GCC is free"]:
            with self.subTest(absent=absent):
                self.assertNotIn(absent, text)

    def test_a_statement_comes_with_its_library(self):
        with open(self.map, "a") as f:
            f.write("%s/lib/libjpeg.a(jdapimin.o)\n" % self.values["deps"])
        self.assertEqual(self.run_tool(), 0)
        text = self.read_out()
        self.assertIn("Based in part on the work of the Independent JPEG Group.", text)
        # The section from its heading up to the next one.
        self.assertIn("LEGAL\n=====\nIJG's terms.", text)
        self.assertNotIn("Books.", text)

    def test_programs_are_named_for_each_library(self):
        second = os.path.join(self.values["build"], "maps", "Input.dll.map")
        write(self.values["build"], "maps/Input.dll.map",
              "LOAD %s/crt2.o\nLOAD plugin.obj\n" % self.values["mingw"])
        self.assertEqual(self.run_tool([self.map, second]), 0)
        text = self.read_out()
        self.assertIn("mingw-w64 runtime\nIn Kestrun.exe and Input.dll.", text)
        self.assertIn("zlib\nIn Kestrun.exe.", text)

    def test_a_missing_notice_or_an_unclaimed_library_makes_no_file(self):
        # (what is done to the fixture: file, how, text; the fault named)
        cases = [
            # The setup did not keep a notice, or kept an empty one.
            (("deps", "licences/zlib/LICENSE"), "remove", None, "zlib/LICENSE cannot be read"),
            (("deps", "licences/zlib/LICENSE"), "w", "\n", "zlib/LICENSE is empty"),
            # The excerpt's end or the copyright file's paragraphs are gone.
            (("doc", "gcc/copyright"), "w", "GCC RUNTIME LIBRARY EXCEPTION\n",
             "starting with 'libquadmath'"),
            (("doc", "mingw/copyright"), "w", "Files: other/*\nLicense: X\n",
             "has no paragraph for * crt/"),
            # A library whose notice the table lost.
            (("ini", ""), "w", NOTICES.replace("notice = {deps}/licences/zlib/LICENSE", ""),
             "zlib is linked into Kestrun.exe but notices.ini names no notice for it"),
            # A library linked in that no section claims.
            (("build", "maps/Kestrun.exe.map"), "a", "/opt/lib/libfreetype.a(ftbase.o)\n",
             "/opt/lib/libfreetype.a is linked into Kestrun.exe but no library"),
            (("build", "maps/Kestrun.exe.map"), "remove", None, "the link map"),
        ]
        for (where, name), how, data, fault in cases:
            with self.subTest(name=name, how=how, fault=fault):
                self.tearDown()
                self.setUp()
                path = self.ini if where == "ini" else os.path.join(self.values[where], name)
                if how == "remove":
                    os.remove(path)
                else:
                    with open(path, how) as f:
                        f.write(data)
                faults = licences.licences(self.out, self.ini, [self.map], self.values)
                self.assertEqual(len(faults), 1, faults)
                self.assertIn(fault, faults[0])
                self.assertEqual(self.run_tool(), 1)
                self.assertFalse(os.path.exists(self.out))

    def test_the_projects_table_names_a_notice_for_every_library(self):
        ini = os.path.join(os.path.dirname(HERE), "notices.ini")
        values = {name: "/x/" + name for name in
                  ("source", "build", "deps", "gcc", "mingw", "doc")}
        libraries = licences.load_libraries(ini, values)
        self.assertEqual(libraries[-1].name, "ours")
        for lib in libraries[:-1]:
            with self.subTest(library=lib.name):
                self.assertTrue(lib.linked)
                self.assertTrue(lib.notices)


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
    "F11": r"\bF11\b",
    "Alt+Enter": r"\bAlt\+Enter\b",
}


def keys_named(text):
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
        self.assertTrue({"N", "C", "V", "P", "F3", "F11", "Alt+Enter"} <= in_readme, in_readme)
        self.assertEqual(sorted(in_players - in_readme), [], "only in ReadMe.txt")
        self.assertEqual(sorted(in_readme - in_players), [], "only in README.md")

    def test_both_texts_name_the_consoles_commands_as_the_application_reads_them(self):
        root = os.path.dirname(os.path.dirname(os.path.dirname(HERE)))
        with open(os.path.join(root, "data", "ReadMe.txt"), encoding="latin-1") as f:
            players = f.read()
        with open(os.path.join(root, "README.md"), encoding="utf-8") as f:
            readme = f.read()
        with open(os.path.join(root, "application", "src", "NorvikAppConsole.cpp"),
                  encoding="utf-8") as f:
            console = f.read()
        for text in (players, readme):
            for words in ("F11", "quit", "NAME=VALUE", "set", "SwitchRenderer Pentarch.dll"):
                self.assertIn(words, text)
        # The words the application compares a typed line with.
        for literal in ('"quit"', '"SwitchRenderer "', '"set"'):
            self.assertIn(literal, console)

    def test_the_players_text_names_the_licences_and_the_jpeg_groups_credit(self):
        root = os.path.dirname(os.path.dirname(os.path.dirname(HERE)))
        with open(os.path.join(root, "data", "ReadMe.txt"), encoding="latin-1") as f:
            players = " ".join(f.read().split())
        self.assertIn("Licences.txt", players)
        # libjpeg's licence asks for these words in the documentation of a binary.
        self.assertIn("based in part on the work of the Independent JPEG Group", players)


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

    # What the notice of each library linked in must say, by the archive it comes from.
    NOTICE_WORDS = {
        "libz.a": ["Jean-loup Gailly and Mark Adler", "Copyright 2017 The Chromium Authors",
                   "Neither the name of Google Inc."],
        "libpng16.a": ["PNG Reference Library License version 2"],
        "libjpeg.a": ["This software is based in part on the work of the Independent JPEG Group.",
                      "the Independent JPEG Group's\nsoftware",
                      "The Modified (3-clause) BSD License"],
        "libpthread.a": ["Files: mingw-w64-libraries/winpthreads/*",
                         "Permission is hereby granted, free of charge"],
        "libmingwex.a": ["License: ZPL-2.1", "Files: mingw-w64-crt/gdtoa/*"],
        "libstdc++.a": ["GCC RUNTIME LIBRARY EXCEPTION", "libstdc++-v3"],
        "libgcc.a": ["GCC RUNTIME LIBRARY EXCEPTION", " - libgcc"],
    }

    def test_the_zlib_notice_names_the_version_built_in(self):
        build = os.environ["KESTRUN_BUILD"]
        with open(os.path.join(build, "CMakeCache.txt"), encoding="utf-8") as f:
            deps = re.search(r"^KESTRUN_DEPS_PREFIX:PATH=(.*)$", f.read(), re.M).group(1)
        with open(os.path.join(deps, "include", "zlib.h"), encoding="latin-1") as f:
            version = re.search(r'^#define ZLIB_VERSION "([^"]+)"', f.read(), re.M).group(1)
        with open(os.path.join(build, "dist", "Licences.txt"), encoding="utf-8") as f:
            parts = f.read().replace("\r\n", "\n").split(licences.RULE)
        at = next(i for i, part in enumerate(parts) if part.strip().startswith("zlib ("))
        notice = parts[at + 1]
        self.assertIn("\nzlib version %s\n" % version, notice)
        # No other release named: the licence under it is the one of the header built.
        self.assertEqual(re.findall(r"^(?:zlib )?version (\S+)", notice, re.M), [version])
        self.assertIn("Copyright (C) 1995-", notice)

    def test_the_licences_hold_the_notice_of_every_library_linked_in(self):
        build = os.environ["KESTRUN_BUILD"]
        maps = {p: os.path.join(build, "maps", p + ".map")
                for p in ("Kestrun.exe", "Pentarch.dll", "Harrowgate.dll")}
        linked = {p: {os.path.basename(f) for f in licences.linked_files(m, build)}
                  for p, m in maps.items()}
        # The maps are read: the game holds the three image libraries and the runtimes.
        for archive in ("libz.a", "libpng16.a", "libjpeg.a", "libstdc++.a", "libmingwex.a",
                        "libpthread.a", "crt2.o"):
            self.assertIn(archive, linked["Kestrun.exe"])
        with open(os.path.join(build, "dist", "Licences.txt"), "rb") as f:
            data = f.read()
        with zipfile.ZipFile(os.path.join(build, "Kestrun-1.0-win64.zip")) as z:
            self.assertEqual(z.read("Licences.txt"), data, "the zip's Licences.txt")
        text = data.decode("utf-8").replace("\r\n", "\n")
        for program, archives in linked.items():
            for archive in sorted(archives & set(self.NOTICE_WORDS)):
                for words in self.NOTICE_WORDS[archive]:
                    with self.subTest(program=program, archive=archive, words=words):
                        self.assertTrue(words in text, "not in Licences.txt")


if __name__ == "__main__":
    unittest.main()
