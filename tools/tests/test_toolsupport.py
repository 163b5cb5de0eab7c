"""The tools' shared writers: a PNG that a strict reader accepts with the exact pixels, and
an output that is either wholly replaced or left as it was."""

import os
import struct
import sys
import tempfile
import unittest
import zlib

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))

import toolsupport  # noqa: E402


def read_png(data):
    """The width, height, colour fields and pixel rows of a PNG, every CRC checked."""
    assert data[:8] == b"\x89PNG\r\n\x1a\n", "signature"
    at, chunks = 8, []
    while at < len(data):
        length, = struct.unpack(">I", data[at:at + 4])
        tag, body = data[at + 4:at + 8], data[at + 8:at + 8 + length]
        crc, = struct.unpack(">I", data[at + 8 + length:at + 12 + length])
        assert zlib.crc32(tag + body) & 0xFFFFFFFF == crc, tag
        chunks.append((tag, body))
        at += 12 + length
    assert [t for t, _ in chunks][0] == b"IHDR" and chunks[-1] == (b"IEND", b"")
    width, height, depth, kind, method, filters, interlace = struct.unpack(">IIBBBBB",
                                                                         chunks[0][1])
    rows = zlib.decompress(b"".join(b for t, b in chunks if t == b"IDAT"))
    return width, height, (depth, kind, method, filters, interlace), rows


class PngTest(unittest.TestCase):
    def test_pixels_come_back_exactly(self):
        # 3 x 2 with alpha 0, 255 and a part value, so no channel is dropped or reordered.
        pixels = bytes([255, 0, 0, 255, 0, 255, 0, 128, 0, 0, 255, 0,
                        1, 2, 3, 4, 250, 251, 252, 253, 0, 0, 0, 0])
        width, height, fields, rows = read_png(toolsupport.png_bytes(3, 2, pixels))
        self.assertEqual((width, height), (3, 2))
        self.assertEqual(fields, (8, 6, 0, 0, 0))  # 8-bit RGBA, not interlaced
        self.assertEqual(rows, b"\0" + pixels[:12] + b"\0" + pixels[12:])

    def test_a_wrong_pixel_count_is_refused(self):
        for width, height, size in ((2, 2, 15), (2, 2, 17), (0, 5, 4)):
            with self.subTest(size=size):
                with self.assertRaises(toolsupport.ToolError):
                    toolsupport.png_bytes(width, height, bytes(size))


class ReplacingTest(unittest.TestCase):
    def test_the_output_is_replaced_or_left_as_it_was(self):
        with tempfile.TemporaryDirectory() as folder:
            target = os.path.join(folder, "out.bin")
            with open(target, "wb") as f:
                f.write(b"old")
            with self.assertRaises(RuntimeError):
                with toolsupport.replacing(target) as temporary:
                    with open(temporary, "wb") as f:
                        f.write(b"half")
                    raise RuntimeError("the tool failed midway")
            with open(target, "rb") as f:
                self.assertEqual(f.read(), b"old")
            toolsupport.write_file(target, b"new")
            with open(target, "rb") as f:
                self.assertEqual(f.read(), b"new")
            self.assertEqual(os.listdir(folder), ["out.bin"])  # no partial file is left

    def test_a_write_that_cannot_start_leaves_nothing(self):
        with tempfile.TemporaryDirectory() as folder:
            target = os.path.join(folder, "missing", "out.bin")
            with self.assertRaises(OSError):
                toolsupport.write_file(target, b"data")
            self.assertEqual(os.listdir(folder), [])


if __name__ == "__main__":
    unittest.main()
