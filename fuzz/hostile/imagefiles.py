"""Small writers for PNG, TIFF and baseline JPEG files, standard library only,
with the knobs a hostile file needs: any header claim, any chunk or tag,
truncation anywhere.

Images are given as rows of pixels, each pixel a tuple of samples.
"""
import math
import struct
import zlib

# ---------------------------------------------------------------- PNG

PNG_SIGNATURE = b'\x89PNG\r\n\x1a\n'
PNG_GREY, PNG_RGB, PNG_PALETTE, PNG_GREY_ALPHA, PNG_RGBA = 0, 2, 3, 4, 6


def png_chunk(kind, data, crc=None):
    body = kind + data
    return struct.pack('>I', len(data)) + body + struct.pack('>I', zlib.crc32(body) if crc is None else crc)


def png_ihdr(width, height, bit_depth=8, colour_type=PNG_RGB, interlace=0):
    return png_chunk(b'IHDR', struct.pack('>IIBBBBB', width, height, bit_depth, colour_type, 0, 0, interlace))


def png_scanlines(rows, bit_depth=8):
    """Filter type 0 before every row; samples packed at the bit depth."""
    out = bytearray()
    for row in rows:
        out.append(0)
        samples = [s for pixel in row for s in pixel]
        if bit_depth == 16:
            for s in samples:
                out += struct.pack('>H', s)
        elif bit_depth == 8:
            out += bytes(samples)
        else:
            bits = ''.join(format(s, f'0{bit_depth}b') for s in samples)
            bits += '0' * (-len(bits) % 8)
            out += bytes(int(bits[i:i + 8], 2) for i in range(0, len(bits), 8))
    return bytes(out)


def adam7_passes(rows):
    """The seven reduced images of Adam7 interlacing, in order."""
    passes = [(0, 0, 8, 8), (0, 4, 8, 8), (4, 0, 8, 4), (0, 2, 4, 4), (2, 0, 4, 2), (0, 1, 2, 2), (1, 0, 2, 1)]
    out = []
    for top, left, row_step, column_step in passes:
        reduced = [row[left::column_step] for row in rows[top::row_step]]
        out.append([r for r in reduced if r])
    return out


def png(rows, colour_type=PNG_RGB, bit_depth=8, interlace=0, palette=None, transparency=None, extra=b''):
    height, width = len(rows), len(rows[0])
    if interlace:
        data = b''.join(png_scanlines(p, bit_depth) for p in adam7_passes(rows) if p)
    else:
        data = png_scanlines(rows, bit_depth)
    out = PNG_SIGNATURE + png_ihdr(width, height, bit_depth, colour_type, interlace)
    if palette is not None:
        out += png_chunk(b'PLTE', bytes(s for colour in palette for s in colour))
    if transparency is not None:
        out += png_chunk(b'tRNS', transparency)
    return out + extra + png_chunk(b'IDAT', zlib.compress(data, 9)) + png_chunk(b'IEND', b'')


# ---------------------------------------------------------------- TIFF

TIFF_BYTE, TIFF_ASCII, TIFF_SHORT, TIFF_LONG = 1, 2, 3, 4
TIFF_NONE, TIFF_DEFLATE, TIFF_PACKBITS = 1, 8, 32773
TIFF_WHITE_IS_ZERO, TIFF_BLACK_IS_ZERO, TIFF_RGB, TIFF_PALETTE, TIFF_SEPARATED, TIFF_CIELAB = 0, 1, 2, 3, 5, 8


class TiffPage:
    """One image file directory: its tags as {tag: (type, [values])} and its strip data."""

    def __init__(self, width, height, samples, bits=8, photometric=TIFF_RGB, compression=TIFF_NONE,
                 strip=b'', extra_samples=None, planar=1, rows_per_strip=None, tile=None, tags=None):
        """strip is the pixel data: one strip, or with tile (width, length) one tile."""
        self.strip = strip
        self.tags = {
            256: (TIFF_LONG, [width]), 257: (TIFF_LONG, [height]), 258: (TIFF_SHORT, [bits] * samples),
            259: (TIFF_SHORT, [compression]), 262: (TIFF_SHORT, [photometric]),
            277: (TIFF_SHORT, [samples]), 284: (TIFF_SHORT, [planar]),
        }
        if tile is None:
            self.tags[278] = (TIFF_LONG, [height if rows_per_strip is None else rows_per_strip])
            self.offsets, self.counts = 273, 279
        else:
            self.tags[322], self.tags[323] = (TIFF_LONG, [tile[0]]), (TIFF_LONG, [tile[1]])
            self.offsets, self.counts = 324, 325
        if extra_samples is not None:
            self.tags[338] = (TIFF_SHORT, extra_samples)
        self.tags.update(tags or {})


def tiff_samples(rows, bits=8):
    if bits == 16:
        return b''.join(struct.pack('<H', s) for row in rows for pixel in row for s in pixel)
    return bytes(s for row in rows for pixel in row for s in pixel)


def tiff(pages):
    """A little-endian classic TIFF: the pages' directories chained in order,
    each followed by its value arrays and its strip."""
    sizes = {TIFF_BYTE: 1, TIFF_ASCII: 1, TIFF_SHORT: 2, TIFF_LONG: 4}
    codes = {TIFF_BYTE: 'B', TIFF_ASCII: 'B', TIFF_SHORT: 'H', TIFF_LONG: 'I'}
    out = bytearray(b'II*\x00\x00\x00\x00\x00')
    link = 4
    for page in pages:
        tags = dict(page.tags)
        tags.setdefault(page.offsets, (TIFF_LONG, [0]))
        tags.setdefault(page.counts, (TIFF_LONG, [len(page.strip)]))
        ifd = len(out) + (len(out) & 1)
        out += b'\x00' * (ifd - len(out))
        struct.pack_into('<I', out, link, ifd)
        entries = sorted(tags.items())
        out += struct.pack('<H', len(entries))
        entry_at = len(out)
        out += b'\x00' * (12 * len(entries))
        link = len(out)
        out += b'\x00\x00\x00\x00'
        strip_offset_entry = None
        for i, (tag, (kind, values)) in enumerate(entries):
            packed = struct.pack('<' + codes[kind] * len(values), *values)
            position = entry_at + 12 * i
            if len(packed) <= 4:
                field = packed + b'\x00' * (4 - len(packed))
            else:
                out += b'\x00' * (len(out) & 1)
                field = struct.pack('<I', len(out))
                out += packed
            struct.pack_into('<HHI4s', out, position, tag, kind, len(values), field)
            if tag == page.offsets:
                strip_offset_entry = position + 8
        out += b'\x00' * (len(out) & 1)
        if page.offsets not in page.tags:
            struct.pack_into('<I', out, strip_offset_entry, len(out))
        out += page.strip
    return bytes(out)


# ---------------------------------------------------------------- JPEG

ZIGZAG = [0, 1, 8, 16, 9, 2, 3, 10, 17, 24, 32, 25, 18, 11, 4, 5, 12, 19, 26, 33, 40, 48, 41, 34, 27, 20, 13, 6, 7,
          14, 21, 28, 35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23, 30, 37, 44, 51, 58, 59, 52, 45, 38, 31, 39, 46,
          53, 60, 61, 54, 47, 55, 62, 63]

# Huffman tables as (code lengths 1..16, symbols): every DC category at
# length 4; end-of-block at length 2 and every other AC symbol at length 9.
DC_TABLE = ([0, 0, 0, 12] + [0] * 12, list(range(12)))
AC_SYMBOLS = [0xF0] + [run << 4 | size for run in range(16) for size in range(1, 11)]
AC_TABLE = ([0, 1, 0, 0, 0, 0, 0, 0, len(AC_SYMBOLS)] + [0] * 7, [0x00] + AC_SYMBOLS)


def huffman_codes(table):
    lengths, symbols = table
    codes, code, k = {}, 0, 0
    for length, count in enumerate(lengths, start=1):
        for _ in range(count):
            codes[symbols[k]] = (code, length)
            code += 1
            k += 1
        code <<= 1
    return codes


class BitWriter:
    def __init__(self):
        self.out, self.bits, self.count = bytearray(), 0, 0

    def write(self, value, length):
        for i in range(length - 1, -1, -1):
            self.bits = self.bits << 1 | (value >> i & 1)
            self.count += 1
            if self.count == 8:
                self.out.append(self.bits)
                if self.bits == 0xFF:
                    self.out.append(0)  # byte stuffing
                self.bits, self.count = 0, 0

    def flush(self):
        while self.count:
            self.write(1, 1)
        return bytes(self.out)


def magnitude(value):
    size = abs(value).bit_length()
    return size, value if value >= 0 else value + (1 << size) - 1


def forward_dct(block):
    """The 8 x 8 DCT of level-shifted samples, rounded."""
    out = [0] * 64
    for v in range(8):
        for u in range(8):
            total = 0.0
            for y in range(8):
                for x in range(8):
                    total += (block[y * 8 + x] - 128) * math.cos((2 * x + 1) * u * math.pi / 16) * \
                        math.cos((2 * y + 1) * v * math.pi / 16)
            cu = 1 / math.sqrt(2) if u == 0 else 1
            cv = 1 / math.sqrt(2) if v == 0 else 1
            out[v * 8 + u] = round(0.25 * cu * cv * total)
    return out


def jpeg_segment(marker, data):
    return bytes([0xFF, marker]) + struct.pack('>H', len(data) + 2) + data


def jpeg(rows, adobe_transform=None, claimed_size=None):
    """A baseline JPEG of the rows (1, 3 or 4 samples a pixel, no
    subsampling, every quantiser 1). adobe_transform adds the APP14 marker
    (0: none, as CMYK files carry it; 1: YCbCr). claimed_size (width, height)
    overrides the size in the frame header."""
    height, width, components = len(rows), len(rows[0]), len(rows[0][0])
    out = b'\xff\xd8'
    if adobe_transform is None:
        out += jpeg_segment(0xE0, b'JFIF\x00\x01\x01\x00\x00\x01\x00\x01\x00\x00')
    else:
        out += jpeg_segment(0xEE, b'Adobe' + struct.pack('>HHHB', 100, 0, 0, adobe_transform))
    out += jpeg_segment(0xDB, b'\x00' + bytes([1] * 64))
    claimed_width, claimed_height = claimed_size or (width, height)
    frame = struct.pack('>BHHB', 8, claimed_height, claimed_width, components)
    frame += b''.join(bytes([i + 1, 0x11, 0]) for i in range(components))
    out += jpeg_segment(0xC0, frame)
    for kind, table in ((0x00, DC_TABLE), (0x10, AC_TABLE)):
        out += jpeg_segment(0xC4, bytes([kind]) + bytes(table[0]) + bytes(table[1]))
    out += jpeg_segment(0xDA, bytes([components]) + b''.join(bytes([i + 1, 0x00]) for i in range(components)) +
                        b'\x00\x3f\x00')
    dc, ac = huffman_codes(DC_TABLE), huffman_codes(AC_TABLE)
    bits, predictors = BitWriter(), [0] * components
    for block_row in range(0, height, 8):
        for block_column in range(0, width, 8):
            for c in range(components):
                block = [rows[min(block_row + y, height - 1)][min(block_column + x, width - 1)][c]
                         for y in range(8) for x in range(8)]
                coefficients = forward_dct(block)
                zigzag = [coefficients[i] for i in ZIGZAG]
                size, value = magnitude(zigzag[0] - predictors[c])
                predictors[c] = zigzag[0]
                bits.write(*dc[size])
                bits.write(value, size)
                last = max([i for i in range(1, 64) if zigzag[i]], default=0)
                run = 0
                for i in range(1, last + 1):
                    if zigzag[i] == 0:
                        run += 1
                        continue
                    while run > 15:
                        bits.write(*ac[0xF0])
                        run -= 16
                    size, value = magnitude(zigzag[i])
                    bits.write(*ac[run << 4 | size])
                    bits.write(value, size)
                    run = 0
                if last < 63:
                    bits.write(*ac[0x00])
    return out + bits.flush() + b'\xff\xd9'


# ---------------------------------------------------------------- pictures

def gradient(width, height, samples, seed=0):
    return [[tuple((x * 255 // max(1, width - 1) + y * 17 + s * 60 + seed) % 256 for s in range(samples))
             for x in range(width)] for y in range(height)]
