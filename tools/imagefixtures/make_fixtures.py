#!/usr/bin/python3
"""Makes the BMP, BTN, DDS, PCX and TGA test fixtures of imaging/tests/data, and checks the
files our writers produce.

    /usr/bin/python3 tools/imagefixtures/make_fixtures.py            # writes the fixtures
    /usr/bin/python3 tools/imagefixtures/make_fixtures.py --check-written DIR

Needs Debian's python3-pil, ImageMagick's convert and netpbm on the path.

Every picture comes from a real tool (PIL, ImageMagick, netpbm). Where no tool writes the
variant a test needs (RLE4, RLE8 with deltas, a V4 header, a top-down BMP, 16-bit TGA, a
colour map in a true-colour TGA, BTN), the script rearranges a tool's file or pixels with
the small writers below; the reference decode still comes from a tool. Beside each fixture
goes NAME.rgba: width x height RGBA bytes, top row first, as PIL decodes the file (and, where
ImageMagick reads the format, the script checks that it agrees).

--check-written DIR: the codec tests leave the files our BMP, BTN, PCX and TGA writers made
in DIR (the test folder's "written" directory), each NAME.EXT with NAME.rgba, the picture
the test saved. Every file must decode, in PIL and ImageMagick, to that picture.
"""

import os
import shutil
import struct
import subprocess
import sys
import tempfile

from PIL import Image

HERE = os.path.dirname(os.path.abspath(__file__))
DATA = os.path.normpath(os.path.join(HERE, '..', '..', 'imaging', 'tests', 'data'))
TMP = tempfile.mkdtemp(prefix='fixtures-')
W, H = 13, 7


def out(name):
    return os.path.join(DATA, name)


def tmp(name):
    return os.path.join(TMP, name)


def read(path):
    with open(path, 'rb') as f:
        return f.read()


def write(name, data):
    with open(out(name), 'wb') as f:
        f.write(data)


def run(*args):
    subprocess.run(list(args), check=True)


def fail(text):
    sys.exit('make_fixtures: ' + text)


def rgba_of(path):
    return Image.open(path).convert('RGBA').tobytes()


def magick_rgba(path):
    r = subprocess.run(['convert', path, '-depth', '8', 'rgba:-'], capture_output=True)
    return r.stdout if r.returncode == 0 else None


def netpbm_tga_rgba(path):
    """tgatoppm's decode with alpha 255 (it drops alpha, so compare colours only)."""
    r = subprocess.run(['tgatoppm', path], capture_output=True)
    if r.returncode != 0:
        return None
    d = r.stdout
    # Binary PPM: "P6", width, height, maxval, each followed by one white-space byte.
    fields, at = [], 0
    while len(fields) < 4:
        while d[at:at + 1].isspace():
            at += 1
        start = at
        while not d[at:at + 1].isspace():
            at += 1
        fields.append(d[start:at])
    pixels = d[at + 1:]
    maxval = int(fields[3])
    if maxval != 255:
        pixels = bytes((v * 255 + maxval // 2) // maxval for v in pixels)
    return b''.join(pixels[i:i + 3] + b'\xff' for i in range(0, len(pixels), 3))


def second_opinion(path):
    """ImageMagick's decode, but netpbm's for TGA: ImageMagick 6.9.11 stores and reads TGA
    rows in the wrong order for the bottom-up layout."""
    return netpbm_tga_rgba(path) if path.lower().endswith('.tga') else magick_rgba(path)


def same_rgb(a, b):
    return len(a) == len(b) and all(a[i:i + 3] == b[i:i + 3] for i in range(0, len(a), 4))


def same_5bit(a, b):
    """Equal 5-bit channels: the tools widen 5- and 6-bit channels with different rounding."""
    return len(a) == len(b) and all(a[i] >> 3 == b[i] >> 3 for i in range(len(a)) if i % 4 != 3)


def reference(name, magick=True, rgb_only=False, pil=True, bits5=False):
    """Writes NAME.rgba from PIL's decode; ImageMagick must agree where it reads the file.
    Without pil, the second opinion (ImageMagick, or netpbm for TGA) is the reference."""
    path = out(name)
    ref = rgba_of(path) if pil else second_opinion(path)
    if len(ref) != 4 * W * H and not name.startswith('dds_argb_mip'):
        fail('%s: unexpected size' % name)
    if magick:
        other = second_opinion(path)
        if path.lower().endswith('.tga'):
            rgb_only = True
        if other is None:
            fail('%s: ImageMagick cannot read it' % name)
        agree = (same_5bit(ref, other) if bits5 else
                 same_rgb(ref, other) if rgb_only else ref == other)
        if not agree:
            fail('%s: PIL and ImageMagick decode it differently' % name)
    write(os.path.splitext(name)[0] + '.rgba', ref)
    return ref


# ---------------------------------------------------------------------------------------
# Source pictures.

def source_rgb():
    im = Image.new('RGB', (W, H))
    im.putdata([((x * 19 + y * 7) % 256, (x * 5 + y * 37) % 256, (x * y * 11 + 60) % 256)
                for y in range(H) for x in range(W)])
    return im


def source_rgba():
    im = source_rgb().convert('RGBA')
    a = Image.new('L', im.size)
    a.putdata([(i * 37) % 256 for i in range(W * H)])
    im.putalpha(a)
    return im


# ---------------------------------------------------------------------------------------
# BMP helpers: rebuild a file from its parts.

def bmp_parts(data):
    off, hs = struct.unpack_from('<II', data, 10)
    w, h, planes, bpp, comp, isz, xr, yr, used, imp = struct.unpack_from('<iiHHIIiiII', data, 18)
    return dict(off=off, hs=hs, w=w, h=h, bpp=bpp, comp=comp, used=used,
                header=data[14:14 + hs], between=data[14 + hs:off], pixels=data[off:])


def bmp_file(header, between, pixels):
    off = 14 + len(header) + len(between)
    body = header + between + pixels
    return b'BM' + struct.pack('<III', 14 + len(body), 0, off) + body


def set_header(header, fmt, at, *values):
    h = bytearray(header)
    struct.pack_into(fmt, h, at, *values)
    return bytes(h)


def rle8_encode(rows, delta_row=None):
    """Rows bottom-up (file order). Runs, literals (odd and even) and end codes; with
    delta_row, that row jumps over pixels after a run in the middle of the row."""
    outb = bytearray()
    for r, row in enumerate(rows):
        x = 0
        n = len(row)
        while x < n:
            if r == delta_row and x == 3:
                outb += bytes([0, 2, 4, 0])  # delta: 4 pixels right, same row
                x += 4
                continue
            end = 3 if r == delta_row and x < 3 else n
            run = 1
            while x + run < end and row[x + run] == row[x] and run < 255:
                run += 1
            if run >= 2 or end - x < 3:
                outb += bytes([run, row[x]])
                x += run
            else:
                lit = min(n - x, 5 if r % 2 else 4)
                outb += bytes([0, lit]) + bytes(row[x:x + lit])
                if lit % 2:
                    outb.append(0)
                x += lit
        outb += bytes([0, 0])
    outb += bytes([0, 1])
    return bytes(outb)


def rle4_encode(rows):
    """Rows bottom-up, indices 0-15: two-colour runs, odd and even literals, end codes."""
    outb = bytearray()
    for r, row in enumerate(rows):
        x = 0
        n = len(row)
        while x < n:
            if r % 2 == 0 and n - x >= 3:
                lit = min(n - x, 3 if x == 0 else 6)
                nib = row[x:x + lit]
                packed = bytes(((nib[i] << 4) | (nib[i + 1] if i + 1 < lit else 0))
                               for i in range(0, lit, 2))
                outb += bytes([0, lit]) + packed
                if len(packed) % 2:
                    outb.append(0)
                x += lit
            else:
                cnt = min(n - x, 4)
                a = row[x]
                b = row[x + 1] if cnt > 1 else 0
                # A run alternates two nibbles: only valid when the pixels do.
                if all(row[x + i] == (a if i % 2 == 0 else b) for i in range(cnt)):
                    outb += bytes([cnt, (a << 4) | b])
                else:
                    outb += bytes([1, row[x] << 4])
                    cnt = 1
                x += cnt
        outb += bytes([0, 0])
    outb += bytes([0, 1])
    return bytes(outb)


def indices_bottom_up(im):
    data = list(im.getdata())
    rows = [data[y * W:(y + 1) * W] for y in range(H)]
    return rows[::-1]


def palette_bytes_bgrx(im, count):
    pal = im.getpalette()[:3 * count]
    pal += [0] * (3 * count - len(pal))
    return b''.join(bytes([pal[3 * i + 2], pal[3 * i + 1], pal[3 * i], 0]) for i in range(count))


def make_bmps(rgb, rgba):
    rgb.save(tmp('src.png'))
    rgba.save(tmp('srca.png'))

    rgb.convert('1').save(out('bmp_1.bmp'))
    reference('bmp_1.bmp')

    run('convert', tmp('src.png'), '-colors', '16', '-type', 'Palette', 'BMP3:' + out('bmp_4.bmp'))
    p = bmp_parts(read(out('bmp_4.bmp')))
    if p['bpp'] != 4 or p['comp'] != 0:
        fail('bmp_4.bmp is not an uncompressed 4-bit file')
    reference('bmp_4.bmp')

    # RLE4: ImageMagick writes run-length data for 8 bits only, so the 4-bit file's indices
    # are encoded here.
    im4 = Image.open(out('bmp_4.bmp'))
    header = set_header(p['header'], '<II', 16, 2, 0)
    write('bmp_4_rle.bmp', bmp_file(header, p['between'], rle4_encode(indices_bottom_up(im4))))
    # PIL 9.4 reads RLE4 literals as whole bytes per pixel; ImageMagick follows the format.
    reference('bmp_4_rle.bmp', magick=False, pil=False)
    if read(out('bmp_4_rle.rgba')) != read(out('bmp_4.rgba')):
        fail('bmp_4_rle.bmp decodes unlike bmp_4.bmp')

    pim = rgb.convert('P', palette=Image.ADAPTIVE, colors=200)
    pim.save(out('bmp_8.bmp'))
    reference('bmp_8.bmp')

    run('convert', tmp('src.png'), '-colors', '40', '-type', 'Palette', '-compress', 'RLE',
        'BMP3:' + out('bmp_8_rle.bmp'))
    if bmp_parts(read(out('bmp_8_rle.bmp')))['comp'] != 1:
        fail('bmp_8_rle.bmp is not RLE8')
    reference('bmp_8_rle.bmp')

    # RLE8 with a delta after a run in the middle of a row: the skipped pixels stay index 0.
    p8 = bmp_parts(read(out('bmp_8.bmp')))
    rows = indices_bottom_up(Image.open(out('bmp_8.bmp')))
    rows[2][0:3] = [rows[2][0]] * 3  # a run of three that ends where the delta starts
    enc = rle8_encode(rows, delta_row=2)
    header = set_header(p8['header'], '<II', 16, 1, len(enc))
    write('bmp_8_rle_delta.bmp', bmp_file(header, p8['between'], enc))
    # PIL 9.4 shifts every row before a delta code; ImageMagick follows the format.
    reference('bmp_8_rle_delta.bmp', magick=False, pil=False)

    # An 8-bit file whose colours-used field is 16: only 16 entries lie in the file.
    p16 = rgb.convert('P', palette=Image.ADAPTIVE, colors=16)
    p16.save(tmp('p16.bmp'))
    q = bmp_parts(read(tmp('p16.bmp')))
    header = set_header(q['header'], '<I', 32, 16)
    write('bmp_8_used16.bmp', bmp_file(header, palette_bytes_bgrx(p16, 16), q['pixels']))
    reference('bmp_8_used16.bmp')

    # ImageMagick's 40-byte bit-field files leave the masks out, so its V5 files (masks
    # inside the header) are used, and rebuilt with a 40-byte header and the masks after it.
    for sub, name in (('RGB565', 'bmp_16_565_v5.bmp'), ('RGB555', 'bmp_16_555_v5.bmp')):
        run('convert', tmp('src.png'), '-define', 'bmp:subtype=' + sub, out(name))
        q = bmp_parts(read(out(name)))
        if q['bpp'] != 16 or q['comp'] != 3 or q['hs'] != 124:
            fail(name + ' is not a 16-bit bit-field file')
        reference(name, bits5=True)
    q = bmp_parts(read(out('bmp_16_565_v5.bmp')))
    header = set_header(q['header'][:40], '<I', 0, 40)
    write('bmp_16_565.bmp', bmp_file(header, q['header'][40:52], q['pixels']))
    reference('bmp_16_565.bmp', bits5=True)
    if read(out('bmp_16_565.rgba')) != read(out('bmp_16_565_v5.rgba')):
        fail('bmp_16_565.bmp decodes unlike bmp_16_565_v5.bmp')

    # Compression 0 at 16 bits: the same 5-5-5 pixels without masks.
    q = bmp_parts(read(out('bmp_16_555_v5.bmp')))
    header = set_header(q['header'][:40], '<I', 0, 40)
    header = set_header(header, '<I', 16, 0)
    write('bmp_16_plain.bmp', bmp_file(header, b'', q['pixels']))
    reference('bmp_16_plain.bmp', bits5=True)
    if read(out('bmp_16_plain.rgba')) != read(out('bmp_16_555_v5.rgba')):
        fail('bmp_16_plain.bmp decodes unlike bmp_16_555_v5.bmp')

    rgb.save(out('bmp_24.bmp'))
    reference('bmp_24.bmp')

    # Top-down: negative height, the same rows in the other order.
    q = bmp_parts(read(out('bmp_24.bmp')))
    stride = (3 * W + 3) & ~3
    rows = [q['pixels'][i * stride:(i + 1) * stride] for i in range(H)]
    header = set_header(q['header'], '<i', 8, -H)
    write('bmp_24_topdown.bmp', bmp_file(header, b'', b''.join(rows[::-1])))
    reference('bmp_24_topdown.bmp')

    rgba.save(out('bmp_32.bmp'))
    if bmp_parts(read(out('bmp_32.bmp')))['bpp'] != 32:
        fail('bmp_32.bmp is not 32-bit')
    reference('bmp_32.bmp', rgb_only=True)

    # BI_BITFIELDS with a 40-byte header: the masks sit between header and pixels.
    q = bmp_parts(read(out('bmp_32.bmp')))
    header = set_header(q['header'], '<I', 16, 3)
    masks = struct.pack('<III', 0x00FF0000, 0x0000FF00, 0x000000FF)
    write('bmp_32_bitfields.bmp', bmp_file(header, masks, q['pixels']))
    reference('bmp_32_bitfields.bmp', rgb_only=True)

    # ImageMagick writes the 124-byte V5 header by default.
    run('convert', tmp('src.png'), out('bmp_v5_24.bmp'))
    run('convert', tmp('srca.png'), out('bmp_v5_32.bmp'))
    run('convert', tmp('src.png'), '-colors', '40', '-type', 'Palette', out('bmp_v5_8_rle.bmp'))
    for name, bpp, comp in (('bmp_v5_24.bmp', 24, 0), ('bmp_v5_32.bmp', 32, 3),
                            ('bmp_v5_8_rle.bmp', 8, 1)):
        q = bmp_parts(read(out(name)))
        if q['hs'] != 124 or q['bpp'] != bpp or q['comp'] != comp:
            fail(name + ': unexpected header')
        reference(name, rgb_only=bpp == 32)

    # V4 (108 bytes): the V5 header without its colour-profile tail.
    for src, name in (('bmp_v5_24.bmp', 'bmp_v4_24.bmp'), ('bmp_v5_8_rle.bmp', 'bmp_v4_8_rle.bmp')):
        q = bmp_parts(read(out(src)))
        header = set_header(q['header'][:108], '<I', 0, 108)
        write(name, bmp_file(header, q['between'], q['pixels']))
        reference(name)
        if read(out(name[:-4] + '.rgba')) != read(out(src[:-4] + '.rgba')):
            fail(name + ' decodes unlike ' + src)


# ---------------------------------------------------------------------------------------
# TGA

def tga_header(id_len, map_type, image_type, first, length, entry_bits, w, h, bpp, desc):
    return struct.pack('<BBBHHBHHHHBB', id_len, map_type, image_type, first, length,
                       entry_bits, 0, 0, w, h, bpp, desc)


def tga_rle_16(pixels, w):
    """Two-byte pixels, packets of up to 128 that run across row ends."""
    outb = bytearray()
    i = 0
    n = len(pixels)
    while i < n:
        run = 1
        while i + run < n and pixels[i + run] == pixels[i] and run < 128:
            run += 1
        if run > 1:
            outb.append(0x80 | (run - 1))
            outb += struct.pack('<H', pixels[i])
            i += run
        else:
            lit = min(n - i, 9)  # 9 does not divide 13: packets cross row ends
            outb.append(lit - 1)
            for v in pixels[i:i + lit]:
                outb += struct.pack('<H', v)
            i += lit
    return bytes(outb)


def make_tgas(rgb, rgba):
    pim = rgb.convert('P', palette=Image.ADAPTIVE, colors=60)
    pim.save(out('tga_8_map.tga'))
    reference('tga_8_map.tga')

    pim.save(out('tga_8_map_rle.tga'), compression='tga_rle')
    if read(out('tga_8_map_rle.tga'))[2] != 9:
        fail('tga_8_map_rle.tga is not of type 9')
    reference('tga_8_map_rle.tga')

    # netpbm writes an identification field and a short colour map.
    run_to(out('tga_8_map_id.tga'), 'ppmtotga', '-cmap', 'src.ppm')
    if read(out('tga_8_map_id.tga'))[0] == 0:
        fail('tga_8_map_id.tga has no identification field')
    reference('tga_8_map_id.tga')

    rgb.convert('L').save(out('tga_8_grey.tga'))
    rgb.convert('L').save(out('tga_8_grey_rle.tga'), compression='tga_rle')
    reference('tga_8_grey.tga')
    reference('tga_8_grey_rle.tga')

    # A colour map with 16-bit entries: the map of tga_8_map.tga packed to 5-5-5.
    d = read(out('tga_8_map.tga'))
    first, length, bits = struct.unpack_from('<HHB', d, 3)
    if bits != 24 or d[0] != 0:
        fail('tga_8_map.tga: unexpected colour map')
    entries = d[18:18 + 3 * length]
    packed = b''.join(struct.pack('<H', ((entries[3 * i + 2] >> 3) << 10) |
                                  ((entries[3 * i + 1] >> 3) << 5) | (entries[3 * i] >> 3))
                      for i in range(length))
    write('tga_8_map16.tga', tga_header(0, 1, 1, first, length, 16, W, H, 8, 0) + packed +
          d[18 + 3 * length:18 + 3 * length + W * H])
    reference('tga_8_map16.tga', bits5=True)

    # 16 and 15 bits: no tool writes them, so the picture's pixels are packed here, bit 15
    # set on every third pixel (it is kept as stored).
    px = list(rgb.getdata())
    vals = [((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3) | ((i % 3 == 0) << 15)
            for i, (r, g, b) in enumerate(px)]
    bottom_up = [v for y in range(H - 1, -1, -1) for v in vals[y * W:(y + 1) * W]]
    raw16 = b''.join(struct.pack('<H', v) for v in bottom_up)
    write('tga_16.tga', tga_header(0, 0, 2, 0, 0, 0, W, H, 16, 0) + raw16)
    reference('tga_16.tga', bits5=True)
    write('tga_16_rle.tga', tga_header(0, 0, 10, 0, 0, 0, W, H, 16, 0) + tga_rle_16(bottom_up, W))
    reference('tga_16_rle.tga', bits5=True)
    # PIL refuses a depth of 15; the pixels are those of tga_16.tga.
    write('tga_15.tga', tga_header(0, 0, 2, 0, 0, 0, W, H, 15, 0) + raw16)
    write('tga_15.rgba', read(out('tga_16.rgba')))

    rgb.save(out('tga_24.tga'))
    reference('tga_24.tga')
    run_to(out('tga_24_id.tga'), 'ppmtotga', '-rgb', '-norle', 'src.ppm')
    if read(out('tga_24_id.tga'))[2] != 2:
        fail('tga_24_id.tga is not of type 2')
    reference('tga_24_id.tga')
    rgb.save(out('tga_24_rle.tga'), compression='tga_rle')
    reference('tga_24_rle.tga')
    rgb.save(out('tga_24_topdown.tga'), orientation=1)
    if not read(out('tga_24_topdown.tga'))[17] & 0x20:
        fail('tga_24_topdown.tga is not top-down')
    reference('tga_24_topdown.tga')
    run_to(out('tga_24_id_rle.tga'), 'ppmtotga', '-rgb', 'src.ppm')
    reference('tga_24_id_rle.tga')

    # A true-colour picture that carries a colour map (16-bit entries) before its pixels.
    d = read(out('tga_24.tga'))
    cmap = bytes(range(2 * 5))
    write('tga_24_cmap.tga', tga_header(0, 1, 2, 0, 5, 16, W, H, 24, d[17]) + cmap + d[18:])
    # PIL cannot load a palette into an RGB picture; netpbm's decode is the reference.
    reference('tga_24_cmap.tga', magick=False, pil=False)
    if read(out('tga_24_cmap.rgba')) != read(out('tga_24.rgba')):
        fail('tga_24_cmap.tga decodes unlike tga_24.tga')

    rgba.save(out('tga_32.tga'))
    reference('tga_32.tga')
    rgba.save(out('tga_32_rle_topdown.tga'), compression='tga_rle', orientation=1)
    reference('tga_32_rle_topdown.tga')


def run_to(path, *args):
    """Runs in the scratch folder, so tools that store their input's name (ppmtotga puts it
    in the identification field) store the same name on every run."""
    with open(path, 'wb') as f:
        subprocess.run(list(args), check=True, stdout=f, stderr=subprocess.DEVNULL, cwd=TMP)


# ---------------------------------------------------------------------------------------
# PCX

def make_pcxs(rgb):
    pim = rgb.convert('P', palette=Image.ADAPTIVE, colors=90)
    pim.save(out('pcx_8.pcx'))
    reference('pcx_8.pcx')
    run_to(out('pcx_8_netpbm.pcx'), 'ppmtopcx', 'src.ppm')
    reference('pcx_8_netpbm.pcx')
    rgb.save(out('pcx_24.pcx'))
    reference('pcx_24.pcx')
    run('convert', tmp('src.png'), out('pcx_24_magick.pcx'))
    reference('pcx_24_magick.pcx')
    for name, planes, bpl in (('pcx_8.pcx', 1, 14), ('pcx_8_netpbm.pcx', 1, 13),
                              ('pcx_24.pcx', 3, 14), ('pcx_24_magick.pcx', 3, 13)):
        d = read(out(name))
        if d[65] != planes or struct.unpack_from('<H', d, 66)[0] != bpl:
            fail(name + ': unexpected planes or bytes per line')
    # Without the trailing palette: the indices of pcx_8.pcx, which the tests take from
    # pcx_8.idx.
    d = read(out('pcx_8.pcx'))
    if d[-769] != 12:
        fail('pcx_8.pcx has no trailing palette')
    write('pcx_8_nopal.pcx', d[:-769])
    write('pcx_8.idx', Image.open(out('pcx_8.pcx')).tobytes())
    rgb.convert('1').save(out('pcx_1.pcx'))


# ---------------------------------------------------------------------------------------
# DDS

def make_ddss(rgb, rgba):
    run('convert', tmp('srca.png'), '-define', 'dds:compression=none', out('dds_argb.dds'))
    d = read(out('dds_argb.dds'))
    if struct.unpack_from('<II', d, 80) != (0x41, 0) or struct.unpack_from('<I', d, 104)[0] != 0xFF000000:
        fail('dds_argb.dds is not A8R8G8B8')
    reference('dds_argb.dds')

    big = rgba.resize((16, 8))
    big.save(tmp('srca16.png'))
    run('convert', tmp('srca16.png'), '-define', 'dds:compression=none', out('dds_argb_mip.dds'))
    if struct.unpack_from('<I', read(out('dds_argb_mip.dds')), 28)[0] < 2:
        fail('dds_argb_mip.dds has no mipmaps')
    reference('dds_argb_mip.dds')

    run('convert', tmp('src.png'), '-define', 'dds:compression=dxt1', out('dds_dxt1.dds'))
    run('convert', tmp('src.png'), '-define', 'dds:compression=none', out('dds_rgb24.dds'))
    # Palette-indexed: no tool here writes one; the flags of an uncompressed file say so.
    d = bytearray(read(out('dds_argb.dds')))
    struct.pack_into('<II', d, 80, 0x10, 0)
    struct.pack_into('<I', d, 88, 8)
    write('dds_indexed.dds', bytes(d))


# ---------------------------------------------------------------------------------------
# BTN: the engine's own format; PIL picks each pixel's index in the built-in palette.

BTN_PALETTE_6BIT = [
    (0, 0, 0), (0, 0, 42), (0, 42, 0), (0, 42, 42), (42, 0, 0), (42, 0, 42), (42, 21, 0), (42, 42, 42),
    (21, 21, 21), (21, 21, 63), (21, 63, 21), (21, 63, 63), (63, 21, 21), (63, 21, 63), (63, 63, 21), (63, 63, 63),
    (59, 59, 59), (55, 55, 55), (52, 52, 52), (48, 48, 48), (45, 45, 45), (42, 42, 42), (38, 38, 38), (35, 35, 35),
    (31, 31, 31), (28, 28, 28), (25, 25, 25), (21, 21, 21), (18, 18, 18), (14, 14, 14), (11, 11, 11), (8, 8, 8),
    (63, 0, 0), (59, 0, 0), (56, 0, 0), (53, 0, 0), (50, 0, 0), (47, 0, 0), (44, 0, 0), (41, 0, 0),
    (38, 0, 0), (34, 0, 0), (31, 0, 0), (28, 0, 0), (25, 0, 0), (22, 0, 0), (19, 0, 0), (16, 0, 0),
    (63, 54, 54), (63, 46, 46), (63, 39, 39), (63, 31, 31), (63, 23, 23), (63, 16, 16), (63, 8, 8), (63, 0, 0),
    (63, 42, 23), (63, 38, 16), (63, 34, 8), (63, 30, 0), (57, 27, 0), (51, 24, 0), (45, 21, 0), (39, 19, 0),
    (63, 63, 54), (63, 63, 46), (63, 63, 39), (63, 63, 31), (63, 62, 23), (63, 61, 16), (63, 61, 8), (63, 61, 0),
    (57, 54, 0), (51, 49, 0), (45, 43, 0), (39, 39, 0), (33, 33, 0), (28, 27, 0), (22, 21, 0), (16, 16, 0),
    (52, 63, 23), (49, 63, 16), (45, 63, 8), (40, 63, 0), (36, 57, 0), (32, 51, 0), (29, 45, 0), (24, 39, 0),
    (54, 63, 54), (47, 63, 46), (39, 63, 39), (32, 63, 31), (24, 63, 23), (16, 63, 16), (8, 63, 8), (0, 63, 0),
    (0, 63, 0), (0, 59, 0), (0, 56, 0), (0, 53, 0), (1, 50, 0), (1, 47, 0), (1, 44, 0), (1, 41, 0),
    (1, 38, 0), (1, 34, 0), (1, 31, 0), (1, 28, 0), (1, 25, 0), (1, 22, 0), (1, 19, 0), (1, 16, 0),
    (54, 63, 63), (46, 63, 63), (39, 63, 63), (31, 63, 62), (23, 63, 63), (16, 63, 63), (8, 63, 63), (0, 63, 63),
    (0, 57, 57), (0, 51, 51), (0, 45, 45), (0, 39, 39), (0, 33, 33), (0, 28, 28), (0, 22, 22), (0, 16, 16),
    (23, 47, 63), (16, 44, 63), (8, 42, 63), (0, 39, 63), (0, 35, 57), (0, 31, 51), (0, 27, 45), (0, 23, 39),
    (54, 54, 63), (46, 47, 63), (39, 39, 63), (31, 32, 63), (23, 24, 63), (16, 16, 63), (8, 9, 63), (0, 1, 63),
    (0, 0, 63), (0, 0, 59), (0, 0, 56), (0, 0, 53), (0, 0, 50), (0, 0, 47), (0, 0, 44), (0, 0, 41),
    (0, 0, 38), (0, 0, 34), (0, 0, 31), (0, 0, 28), (0, 0, 25), (0, 0, 22), (0, 0, 19), (0, 0, 16),
    (60, 54, 63), (57, 46, 63), (54, 39, 63), (52, 31, 63), (50, 23, 63), (47, 16, 63), (45, 8, 63), (42, 0, 63),
    (38, 0, 57), (32, 0, 51), (29, 0, 45), (24, 0, 39), (20, 0, 33), (17, 0, 28), (13, 0, 22), (10, 0, 16),
    (63, 54, 63), (63, 46, 63), (63, 39, 63), (63, 31, 63), (63, 23, 63), (63, 16, 63), (63, 8, 63), (63, 0, 63),
    (56, 0, 57), (50, 0, 51), (45, 0, 45), (39, 0, 39), (33, 0, 33), (27, 0, 28), (22, 0, 22), (16, 0, 16),
    (63, 58, 55), (63, 56, 52), (63, 54, 49), (63, 53, 47), (63, 51, 44), (63, 49, 41), (63, 47, 39), (63, 46, 36),
    (63, 44, 32), (63, 41, 28), (63, 39, 24), (60, 37, 23), (58, 35, 22), (55, 34, 21), (52, 32, 20), (50, 31, 19),
    (47, 30, 18), (45, 28, 17), (42, 26, 16), (40, 25, 15), (39, 24, 14), (36, 23, 13), (34, 22, 12), (32, 20, 11),
    (29, 19, 10), (27, 18, 9), (23, 16, 8), (21, 15, 7), (18, 14, 6), (16, 12, 6), (14, 11, 5), (10, 8, 3),
    (38, 38, 47), (33, 33, 41), (28, 28, 36), (23, 23, 31), (19, 19, 25), (14, 14, 20), (9, 9, 15), (5, 5, 10),
    (63, 59, 9), (63, 55, 7), (63, 52, 6), (63, 48, 5), (63, 45, 3), (63, 41, 2), (63, 38, 1), (63, 35, 0),
    (57, 31, 0), (52, 27, 0), (46, 23, 0), (41, 20, 0), (36, 16, 0), (30, 12, 0), (25, 8, 0), (20, 5, 0),
    (63, 35, 0), (63, 29, 0), (63, 23, 0), (63, 17, 0), (63, 11, 0), (63, 5, 0), (63, 0, 0), (0, 0, 0),
]


def btn_palette_image():
    pal = Image.new('P', (1, 1))
    pal.putpalette([4 * c for e in BTN_PALETTE_6BIT for c in e])
    return pal


def make_btns(rgb):
    if len(BTN_PALETTE_6BIT) != 256:
        fail('the BTN palette needs 256 entries')
    pal = btn_palette_image()
    im = rgb.quantize(palette=pal, dither=Image.Dither.NONE)
    write('btn_13x7.btn', struct.pack('<HH', W, H) + im.tobytes())
    # The reference is PIL's own lookup of those indices in the palette.
    im.save(tmp('btn.png'))
    write('btn_13x7.rgba', rgba_of(tmp('btn.png')))


# ---------------------------------------------------------------------------------------
# Host-side check of the files our writers made.

def read_written_btn(path):
    d = read(path)
    w, h = struct.unpack_from('<HH', d, 0)
    if len(d) != 4 + w * h:
        return None
    im = Image.frombytes('P', (w, h), d[4:])
    im.putpalette([4 * c for e in BTN_PALETTE_6BIT for c in e])
    return im.convert('RGBA').tobytes()


def check_written(folder):
    names = sorted(n for n in os.listdir(folder) if not n.endswith('.rgba'))
    if not names:
        fail('nothing written in ' + folder)
    bad = 0
    for name in names:
        path = os.path.join(folder, name)
        expected = read(os.path.splitext(path)[0] + '.rgba')
        ext = os.path.splitext(name)[1].lower()
        # rgbonly_: the fourth byte is not alpha (32-bit BMP, X8R8G8B8 saved as TGA), so
        # readers may show it either way. bits5_: 15- and 16-bit pictures, which the tools
        # widen to 8 bits with their own rounding.
        rgb_only = name.startswith('rgbonly_')
        bits5 = name.startswith('bits5_')
        if ext == '.btn':
            results = [('BTN layout + PIL palette lookup', read_written_btn(path), rgb_only)]
        elif ext == '.tga':
            # tgatoppm drops alpha.
            results = [('PIL', rgba_of(path), rgb_only), ('netpbm', netpbm_tga_rgba(path), True)]
        else:
            results = [('PIL', rgba_of(path), rgb_only), ('ImageMagick', magick_rgba(path), rgb_only)]
        for tool, got, colours_only in results:
            ok = got is not None and (same_5bit(got, expected) if bits5 else
                                      same_rgb(got, expected) if colours_only else
                                      got == expected)
            print('%-32s %-32s %s' % (name, tool, 'ok' if ok else 'DIFFERS'))
            bad += not ok
    if bad:
        fail('%d decodes differ' % bad)
    print('all %d written files read back as saved' % len(names))


def main():
    if len(sys.argv) == 3 and sys.argv[1] == '--check-written':
        shutil.rmtree(TMP)
        check_written(sys.argv[2])
        return
    if len(sys.argv) != 1:
        fail('usage: make_fixtures.py [--check-written DIR]')
    rgb = source_rgb()
    rgba = source_rgba()
    rgb.save(tmp('src.png'))
    rgba.save(tmp('srca.png'))
    run_to(tmp('src.ppm'), 'pngtopnm', 'src.png')
    make_bmps(rgb, rgba)
    make_tgas(rgb, rgba)
    make_pcxs(rgb)
    make_ddss(rgb, rgba)
    make_btns(rgb)
    shutil.rmtree(TMP)
    print('fixtures written to ' + DATA)


if __name__ == '__main__':
    main()
