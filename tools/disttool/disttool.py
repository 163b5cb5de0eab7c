#!/usr/bin/env python3
"""The files the game loads from its folder (dist/), checked and packed for players.

  disttool.py files DIST [--level NAME ...]
      prints, one a line, every file of DIST the game reads: the asset project, each file
      it names, and the levels (NAME, every level in data/, the next level of each)
  disttool.py check DIST [--level NAME ...]
      the same list; names each file that is missing and exits 1 when any is
  disttool.py package DIST OUT.zip --strip STRIP --program FILE [--program FILE ...]
                     [--text FILE ...] [--level NAME ...]
      a zip for players: the programs stripped (STRIP is the cross strip tool), the listed
      content, and the players' texts; nothing else of DIST (benchmarks, test files)
  disttool.py licences OUT --notices INI --map MAP [--map MAP ...] [--set NAME=VALUE ...]
      the notices of every library the programs' linker maps show linked in (see
      licences.py and notices.ini)

Only Python's own modules. A level file is read as the game reads its header chunk
(id 1: u32 width, u32 height, string title, string next level; strings are a u32 byte
count and the bytes).
"""

import argparse
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ElementTree
import zipfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from toolsupport import replacing  # noqa: E402
import licences  # noqa: E402

PROJECT = "Kestrun.assetproject"
# The next-level name that ends the chain (the closing screen).
CHAIN_END = "done"


def level_file(name):
    return "data/%s.dat" % name


def next_level(path):
    """The next-level name in a level file's header; None when the file has none."""
    try:
        with open(path, "rb") as f:
            data = f.read()
    except OSError:
        return None
    at = 0
    while at + 6 <= len(data):
        chunk, length = struct.unpack_from("<HI", data, at)
        body = data[at + 6:at + 6 + length]
        at += 6 + length
        if chunk != 1:
            continue
        if len(body) < 12:
            return None
        pos = 8
        strings = []
        for _ in range(2):
            if pos + 4 > len(body):
                return None
            (n,) = struct.unpack_from("<I", body, pos)
            pos += 4
            if pos + n > len(body):
                return None
            strings.append(body[pos:pos + n].decode("latin-1"))
            pos += n
        return strings[1]
    return None


def project_files(dist):
    """Files named by the asset project (File attributes), as paths relative to dist."""
    root = ElementTree.parse(os.path.join(dist, PROJECT)).getroot()
    files = []
    for element in root.iter():
        name = element.get("File")
        if name:
            files.append(name.replace("\\", "/"))
    return files


def needed_files(dist, levels):
    """(every file the game reads from dist, in a stable order; problems found)."""
    problems = []
    files = [PROJECT]
    if os.path.isfile(os.path.join(dist, PROJECT)):
        try:
            files += project_files(dist)
        except ElementTree.ParseError as e:
            problems.append("%s cannot be read: %s" % (PROJECT, e))
    # The levels the code names, every level built, and each one's next level.
    names = list(levels)
    data = os.path.join(dist, "data")
    if os.path.isdir(data):
        names += sorted(f[:-4] for f in os.listdir(data) if f.endswith(".dat"))
    seen = set()
    while names:
        name = names.pop(0)
        if name in seen:
            continue
        seen.add(name)
        files.append(level_file(name))
        following = next_level(os.path.join(dist, level_file(name)))
        if following and following != CHAIN_END:
            names.append(following)
    unique = []
    for f in files:
        if f not in unique:
            unique.append(f)
    return unique, problems


def missing_files(dist, levels):
    files, problems = needed_files(dist, levels)
    return problems + ["%s is missing" % f for f in files
                       if not os.path.isfile(os.path.join(dist, f))]


def package(dist, out, strip, programs, texts, levels):
    files, problems = needed_files(dist, levels)
    missing = problems + ["%s is missing" % f for f in files + programs
                          if not os.path.isfile(os.path.join(dist, f))]
    missing += ["%s is missing" % text for text in texts if not os.path.isfile(text)]
    if missing:
        return missing
    inputs = [os.path.join(dist, f) for f in files + programs] + [os.path.abspath(__file__)]
    inputs += texts
    if os.path.isfile(out) and os.path.getmtime(out) >= max(os.path.getmtime(f) for f in inputs):
        return []
    work = tempfile.mkdtemp(prefix="kestrun-package-")
    try:
        stripped = {}
        for program in programs:
            target = os.path.join(work, os.path.basename(program))
            shutil.copyfile(os.path.join(dist, program), target)
            result = subprocess.run([strip, "--strip-all", target])
            if result.returncode != 0:
                return ["%s could not strip %s" % (strip, program)]
            stripped[program] = target
        with replacing(out) as partial:
            with zipfile.ZipFile(partial, "w", zipfile.ZIP_DEFLATED) as z:
                for program in programs:
                    z.write(stripped[program], program)
                for f in files:
                    z.write(os.path.join(dist, f), f)
                for text in texts:
                    z.write(text, os.path.basename(text))
    finally:
        shutil.rmtree(work, ignore_errors=True)
    return []


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    sub = parser.add_subparsers(dest="command", required=True)
    for command in ("files", "check", "package"):
        p = sub.add_parser(command)
        p.add_argument("dist")
        if command == "package":
            p.add_argument("out")
            p.add_argument("--strip", required=True)
            p.add_argument("--program", action="append", default=[], required=True)
            p.add_argument("--text", action="append", default=[])
        p.add_argument("--level", action="append", default=[])
    p = sub.add_parser("licences")
    p.add_argument("out")
    p.add_argument("--notices", required=True)
    p.add_argument("--map", action="append", default=[], required=True)
    p.add_argument("--set", action="append", default=[], metavar="NAME=VALUE")
    args = parser.parse_args(argv)
    if args.command == "licences":
        values = dict(v.split("=", 1) for v in args.set if "=" in v)
        faults = licences.licences(args.out, args.notices, args.map, values)
        for fault in faults:
            print("disttool: %s: %s" % (args.out, fault), file=sys.stderr)
        return 1 if faults else 0
    if args.command == "files":
        files, problems = needed_files(args.dist, args.level)
        for f in files:
            print(f)
        for p in problems:
            print("disttool: %s" % p, file=sys.stderr)
        return 1 if problems else 0
    if args.command == "check":
        faults = missing_files(args.dist, args.level)
    else:
        faults = package(args.dist, args.out, args.strip, args.program, args.text, args.level)
    for fault in faults:
        print("disttool: %s: %s" % (args.dist, fault), file=sys.stderr)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
