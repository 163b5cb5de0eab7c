#!/usr/bin/env python3
"""Builds a text database file (version 4) from a readable JSON source.

Usage: dbtool.py SOURCE.json OUTPUT.db

The source format is described in README.md beside this script. Any fault in the source
is reported with its place and the output file is left untouched.
"""

import json
import os
import struct
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from toolsupport import ToolError, write_file  # noqa: E402

MAGIC = 0x1234
VERSION = 4
TYPE_SIMPLE = 0
TYPE_KEY = 1
TAG_SIMPLE = 1
TAG_KEY = 0x100
U32_MAX = 0xFFFFFFFF

TYPE_NAMES = {"simple": TYPE_SIMPLE, "key": TYPE_KEY}
TOP_FIELDS = {"encoding", "current_column", "tables"}
TABLE_FIELDS = {"name", "type", "columns", "rows"}



def _u32(value):
    return struct.pack("<I", value)


def _string(data):
    if len(data) > U32_MAX:
        raise ToolError("text longer than 4 GB")
    return _u32(len(data)) + data


def _encode(text, encoding, where):
    if not isinstance(text, str):
        raise ToolError("%s: expected a text, got %s" % (where, json.dumps(text)))
    try:
        return text.encode(encoding)
    except UnicodeEncodeError as error:
        raise ToolError("%s: %r cannot be written in %s (%s)" % (where, text, encoding, error.reason))


def _unsigned(value, where):
    # bool is an int in Python; true and false are no column ids.
    if isinstance(value, bool) or not isinstance(value, int) or not 0 <= value <= U32_MAX:
        raise ToolError("%s: expected a number from 0 to %d, got %s" % (where, U32_MAX, json.dumps(value)))
    return value


def _check_fields(obj, allowed, where):
    if not isinstance(obj, dict):
        raise ToolError("%s: expected an object" % where)
    unknown = sorted(set(obj) - allowed)
    if unknown:
        raise ToolError("%s: unknown field %s" % (where, ", ".join(unknown)))


def _reject_duplicate_fields(pairs):
    seen = {}
    for name, value in pairs:
        if name in seen:
            raise ToolError("field %r given twice" % name)
        seen[name] = value
    return seen


def _table(table, encoding, where):
    _check_fields(table, TABLE_FIELDS, where)
    for field in ("name", "type", "columns"):
        if field not in table:
            raise ToolError("%s: missing field %r" % (where, field))
    name = _encode(table["name"], encoding, where + ".name")
    kind = table["type"]
    if kind not in TYPE_NAMES:
        raise ToolError("%s.type: expected \"simple\" or \"key\", got %s" % (where, json.dumps(kind)))
    kind = TYPE_NAMES[kind]

    columns = table["columns"]
    if not isinstance(columns, list):
        raise ToolError("%s.columns: expected a list of column ids" % where)
    ids = [_unsigned(c, "%s.columns[%d]" % (where, i)) for i, c in enumerate(columns)]
    if len(set(ids)) != len(ids):
        raise ToolError("%s.columns: a column id is given twice" % where)

    rows = table.get("rows", [])
    if not isinstance(rows, list):
        raise ToolError("%s.rows: expected a list of rows" % where)
    if rows and not ids:
        raise ToolError("%s.rows: a table without columns holds no rows" % where)
    width = len(ids) + (1 if kind == TYPE_KEY else 0)
    cells = []
    for r, row in enumerate(rows):
        place = "%s.rows[%d]" % (where, r)
        if not isinstance(row, list) or len(row) != width:
            what = "a key and %d texts" % len(ids) if kind == TYPE_KEY else "%d texts" % len(ids)
            raise ToolError("%s: expected a list of %s" % (place, what))
        if kind == TYPE_KEY and isinstance(row[0], int) and not isinstance(row[0], bool):
            # The engine looks captions up by number through the key's decimal text.
            if row[0] < 0:
                raise ToolError("%s[0]: a numeric key must not be negative" % place)
            row = [str(row[0])] + row[1:]
        cells.append([_encode(text, encoding, "%s[%d]" % (place, i)) for i, text in enumerate(row)])

    # Columns are stored in id order, as the tables keep and save them.
    order = sorted(range(len(ids)), key=lambda i: ids[i])
    out = [_u32(kind), _string(name)]
    if kind == TYPE_SIMPLE:
        out += [_u32(TAG_SIMPLE), _u32(len(ids)), _u32(len(cells))]
        for c in order:
            out.append(_u32(ids[c]))
            out += [_string(row[c]) for row in cells]
    else:
        keys = [row[0] for row in cells]
        if len(set(keys)) != len(keys):
            duplicate = next(k for k in keys if keys.count(k) > 1)
            raise ToolError("%s.rows: key %r is given twice" % (where, duplicate.decode(encoding)))
        # Keys go in byte order in every column: the loader maps a key to its entry by
        # position, so all columns must list the keys alike.
        cells.sort(key=lambda row: row[0])
        out += [_u32(TAG_KEY), _u32(len(ids)), _u32(len(cells))]
        for c in order:
            out.append(_u32(ids[c]))
            for row in cells:
                out += [_string(row[0]), _string(row[c + 1])]
    return name, b"".join(out)


def build(source):
    """Returns the database file bytes for a parsed source object."""
    _check_fields(source, TOP_FIELDS, "source")
    encoding = source.get("encoding", "latin-1")
    if not isinstance(encoding, str):
        raise ToolError("encoding: expected a codec name")
    try:
        "".encode(encoding)
    except LookupError:
        raise ToolError("encoding: unknown codec %r" % encoding)
    current = _unsigned(source.get("current_column", 0), "current_column")
    tables = source.get("tables", [])
    if not isinstance(tables, list):
        raise ToolError("tables: expected a list of tables")

    bodies = []
    names = set()
    for t, table in enumerate(tables):
        name, body = _table(table, encoding, "tables[%d]" % t)
        # A later table of the same name would silently replace the earlier one.
        if name in names:
            raise ToolError("tables[%d].name: table %r is given twice" % (t, name.decode(encoding)))
        names.add(name)
        bodies.append(body)
    return b"".join([_u32(MAGIC), _u32(VERSION), _u32(current), _u32(len(bodies))] + bodies)


def main(argv):
    if len(argv) != 3:
        sys.stderr.write("usage: dbtool.py SOURCE.json OUTPUT.db\n")
        return 2
    source_path, output_path = argv[1], argv[2]
    try:
        with open(source_path, "r", encoding="utf-8") as f:
            source = json.load(f, object_pairs_hook=_reject_duplicate_fields)
        data = build(source)
    except (OSError, ValueError, ToolError) as error:
        sys.stderr.write("dbtool: %s: %s\n" % (source_path, error))
        return 1
    try:
        write_file(output_path, data)
    except OSError as error:
        sys.stderr.write("dbtool: %s: %s\n" % (output_path, error))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
