"""What the content tools share: their error, the output written beside its target and
moved over it in one step, and the PNG writer.

Python 3 only, no other modules. Each tool finds this file one folder above its own.
"""

import contextlib
import os
import struct
import zlib


class ToolError(Exception):
    """A fault in a tool's source or arguments: reported with its place, exit status 1."""


@contextlib.contextmanager
def replacing(path):
    """Yields the name of a file beside path to write the output to. When the block ends
    normally that file replaces path in one step, so a reader never finds half a file;
    when it raises, the partial file is removed and path is left as it was."""
    temporary = path + ".tmp"
    try:
        yield temporary
        os.replace(temporary, path)
    except BaseException:
        with contextlib.suppress(OSError):
            os.remove(temporary)
        raise


def write_file(path, data):
    """The bytes data as the file path, replacing it in one step."""
    with replacing(path) as temporary:
        with open(temporary, "wb") as f:
            f.write(data)


def png_bytes(width, height, rgba):
    """A PNG file of 8-bit RGBA pixels (colour type 6), rows top first without filters;
    rgba holds width * height * 4 bytes, red first."""
    stride = width * 4
    if len(rgba) != stride * height:
        raise ToolError("%d bytes are no %dx%d RGBA picture" % (len(rgba), width, height))
    rows = b"".join(b"\0" + bytes(rgba[y * stride:(y + 1) * stride]) for y in range(height))

    def chunk(tag, data):
        body = tag + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
            chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b""))


def write_png(path, width, height, rgba):
    """png_bytes(width, height, rgba) as the file path, replacing it in one step."""
    write_file(path, png_bytes(width, height, rgba))
