#!/usr/bin/python3
"""Makes the GIF, ICO, IGF, JPEG and PNG test fixtures of imaging/tests/data.

Run from anywhere with Debian's python3 (python3-pil), ImageMagick's convert, netpbm and
icoutils' icotool on the path:  /usr/bin/python3 tools/imagefixtures/make_fixtures_2.py

Every picture is made by a real tool (ImageMagick, PIL, netpbm, icotool), or, for what the
tools cannot write the way a test needs (a GIF stream that defers its clear code, our own
IGF files), by the small writers below. Beside each fixture goes its reference decode,
taken from the tools: NAME.rgba holds width x height RGBA bytes, top row first. GIF files
get one reference per frame (NAME.N.rgba, the frame flattened onto the logical screen,
alpha 0 where the frame leaves the screen untouched) and NAME.txt with one line per frame:
left top width height delay interlaced gcb transparent-index (-1 for none).

The gif_save_*, gif_saveset and ico_save_* files are what our writers must produce, byte
for byte, for the pictures the tests build (same generators as the tests); the script
checks that the tools read them back as those pictures. jpeg_bench, png_bench and
png_shapes_* are inputs of the decode timings in imaging/bench.
"""

import os
import struct
import subprocess
import sys
import tempfile
import zlib

from PIL import Image

HERE = os.path.dirname(os.path.abspath(__file__))
DATA = os.path.normpath(os.path.join(HERE, '..', '..', 'imaging', 'tests', 'data'))
TMP = tempfile.mkdtemp(prefix='fixtures2-')


def out(name):
    return os.path.join(DATA, name)


def tmp(name):
    return os.path.join(TMP, name)


def run(*args):
    subprocess.run(list(args), check=True)


def write(name, data):
    with open(out(name), 'wb') as f:
        f.write(data)


def read(path):
    with open(path, 'rb') as f:
        return f.read()


def fail(text):
    sys.exit('make_fixtures_2: ' + text)


def rgba_of(im):
    return im.convert('RGBA').tobytes()


def same_visible(a, b):
    """Equal RGBA pictures, where a transparent pixel's colour does not count (the tools
    differ in what they leave there)."""
    if len(a) != len(b):
        return False
    for j in range(0, len(a), 4):
        if (a[j + 3] == 0) != (b[j + 3] == 0):
            return False
        if a[j + 3] and a[j:j + 4] != b[j:j + 4]:
            return False
    return True


# ---------------------------------------------------------------------------------------
# Generators shared with the tests (GIFTest.cpp, ICOTest.cpp): keep them in step.

def test_palette():
    return [(i, (i * 7) & 255, 255 - i) for i in range(256)]


def pattern_pixels(w, h, salt):
    return bytes(((x * 31 + y * 17 + salt * 50) & 0xFF) for y in range(h) for x in range(w))


def noise_pixels(w, h, seed):
    s = seed
    px = bytearray()
    for _ in range(w * h):
        s = (s * 1103515245 + 12345) & 0x7FFFFFFF
        px.append((s >> 16) & 0xFF)
    return bytes(px)


# ---------------------------------------------------------------------------------------
# GIF structure and LZW

def parse_gif(data):
    """Block structure of a GIF: screen size and per frame its descriptor and GCB."""
    w, h, packed = struct.unpack_from('<HHB', data, 6)
    pos = 13
    if packed & 0x80:
        pos += 3 * (2 << (packed & 7))
    frames, gcb = [], None
    while pos < len(data):
        b = data[pos]
        pos += 1
        if b == 0x3B:
            break
        if b == 0x21:
            label = data[pos]
            pos += 1
            if label == 0xF9:
                flags, delay, ti = struct.unpack_from('<BHB', data, pos + 1)
                gcb = (flags, delay, ti)
            while data[pos]:
                pos += data[pos] + 1
            pos += 1
        elif b == 0x2C:
            left, top, fw, fh, p = struct.unpack_from('<HHHHB', data, pos)
            pos += 9
            if p & 0x80:
                pos += 3 * (2 << (p & 7))
            pos += 1
            while data[pos]:
                pos += data[pos] + 1
            pos += 1
            frames.append(dict(left=left, top=top, w=fw, h=fh, interlaced=(p >> 6) & 1,
                               local=(p >> 7) & 1, gcb=gcb is not None,
                               delay=gcb[1] if gcb else 0,
                               ti=gcb[2] if gcb and gcb[0] & 1 else -1))
            gcb = None
        else:
            fail('unexpected GIF block 0x%02X' % b)
    return w, h, packed, frames


class BitWriter:
    def __init__(self):
        self.acc, self.bits, self.bytes = 0, 0, bytearray()

    def put(self, code, size):
        self.acc |= code << self.bits
        self.bits += size
        while self.bits >= 8:
            self.bytes.append(self.acc & 0xFF)
            self.acc >>= 8
            self.bits -= 8

    def finish(self):
        if self.bits:
            self.bytes.append(self.acc & 0xFF)
        self.acc = self.bits = 0
        return bytes(self.bytes)


def sub_blocks(data):
    res = bytearray()
    for i in range(0, len(data), 255):
        chunk = data[i:i + 255]
        res.append(len(chunk))
        res += chunk
    return bytes(res)


def lzw_encode(pixels, m, defer_clear_after=None):
    """GIF LZW as our encoder writes it: clear first, then a clear (at 12 bits) whenever a
    string finds the table full.
    With defer_clear_after set, a full table is kept (no new entries, 12-bit codes) for
    that many codes before the clear, as some encoders do."""
    clear, end = 1 << m, (1 << m) + 1
    bw = BitWriter()
    table, nxt, size = {}, clear + 2, m + 1
    bw.put(clear, size)
    deferred = 0
    cur = None
    for byte in pixels:
        if cur is None:
            cur = byte
            continue
        key = (cur, byte)
        if key in table:
            cur = table[key]
            continue
        bw.put(cur, size)
        if nxt < 4096:
            table[key] = nxt
            if nxt > (1 << size) - 1:
                size += 1
            nxt += 1
        elif defer_clear_after is None or deferred >= defer_clear_after:
            bw.put(clear, size)
            table, nxt, size, deferred = {}, clear + 2, m + 1, 0
        else:
            deferred += 1
        cur = byte
    if cur is not None:
        bw.put(cur, size)
    bw.put(end, size)
    return bw.finish()


def gif_palette_bytes(pal):
    return bytes(c for e in pal for c in e)


def gif_save_bytes(w, h, pixels, pal, key):
    """What CFormatGIF::Save writes for a format-1 picture."""
    res = bytearray(b'GIF89a' + struct.pack('<HHBBB', w, h, 0xF7, 0, 0))
    res += gif_palette_bytes(pal)
    if key is not None:
        res += bytes([0x21, 0xF9, 0x04, 0x05, 0, 0, key & 0xFF, 0])
    res += b',' + struct.pack('<HHHHB', 0, 0, w, h, 0)
    res += bytes([8]) + sub_blocks(lzw_encode(pixels, 8)) + b'\x00;'
    return bytes(res)


def gif_saveset_bytes(w, h, frames):
    """What CFormatGIF::SaveSet writes: frames are (pixels, palette, key, delay_ms)."""
    res = bytearray(b'GIF89a' + struct.pack('<HHBBB', w, h, 0xF7, 0, 0))
    res += gif_palette_bytes(frames[0][1])
    res += b'\x21\xFF\x0BNETSCAPE2.0\x03\x01\x00\x00\x00'
    for pixels, pal, key, delay in frames:
        flags = 0x09 if key is not None else 0x08
        res += bytes([0x21, 0xF9, 0x04, flags]) + struct.pack('<H', delay // 10)
        res += bytes([(key or 0) & 0xFF, 0])
        res += b',' + struct.pack('<HHHHB', 0, 0, w, h, 0x87) + gif_palette_bytes(pal)
        res += bytes([8]) + sub_blocks(lzw_encode(pixels, 8)) + b'\x00'
    res += b';'
    return bytes(res)


def indexed_rgba(pixels, pal, key=None):
    res = bytearray()
    for p in pixels:
        r, g, b = pal[p]
        res += bytes([r, g, b, 0 if key is not None and p == key else 255])
    return bytes(res)


def write_gif_refs(name):
    data = read(out(name + '.gif'))
    w, h, _, frames = parse_gif(data)
    lines = []
    for i, f in enumerate(frames):
        lines.append('%d %d %d %d %d %d %d %d' % (f['left'], f['top'], f['w'], f['h'],
                                                f['delay'], f['interlaced'], int(f['gcb']),
                                                f['ti']))
        ref = subprocess.run(['convert', '%s[%d]' % (out(name + '.gif'), i), '-background',
                              'none', '-flatten', '-depth', '8', 'rgba:-'],
                             check=True, capture_output=True).stdout
        if len(ref) != w * h * 4:
            fail('%s frame %d: ImageMagick gave %d bytes' % (name, i, len(ref)))
        write('%s.%d.rgba' % (name, i), ref)
    with open(out(name + '.txt'), 'w') as f:
        f.write('\n'.join(lines) + '\n')
    return w, h, frames


def same_as_pil(name, frame=0):
    """PIL's decode of a single-frame GIF must agree with ImageMagick's reference."""
    im = Image.open(out(name + '.gif'))
    im.seek(frame)
    if not same_visible(rgba_of(im), read(out('%s.%d.rgba' % (name, frame)))):
        fail('%s: PIL and ImageMagick disagree' % name)


def make_gifs():
    # Interlaced, two frames: the pass order restarts for the second image.
    a = Image.new('RGB', (13, 10))
    b = Image.new('RGB', (13, 10))
    for y in range(10):
        for x in range(13):
            a.putpixel((x, y), (y * 25, x * 19, 40))
            b.putpixel((x, y), (200, y * 25, x * 19))
    a.save(tmp('i0.png'))
    b.save(tmp('i1.png'))
    run('convert', '-delay', '0', tmp('i0.png'), tmp('i1.png'), '-interlace', 'GIF',
        out('gif_interlaced.gif'))
    w, h, frames = write_gif_refs('gif_interlaced')
    if len(frames) != 2 or not all(f['interlaced'] for f in frames):
        fail('gif_interlaced: expected two interlaced frames')

    # Animation: a full first frame, a 10 x 10 frame at (5, 5) with transparent pixels and
    # its own colour table, a small opaque frame near the corner; delays 7, 12 and 0.
    f0 = Image.new('RGB', (20, 20))
    for y in range(20):
        for x in range(20):
            f0.putpixel((x, y), ((x // 4) * 50, (y // 4) * 50, 100))
    f0.save(tmp('a0.png'))
    f1 = Image.new('RGBA', (10, 10))
    for y in range(10):
        for x in range(10):
            f1.putpixel((x, y), (0, 0, 0, 0) if (x + y) % 3 == 0 else (250, x * 25, y * 25, 255))
    f1.save(tmp('a1.png'))
    f2 = Image.new('RGB', (7, 5))
    for y in range(5):
        for x in range(7):
            f2.putpixel((x, y), (x * 30, 255, y * 60))
    f2.save(tmp('a2.png'))
    run('convert', '-dispose', 'none', '-delay', '7', '-page', '20x20+0+0', tmp('a0.png'),
        '-delay', '12', '-page', '20x20+5+5', tmp('a1.png'),
        '-delay', '0', '-page', '20x20+12+14', tmp('a2.png'), '-loop', '0',
        out('gif_anim.gif'))
    w, h, frames = write_gif_refs('gif_anim')
    if (w, h) != (20, 20) or len(frames) != 3:
        fail('gif_anim: unexpected structure')
    if (frames[1]['left'], frames[1]['top'], frames[1]['w'], frames[1]['h']) != (5, 5, 10, 10):
        fail('gif_anim: frame 1 is not 10 x 10 at (5, 5)')
    if frames[1]['ti'] < 0 or not frames[1]['local']:
        fail('gif_anim: frame 1 lacks its local table or transparency')
    if not frames[2]['gcb'] or frames[2]['ti'] >= 0:
        fail('gif_anim: frame 2 should have a GCB without transparency')

    # One frame, no graphic control block, a 16-entry global table, odd size.
    p = Image.new('P', (13, 7))
    p.putpalette([c for i in range(16) for c in (i * 16, 255 - i * 16, i * 5)])
    for y in range(7):
        for x in range(13):
            p.putpixel((x, y), (x + y * 3) % 16)
    p.save(out('gif_global.gif'), optimize=False)
    w, h, frames = write_gif_refs('gif_global')
    if frames[0]['gcb']:
        fail('gif_global: PIL wrote a graphic control block')
    same_as_pil('gif_global')

    # One frame with a transparent index through the graphic control block.
    p.save(out('gif_transparent.gif'), optimize=False, transparency=3)
    w, h, frames = write_gif_refs('gif_transparent')
    if frames[0]['ti'] != 3:
        fail('gif_transparent: transparency index missing')
    same_as_pil('gif_transparent')

    # The same picture with its table moved from the screen to the image descriptor.
    data = bytearray(read(out('gif_global.gif')))
    packed = data[10]
    table_len = 3 * (2 << (packed & 7))
    table = data[13:13 + table_len]
    rest = data[13 + table_len:]
    desc = rest.index(b',')
    rest[desc + 9] = 0x80 | (packed & 7)
    rest[desc + 10:desc + 10] = table
    data[10] = packed & 0x70
    write('gif_localonly.gif', bytes(data[:13] + rest))
    write_gif_refs('gif_localonly')
    same_as_pil('gif_localonly')
    if read(out('gif_localonly.0.rgba')) != read(out('gif_global.0.rgba')):
        fail('gif_localonly: decodes differently from gif_global')

    # A stream that fills the 4096-entry table and keeps coding without entries for 300
    # codes before its clear code (valid: a full table just stops growing).
    w, h = 64, 80
    pixels = noise_pixels(w, h, 99)
    pal = test_palette()
    res = bytearray(b'GIF89a' + struct.pack('<HHBBB', w, h, 0xF7, 0, 0))
    res += gif_palette_bytes(pal)
    res += b',' + struct.pack('<HHHHB', 0, 0, w, h, 0)
    res += bytes([8]) + sub_blocks(lzw_encode(pixels, 8, defer_clear_after=300)) + b'\x00;'
    write('gif_fullcode.gif', bytes(res))
    write_gif_refs('gif_fullcode')
    same_as_pil('gif_fullcode')
    if read(out('gif_fullcode.0.rgba')) != indexed_rgba(pixels, pal):
        fail('gif_fullcode: the tools do not decode the source pixels')

    # What our writers must produce for the tests' pictures; the tools must read them back.
    pix = pattern_pixels(13, 7, 0)
    data = gif_save_bytes(13, 7, pix, pal, 5)
    write('gif_save_key.gif', data)
    check_gif_decode('gif_save_key.gif', [indexed_rgba(pix, pal, 5)])

    pix = noise_pixels(64, 80, 7)
    data = gif_save_bytes(64, 80, pix, pal, None)
    write('gif_save_noise.gif', data)
    check_gif_decode('gif_save_noise.gif', [indexed_rgba(pix, pal)])

    frames = []
    for f, (key, delay) in enumerate([(None, 70), (3, 120), (None, 0)]):
        fpal = [((i + f * 40) & 255, (i * 7) & 255, 255 - i) for i in range(256)]
        frames.append((pattern_pixels(13, 7, f), fpal, key, delay))
    write('gif_saveset.gif', gif_saveset_bytes(13, 7, frames))
    check_gif_decode('gif_saveset.gif', [indexed_rgba(px, fp, k) for px, fp, k, _ in frames])


def check_gif_decode(name, expected):
    im = Image.open(out(name))
    for i, exp in enumerate(expected):
        im.seek(i)
        # PIL composes the frames after the first, so only ImageMagick sees them raw.
        if i == 0 and not same_visible(rgba_of(im), exp):
            fail('%s: PIL reads frame %d differently' % (name, i))
        magick = subprocess.run(['convert', '%s[%d]' % (out(name), i), '-depth', '8',
                                 'rgba:-'], check=True, capture_output=True).stdout
        if not same_visible(magick, exp):
            fail('%s: ImageMagick reads frame %d differently' % (name, i))


# ---------------------------------------------------------------------------------------
# ICO

def ico_save_bytes(w, h, pixels, pal, mask=None, key=None):
    """What CFormatIcon::Save writes for a format-1 picture."""
    res = bytearray(struct.pack('<HHH', 0, 1, 1))
    res += struct.pack('<BBBBHHII', w & 0xFF, h & 0xFF, 0, 0, 0, 0, 0, 0)
    res += struct.pack('<IiiHHIIiiII', 40, w, h * 2, 1, 8, 0, 0, 0, 0, 0, 0)
    for r, g, b in pal:
        res += bytes([b, g, r, 0])
    pad = (-w) % 4
    for y in range(h - 1, -1, -1):
        for x in range(w):
            p = pixels[y * w + x]
            res.append(p if mask is None or mask[y * w + x] else 0)
        res += bytes(pad)
    and_bytes = (w + 7) // 8
    and_row = (and_bytes + 3) // 4 * 4
    for y in range(h - 1, -1, -1):
        row = bytearray(and_row)
        for x in range(w):
            if mask is not None:
                bit = mask[y * w + x] == 0
            else:
                bit = key is not None and pixels[y * w + x] == key
            if bit:
                row[x // 8] |= 0x80 >> (x % 8)
        res += row
    struct.pack_into('<II', res, 14, len(res) - 22, 22)
    return bytes(res)


def ico_mask(w, h):
    return bytes(0 if (x + y) % 3 == 0 else 255 for y in range(h) for x in range(w))


def check_ico(name, expected):
    if not same_visible(rgba_of(Image.open(out(name))), expected):
        fail('%s: PIL reads it differently' % name)
    run('icotool', '-x', '-o', tmp('x.png'), out(name))
    if not same_visible(rgba_of(Image.open(tmp('x.png'))), expected):
        fail('%s: icotool extracts it differently' % name)


def make_icos():
    # Source: 13 x 7 (odd: the 4-bit rows end in half a byte, the AND rows in 5 bits) with
    # transparent pixels, and a 16 x 8 one for the even-width case.
    for name, (w, h) in (('odd', (13, 7)), ('even', (16, 8))):
        src = Image.new('RGBA', (w, h))
        for y in range(h):
            for x in range(w):
                if (x * 3 + y) % 5 == 0:
                    src.putpixel((x, y), (0, 0, 0, 0))
                else:
                    src.putpixel((x, y), (((x + y) % 4) * 80, ((x + y) % 4) * 40, (y % 2) * 250, 255))
        src.save(tmp(name + '.png'))
        ref = rgba_of(src)
        for bits in (4, 8, 24, 32):
            if name == 'even' and bits != 4:
                continue
            ico = 'ico_%s_%d.ico' % (name, bits)
            run('icotool', '-c', '-b', str(bits), '-o', out(ico), tmp(name + '.png'))
            dec = rgba_of(Image.open(out(ico)))
            if not same_visible(dec, ref):
                fail('%s: PIL does not decode the source picture' % ico)
            write(ico[:-4] + '.rgba', dec)
    # The 32-bit icon also in the variant whose directory leaves the bit count 0, so the
    # depth is taken from the bitmap header.
    data = bytearray(read(out('ico_odd_32.ico')))
    struct.pack_into('<H', data, 12, 0)
    write('ico_hdr_32.ico', bytes(data))

    pal = test_palette()
    pix = pattern_pixels(13, 7, 0)
    mask = ico_mask(13, 7)
    write('ico_save_mask.ico', ico_save_bytes(13, 7, pix, pal, mask=mask))
    check_ico('ico_save_mask.ico',
              bytes(c for i, p in enumerate(pix)
                    for c in (pal[p] + (255,) if mask[i] else (0, 0, 0, 0))))
    write('ico_save_key.ico', ico_save_bytes(13, 7, pix, pal, key=pix[20]))
    check_ico('ico_save_key.ico',
              bytes(c for p in pix for c in (pal[p] + (255,) if p != pix[20] else (0, 0, 0, 0))))


# ---------------------------------------------------------------------------------------
# IGF (the engine's own format; no outside tool knows it)

def igf_bytes(type_, depth, w, h, pixels, extra=None, pal=None, key=0):
    res = bytearray(struct.pack('<BBIHHI', type_, depth, 1, w, h, key)) + pixels
    if type_ in (5, 7):
        res += struct.pack('<I', len(extra)) + extra
    if type_ in (6, 7):
        res += b'\x00' + gif_palette_bytes(pal)
    return bytes(res)


def make_igfs():
    line = {8: 1, 15: 2, 16: 2, 24: 3, 32: 4}
    pal = test_palette()
    cases = [('igf_t1_d8', 1, 8), ('igf_t5_d16', 5, 16), ('igf_t6_d32', 6, 32),
             ('igf_t7_d8', 7, 8), ('igf_t1_d24', 1, 24), ('igf_t6_d15', 6, 15)]
    for name, type_, depth in cases:
        w, h = 13, 7
        px = noise_pixels(w * line[depth], h, depth + type_)
        extra = bytes(range(10, 20)) if type_ in (5, 7) else None
        write(name + '.igf', igf_bytes(type_, depth, w, h, px, extra, pal, key=0x1234))
    # Depth 4 (written by the legacy Image for 4-bit pictures): no pixel format here.
    write('igf_t1_d4.igf', igf_bytes(1, 4, 13, 7, bytes(7 * 7)))
    write('igf_t3.igf', igf_bytes(3, 8, 13, 7, bytes(91)))


# ---------------------------------------------------------------------------------------
# JPEG and PNG

def make_source_rgb(w, h):
    im = Image.new('RGB', (w, h))
    for y in range(h):
        for x in range(w):
            im.putpixel((x, y), ((x * 19) & 255, (y * 36) & 255, ((x + y) * 11) & 255))
    return im


def make_jpegs():
    src = make_source_rgb(13, 7)
    src.save(tmp('src.png'))
    run('convert', tmp('src.png'), '-quality', '85', out('jpeg_colour.jpg'))
    run('convert', tmp('src.png'), '-quality', '90', '-sampling-factor', '1x1',
        '-interlace', 'JPEG', out('jpeg_progressive.jpg'))
    run('convert', tmp('src.png'), '-colorspace', 'Gray', '-quality', '85', out('jpeg_grey.jpg'))
    run('convert', tmp('src.png'), '-colorspace', 'CMYK', '-quality', '90', out('jpeg_cmyk.jpg'))
    for name in ('jpeg_colour', 'jpeg_progressive', 'jpeg_grey'):
        im = Image.open(out(name + '.jpg'))
        if name == 'jpeg_grey' and im.mode != 'L':
            fail('jpeg_grey is not a one-component file')
        write(name + '.rgba', rgba_of(im))
    # CMYK: PIL undoes the inversion of Adobe files; the reference takes its ink values
    # through the codec's conversion, red = (255 - C) x (255 - K) / 255, rounded.
    im = Image.open(out('jpeg_cmyk.jpg'))
    if im.mode != 'CMYK':
        fail('jpeg_cmyk is not CMYK')
    ref = bytearray()
    for c, m, y, k in im.getdata():
        ref += bytes([((255 - c) * (255 - k) + 127) // 255, ((255 - m) * (255 - k) + 127) // 255,
                      ((255 - y) * (255 - k) + 127) // 255, 255])
    write('jpeg_cmyk.rgba', bytes(ref))


def png_ihdr(path):
    data = read(path)
    w, h, depth, ctype, _, _, interlace = struct.unpack_from('>IIBBBBB', data, 16)
    chunks = []
    pos = 8
    while pos < len(data):
        n, kind = struct.unpack_from('>I4s', data, pos)
        chunks.append(kind)
        pos += 12 + n
    return depth, ctype, interlace, chunks


def png_reference(path):
    """PIL's decode, reduced to 8 bits the way the codec's libpng set-up does (high byte)."""
    im = Image.open(path)
    if im.mode in ('I', 'I;16', 'I;16B'):
        vals = list(im.getdata())
        return bytes(c for v in vals for c in (v >> 8, v >> 8, v >> 8, 255))
    return rgba_of(im)


def make_pngs():
    src = make_source_rgb(13, 7)
    src.save(tmp('src.png'))
    alpha = Image.new('L', (13, 7))
    for y in range(7):
        for x in range(13):
            alpha.putpixel((x, y), (x * 20 + y * 9) & 255)
    rgba = src.copy()
    rgba.putalpha(alpha)
    rgba.save(tmp('srca.png'))
    grey = src.convert('L')
    grey.save(tmp('grey.png'))
    # Below 8 bits the writer needs grey levels it can store exactly.
    for bits in (1, 2, 4):
        top = (1 << bits) - 1
        levels = grey.point(lambda v: (v * top + 127) // 255 * (255 // top))
        levels.save(tmp('grey%d.png' % bits))
    ga = Image.merge('LA', (grey, alpha))
    ga.save(tmp('ga.png'))

    def im_png(name, source, *opts):
        # Without the time chunks the files come out the same on every run.
        run('convert', tmp(source), *opts, '-define', 'png:exclude-chunks=date,time',
            out(name + '.png'))

    im_png('png_grey8', 'grey.png', '-define', 'png:color-type=0', '-define', 'png:bit-depth=8')
    # ImageMagick will not write grey below 8 bits; netpbm's pnmtopng picks the depth from
    # the maxval.
    def pnm_png(name, bits, *opts):
        pgm = subprocess.run(['pngtopnm', tmp('grey%d.png' % bits)], check=True,
                             capture_output=True).stdout
        low = subprocess.run(['pnmdepth', str((1 << bits) - 1)], input=pgm, check=True,
                             capture_output=True).stdout
        png = subprocess.run(['pnmtopng', *opts], input=low, check=True,
                             capture_output=True).stdout
        write(name + '.png', png)

    pnm_png('png_grey4', 4)
    pnm_png('png_grey2', 2)
    pnm_png('png_grey1', 1)
    pnm_png('png_grey2_interlaced', 2, '-interlace')
    im_png('png_grey16', 'grey.png', '-depth', '16', '-define', 'png:color-type=0',
           '-define', 'png:bit-depth=16')
    im_png('png_greyalpha', 'ga.png', '-define', 'png:color-type=4', '-define', 'png:bit-depth=8')
    im_png('png_rgb8', 'src.png', '-define', 'png:color-type=2', '-define', 'png:bit-depth=8')
    im_png('png_rgb16', 'src.png', '-depth', '16', '-define', 'png:color-type=2',
           '-define', 'png:bit-depth=16')
    im_png('png_rgba8', 'srca.png', '-define', 'png:color-type=6', '-define', 'png:bit-depth=8')
    im_png('png_rgba16', 'srca.png', '-depth', '16', '-define', 'png:color-type=6',
           '-define', 'png:bit-depth=16')
    im_png('png_rgb_interlaced', 'src.png', '-interlace', 'PNG', '-define', 'png:color-type=2',
           '-define', 'png:bit-depth=8')

    # Palette files: 1, 2 and 4 bits, and 8 bits with a transparency chunk.
    for bits in (1, 2, 4, 8):
        n = 1 << bits
        p = Image.new('P', (13, 7))
        p.putpalette([c for i in range(n) for c in ((i * 37) & 255, (i * 91) & 255, (255 - i * 3) & 255)])
        for y in range(7):
            for x in range(13):
                p.putpixel((x, y), (x * 3 + y * 5) % n)
        name = 'png_pal%d' % bits if bits < 8 else 'png_pal8_trns'
        if bits < 8:
            p.save(out(name + '.png'), bits=bits)
        else:
            p.info['transparency'] = bytes(((i * 29) & 255) for i in range(n))
            p.save(out(name + '.png'), transparency=p.info['transparency'])

    # Grey with a transparency chunk: the library turns the key into an alpha channel.
    grey.save(out('png_grey_trns.png'), transparency=int(grey.getpixel((4, 3))))

    expect = {
        'png_grey8': (8, 0, 0), 'png_grey4': (4, 0, 0), 'png_grey2': (2, 0, 0),
        'png_grey1': (1, 0, 0), 'png_grey16': (16, 0, 0), 'png_greyalpha': (8, 4, 0),
        'png_rgb8': (8, 2, 0), 'png_rgb16': (16, 2, 0), 'png_rgba8': (8, 6, 0),
        'png_rgba16': (16, 6, 0), 'png_rgb_interlaced': (8, 2, 1),
        'png_grey2_interlaced': (2, 0, 1), 'png_pal1': (1, 3, 0), 'png_pal2': (2, 3, 0),
        'png_pal4': (4, 3, 0), 'png_pal8_trns': (8, 3, 0), 'png_grey_trns': (8, 0, 0),
    }
    for name, want in sorted(expect.items()):
        depth, ctype, interlace, chunks = png_ihdr(out(name + '.png'))
        if (depth, ctype, interlace) != want:
            fail('%s: depth %d, colour type %d, interlace %d' % (name, depth, ctype, interlace))
        if name.endswith('trns') and b'tRNS' not in chunks:
            fail('%s: no tRNS chunk' % name)
        write(name + '.rgba', png_reference(out(name + '.png')))


def make_bench_inputs():
    """Larger but smooth pictures (they compress to a few KB) for the decode timings of
    imaging/bench; no test reads them."""
    im = Image.new('RGB', (512, 512))
    px = im.load()
    for y in range(512):
        for x in range(512):
            px[x, y] = (x // 2, y // 2, (x + y) // 4)
    im.save(tmp('bench.png'))
    run('convert', tmp('bench.png'), '-quality', '75', out('jpeg_bench.jpg'))
    im.putalpha(128)
    im.save(tmp('bencha.png'))
    run('convert', tmp('bencha.png'), '-define', 'png:exclude-chunks=date,time', '-define',
        'png:color-type=6', out('png_bench.png'))
    write_decode_crc(out('png_bench.png'))
    for w, h in ((37, 23), (64, 64), (1024, 1024)):
        make_shapes(w, h)


def make_shapes(w, h):
    """Flat shapes (solid colours, hard edges, no noise), as GUI art and icons are, written
    by ImageMagick as 8-bit RGB and RGBA: the case where inflating is most of a decode."""
    from PIL import ImageDraw
    im = Image.new('RGBA', (w, h), (0, 0, 0, 0))
    d = ImageDraw.Draw(im)
    d.rectangle([w // 10, h // 8, w * 6 // 10, h * 5 // 8], fill=(200, 40, 40, 255))
    d.ellipse([w * 4 // 10, h * 3 // 10, w * 9 // 10, h * 9 // 10], fill=(40, 90, 210, 255))
    d.polygon([(w // 20, h - 1), (w // 3, h // 2), (w * 2 // 3, h - 1)], fill=(250, 210, 30, 255))
    d.rectangle([w * 7 // 10, h // 20, w - 1, h // 4], fill=(30, 160, 60, 128))
    name = 'png_shapes_%%s_%dx%d.png' % (w, h)
    im.save(tmp('shapes.png'))
    opaque = Image.new('RGBA', (w, h), (235, 235, 225, 255))
    opaque.alpha_composite(im)
    opaque.convert('RGB').save(tmp('shapes_rgb.png'))
    exclude = ['-define', 'png:exclude-chunks=date,time']
    run('convert', tmp('shapes_rgb.png'), *exclude, 'PNG24:' + out(name % 'rgb'))
    run('convert', tmp('shapes.png'), *exclude, 'PNG32:' + out(name % 'rgba'))
    for kind, want, ctype in (('rgb', opaque.convert('RGB'), 2), ('rgba', im, 6)):
        depth, got, interlace, _ = png_ihdr(out(name % kind))
        if (depth, got, interlace) != (8, ctype, 0):
            fail('%s: depth %d, colour type %d, interlace %d' % (name % kind, depth, got,
                                                               interlace))
        back = Image.open(out(name % kind))
        if back.mode != want.mode or back.tobytes() != want.tobytes():
            fail('%s does not read back as drawn' % (name % kind))
        write_decode_crc(out(name % kind))


def write_decode_crc(path):
    """Beside a large PNG, NAME.crc: its width, height and the CRC-32 of the tools' RGBA
    decode (top row first), which the PNG tests compare without a reference file of
    megabytes."""
    im = Image.open(path)
    data = rgba_of(im)
    with open(path[:-4] + '.crc', 'w') as f:
        f.write('%d %d %08x\n' % (im.size[0], im.size[1], zlib.crc32(data) & 0xFFFFFFFF))


def main():
    os.makedirs(DATA, exist_ok=True)
    make_bench_inputs()
    make_gifs()
    make_icos()
    make_igfs()
    make_jpegs()
    make_pngs()
    print('make_fixtures_2: fixtures written to', DATA)


if __name__ == '__main__':
    main()
