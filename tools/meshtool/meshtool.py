#!/usr/bin/env python3
"""Writes a mesh file (magic 0xABCD, chunk list) from a readable text source.

Usage: meshtool.py SOURCE.mesh.txt OUTPUT.mesh

One statement a line; '#' starts a comment. Numbers are decimal or 0x hexadecimal.
  vertex X Y Z                      a vertex (numbered from 1 in file order)
  face A B C [VALUE]                a triangle over vertices A, B, C (counted from 1)
  normals K X Y Z X Y Z X Y Z       corner normals of face K (counted from 1)
  uv K TU0 TV0 TU1 TV1 TU2 TV2      corner texture coordinates of face K
  rgb K R G B R G B R G B           opaque corner colours of face K
  colors K C0 C1 C2                 corner colours 0xAARRGGBB of face K
  values K V0 V1 V2                 the three spare values of face K
  flat                              every face gets its geometric normal on all corners
Lit meshes need normals: without them the renderer draws them black. Any fault is
reported with its line number and the output file is left untouched.
"""

import os
import struct
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from toolsupport import ToolError, write_file  # noqa: E402

MAGIC = 0xABCD
CHUNK_VERTICES = 0xA200
CHUNK_FACES = 0xA300
CHUNK_FACE_RGB = 0xF002
CHUNK_FACE_NORMALS = 0xF004
CHUNK_FACE_TEXCOORDS = 0xF006
CHUNK_FACE_COLORS = 0xF012
CHUNK_FACE_VALUES = 0xF013
CHUNK_END = 0xFFFF



def number(text, line, kind=float):
    try:
        if kind is int:
            return int(text, 0)
        return float(text)
    except ValueError:
        raise ToolError("line %d: '%s' is not a number" % (line, text))


def chunk(chunk_id, payload):
    return struct.pack("<HI", chunk_id, len(payload)) + payload


def cross_normal(a, b, c):
    u = [b[i] - a[i] for i in range(3)]
    v = [c[i] - a[i] for i in range(3)]
    n = [u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]]
    length = sum(x * x for x in n) ** 0.5
    return [x / length for x in n] if length > 0 else n


def parse(lines):
    vertices, faces, extras = [], [], []
    flat = False
    counts = {"vertex": 3, "normals": 10, "uv": 7, "rgb": 10, "colors": 4, "values": 4}
    for no, raw in enumerate(lines, 1):
        words = raw.split("#", 1)[0].split()
        if not words:
            continue
        op, args = words[0], words[1:]
        if op == "flat" and not args:
            flat = True
            continue
        if op == "face":
            if len(args) not in (3, 4):
                raise ToolError("line %d: face takes 3 corners and an optional value" % no)
            corners = [number(a, no, int) for a in args[:3]]
            for k in corners:
                if not 1 <= k <= len(vertices):
                    raise ToolError("line %d: vertex %d is not defined yet" % (no, k))
            value = number(args[3], no, int) if len(args) == 4 else 0
            faces.append((corners, value))
            continue
        if op not in counts:
            raise ToolError("line %d: unknown statement '%s'" % (no, op))
        if len(args) != counts[op]:
            raise ToolError("line %d: %s takes %d numbers" % (no, op, counts[op]))
        if op == "vertex":
            vertices.append([number(a, no) for a in args])
            continue
        k = number(args[0], no, int)
        if not 1 <= k <= len(faces):
            raise ToolError("line %d: face %d is not defined yet" % (no, k))
        kind = float if op in ("normals", "uv") else int
        extras.append((op, k, [number(a, no, kind) for a in args[1:]], no))
    return vertices, faces, extras, flat


def build(vertices, faces, extras, flat):
    out = bytearray(struct.pack("<HII", MAGIC, 0, 0))
    payload = struct.pack("<I", len(vertices))
    for v in vertices:
        payload += struct.pack("<3f", *v)
    out += chunk(CHUNK_VERTICES, payload)
    payload = struct.pack("<I", len(faces))
    for corners, value in faces:
        payload += struct.pack("<4I", corners[0], corners[1], corners[2], value & 0xFFFFFFFF)
    out += chunk(CHUNK_FACES, payload)
    if flat:
        for k, (corners, _) in enumerate(faces, 1):
            n = cross_normal(*[vertices[c - 1] for c in corners])
            out += chunk(CHUNK_FACE_NORMALS, struct.pack("<I9f", k, *(n * 3)))
    for op, k, values, no in extras:
        if op == "normals":
            out += chunk(CHUNK_FACE_NORMALS, struct.pack("<I9f", k, *values))
        elif op == "uv":
            out += chunk(CHUNK_FACE_TEXCOORDS, struct.pack("<I6f", k, *values))
        elif op == "rgb":
            if any(not 0 <= x <= 255 for x in values):
                raise ToolError("line %d: colour parts run from 0 to 255" % no)
            out += chunk(CHUNK_FACE_RGB, struct.pack("<I9B", k, *values))
        elif op == "colors":
            out += chunk(CHUNK_FACE_COLORS, struct.pack("<I3I", k, *[x & 0xFFFFFFFF for x in values]))
        elif op == "values":
            out += chunk(CHUNK_FACE_VALUES, struct.pack("<I3I", k, *[x & 0xFFFFFFFF for x in values]))
    out += chunk(CHUNK_END, b"")
    return bytes(out)


def main(argv):
    if len(argv) != 3:
        sys.stderr.write(__doc__)
        return 2
    with open(argv[1], encoding="utf-8") as f:
        data = build(*parse(f.read().splitlines()))
    out_dir = os.path.dirname(argv[2])
    if out_dir:
        os.makedirs(out_dir, exist_ok=True)
    write_file(argv[2], data)
    return 0


if __name__ == "__main__":
    try:
        sys.exit(main(sys.argv))
    except (ToolError, OSError, struct.error) as e:
        sys.stderr.write("meshtool: %s\n" % e)
        sys.exit(1)
