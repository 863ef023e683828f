#!/usr/bin/env python3
"""Writes the corrupt and hostile image files of this folder, and copies most
of them with a few sound images into the seed corpora of the image reader
fuzz targets (fuzz/corpus/<format>_reader/); writes the seeds of the
metadata writers' target (fuzz/corpus/metadata_writers/).

What filterhost must do with each file is in expected.tsv beside them; the
test run_hostile.sh checks it.

    fuzz/hostile/make_hostile.py          (re)writes the files
"""
import pathlib
import struct
import sys
import zlib

sys.dont_write_bytecode = True
from imagefiles import (BitWriter, PNG_GREY, PNG_GREY_ALPHA, PNG_PALETTE, PNG_RGB, PNG_RGBA, PNG_SIGNATURE, TIFF_BLACK_IS_ZERO,
                        TIFF_CIELAB, TIFF_DEFLATE, TIFF_LONG, TIFF_PALETTE, TIFF_SEPARATED, TIFF_SHORT,
                        TiffPage, gradient, huffman_codes, jpeg, jpeg_segment, png, png_chunk, png_ihdr, tiff,
                        tiff_samples)

HERE = pathlib.Path(__file__).resolve().parent
CORPUS = HERE.parent / 'corpus'


def zeros_stream(byte_count):
    """A zlib stream of byte_count zero bytes: about a thousandth of its size."""
    compressor = zlib.compressobj(9)
    block = bytes(1 << 20)
    out = bytearray()
    for _ in range(byte_count >> 20):
        out += compressor.compress(block)
    out += compressor.compress(bytes(byte_count & ((1 << 20) - 1)))
    return bytes(out + compressor.flush())


def png_claim(width, height, colour_type=PNG_GREY, idat=None):
    """A PNG whose header claims width x height; its pixel data is idat
    (by default one compressed row of zeros)."""
    channels = {PNG_GREY: 1, PNG_RGB: 3, PNG_GREY_ALPHA: 2, PNG_RGBA: 4}[colour_type]
    idat = zlib.compress(bytes(1 + min(width, 1 << 16) * channels)) if idat is None else idat
    return PNG_SIGNATURE + png_ihdr(width, height, 8, colour_type) + png_chunk(b'IDAT', idat) + png_chunk(b'IEND', b'')


def png_with_crc(kind, crc):
    """A sound 8 x 8 PNG with the CRC of its chunk `kind` replaced."""
    sound = png(gradient(8, 8, 3))
    at = sound.index(kind) - 4
    length = struct.unpack('>I', sound[at:at + 4])[0]
    end = at + 8 + length
    return sound[:end] + struct.pack('>I', crc) + sound[end + 4:]


def jpeg_claim(width, height):
    """A JPEG of one 8 x 8 block whose frame header claims width x height."""
    return jpeg(gradient(8, 8, 3), claimed_size=(width, height))


def jpeg_scan_bomb(width, height):
    """A progressive RGB JPEG of all-zero coefficients with the longest valid
    progression: one DC scan, then for every component and AC coefficient a
    first scan at the finest allowed approximation (Al 13) and thirteen
    refinement scans, 2,647 scans in all. Every AC scan is a few end-of-band
    runs, so each costs a few bytes and a pass over the whole image."""
    blocks = ((width + 7) // 8) * ((height + 7) // 8)
    dc_table = ([1] + [0] * 15, [0])  # category 0 alone
    ac_table = ([0, 0, 0, 15] + [0] * 12, [run << 4 for run in range(15)])  # EOB0 .. EOB14
    dc, ac = huffman_codes(dc_table), huffman_codes(ac_table)
    out = b'\xff\xd8' + jpeg_segment(0xDB, b'\x00' + bytes([1] * 64))
    out += jpeg_segment(0xC2, struct.pack('>BHHB', 8, height, width, 3) +
                        b''.join(bytes([c + 1, 0x11, 0]) for c in range(3)))
    for kind, table in ((0x00, dc_table), (0x10, ac_table)):
        out += jpeg_segment(0xC4, bytes([kind]) + bytes(table[0]) + bytes(table[1]))

    def scan(components, first, last, high, low, data):
        return jpeg_segment(0xDA, bytes([len(components)]) + b''.join(bytes([c + 1, 0x00]) for c in components) +
                            bytes([first, last, high << 4 | low])) + data

    bits = BitWriter()
    for _ in range(blocks * 3):
        bits.write(*dc[0])
    out += scan([0, 1, 2], 0, 0, 0, 0, bits.flush())
    bits = BitWriter()
    left = blocks
    while left:
        run = min(left, 32767)
        size = run.bit_length() - 1
        bits.write(*ac[size << 4])
        bits.write(run - (1 << size), size)
        left -= run
    empty_band = bits.flush()
    for component in range(3):
        for coefficient in range(1, 64):
            out += scan([component], coefficient, coefficient, 0, 13, empty_band)
            for high in range(13, 0, -1):
                out += scan([component], coefficient, coefficient, high, high - 1, empty_band)
    return out + b'\xff\xd9'


def tiff_claim(width, height, strip=b'\x00' * 64, compression=1, samples=1, photometric=TIFF_BLACK_IS_ZERO):
    return tiff([TiffPage(width, height, samples, photometric=photometric, compression=compression, strip=strip)])


def tiff_page_loop():
    """A single page whose next-directory link points back at itself."""
    data = bytearray(tiff([TiffPage(WIDE, 4, 3, strip=tiff_samples(gradient(WIDE, 4, 3)))]))
    first = struct.unpack('<I', data[4:8])[0]
    count = struct.unpack('<H', data[first:first + 2])[0]
    struct.pack_into('<I', data, first + 2 + 12 * count, first)
    return bytes(data)


def tiff_strip_past_end():
    page = TiffPage(16, 16, 3, strip=b'', tags={273: (TIFF_LONG, [1 << 20]), 279: (TIFF_LONG, [768])})
    return tiff([page])


def tiff_tile_past_end():
    """Two tiles side by side: the first sound, right after the directory; the
    second placed beyond the end of the file."""
    def page(first_tile_offset, data):
        return TiffPage(32, 16, 3, strip=data, tile=(16, 16),
                        tags={324: (TIFF_LONG, [first_tile_offset, 1 << 20]), 325: (TIFF_LONG, [768, 768])})
    first_tile_offset = len(tiff([page(0, b'')]))
    return tiff([page(first_tile_offset, tiff_samples(gradient(16, 16, 3)))])


def cut(data, fraction):
    return data[:int(len(data) * fraction)]


# Files the host reads are wider than the 160 columns the filter needs.
WIDE = 200
SOUND_PNG = png(gradient(64, 64, 3))
SOUND_JPEG = jpeg(gradient(24, 16, 3))
SOUND_TIFF = tiff([TiffPage(16, 16, 3, strip=tiff_samples(gradient(16, 16, 3)))])
PALETTE = [(255, 0, 0), (0, 255, 0), (0, 0, 255), (250, 250, 250)]

# The files the host must refuse or read; what it does with each is in expected.tsv.
HOSTILE = {
    'empty.png': b'',
    'not-an-image.png': b'this is a text file with the name of an image\n',
    'png-signature-only.png': PNG_SIGNATURE,
    'png-truncated-header.png': cut(SOUND_PNG, 0.02),
    'png-truncated-pixels.png': cut(SOUND_PNG, 0.5),
    'png-without-end.png': SOUND_PNG[:-12],
    'png-bad-header-crc.png': png_with_crc(b'IHDR', 0),
    'png-bad-pixel-crc.png': png_with_crc(b'IDAT', 0),
    'png-zero-width.png': png_claim(0, 8),
    'png-1x1000000.png': png_claim(1, 1_000_000),
    'png-1000000x1.png': png_claim(1_000_000, 1),
    'png-40000x40000.png': png_claim(40_000, 40_000),
    'png-over-pixel-limit.png': png_claim(16_385, 16_385),
    'png-bomb-over-limit.png': png_claim(20_000, 20_000, idat=zeros_stream(20_001 * 100)),
    'png-bomb-within-limit.png': png_claim(16_384, 16_384, PNG_RGBA, idat=zeros_stream((4 * 16_384 + 1) * 64)),
    'png-chunk-length-absurd.png': PNG_SIGNATURE + png_ihdr(8, 8) + struct.pack('>I', 0x7FFFFFF0) + b'IDAT' + bytes(32),
    'png-16-bit.png': png(gradient(8, 8, 3), bit_depth=16),
    'png-palette.png': png([[(x % 4,) for x in range(WIDE)] for _ in range(4)], PNG_PALETTE, bit_depth=2,
                           palette=PALETTE),
    'png-palette-index-beyond.png': png([[(x % 8,) for x in range(WIDE)] for _ in range(4)], PNG_PALETTE,
                                        bit_depth=4, palette=PALETTE),
    'png-grey-alpha.png': png(gradient(WIDE, 4, 2), PNG_GREY_ALPHA),
    'jpeg-truncated-header.jpg': cut(SOUND_JPEG, 0.05),
    'jpeg-truncated-scan.jpg': cut(SOUND_JPEG, 0.7),
    'jpeg-no-frame.jpg': b'\xff\xd8\xff\xd9',
    'jpeg-1x65000.jpg': jpeg_claim(1, 65_000),
    'jpeg-40000x40000.jpg': jpeg_claim(40_000, 40_000),
    'jpeg-bomb-within-limit.jpg': jpeg_claim(16_384, 16_384),
    'jpeg-12-bit.jpg': SOUND_JPEG.replace(b'\xff\xc0\x00\x11\x08', b'\xff\xc0\x00\x11\x0c', 1),
    'jpeg-cmyk.jpg': jpeg(gradient(WIDE, 8, 4), adobe_transform=0),
    'jpeg-scan-bomb.jpg': jpeg_scan_bomb(256, 256),
    'tiff-truncated-header.tif': b'II*\x00\x08\x00',
    'tiff-page-loop.tif': tiff_page_loop(),
    'tiff-strip-past-end.tif': tiff_strip_past_end(),
    'tiff-tile-past-end.tif': tiff_tile_past_end(),
    'tiff-1x1000000.tif': tiff_claim(1, 1_000_000),
    'tiff-40000x40000.tif': tiff_claim(40_000, 40_000),
    'tiff-bomb-over-limit.tif': tiff_claim(20_000, 20_000, zlib.compress(bytes(20_000 * 64), 9), TIFF_DEFLATE),
    'tiff-tile-larger-than-any-image.tif': tiff([TiffPage(192, 6, 3, strip=bytes(16 * 16 * 3),
                                                          tile=(16, 1 << 30))]),
    'tiff-16-bit.tif': tiff([TiffPage(8, 8, 3, bits=16, strip=tiff_samples(gradient(8, 8, 3), 16))]),
    'tiff-multi-page.tif': tiff([TiffPage(8, 8, 3, strip=tiff_samples(gradient(8, 8, 3))),
                                 TiffPage(4, 4, 3, strip=tiff_samples(gradient(4, 4, 3)))]),
    'tiff-cmyk.tif': tiff([TiffPage(WIDE, 4, 4, photometric=TIFF_SEPARATED,
                                    strip=tiff_samples(gradient(WIDE, 4, 4)))]),
    'tiff-lab.tif': tiff([TiffPage(WIDE, 4, 3, photometric=TIFF_CIELAB, strip=tiff_samples(gradient(WIDE, 4, 3)))]),
    'tiff-palette.tif': tiff([TiffPage(WIDE, 4, 1, photometric=TIFF_PALETTE, strip=bytes(i % 4 for i in range(WIDE * 4)),
                                       tags={320: (TIFF_SHORT, [v * 257 for v in range(256)] * 3)})]),
}

# ---------------------------------------------------------------- metadata

def exif_block(entries, big=False):
    """An EXIF block (a TIFF header and one directory) of (tag, type, count,
    value bytes) entries; values beyond four bytes follow the directory."""
    order = '>' if big else '<'
    out = bytearray(b'MM\x00*' if big else b'II*\x00') + struct.pack(order + 'I', 8)
    out += struct.pack(order + 'H', len(entries))
    values_at = 8 + 2 + 12 * len(entries) + 4
    values = b''
    for tag, kind, count, value in entries:
        if len(value) <= 4:
            field = value + b'\x00' * (4 - len(value))
        else:
            field = struct.pack(order + 'I', values_at + len(values))
            values += value
        out += struct.pack(order + 'HHI', tag, kind, count) + field
    return bytes(out + b'\x00\x00\x00\x00' + values)


def jpeg_with(segments, rows=None):
    """A sound JPEG with the segments (marker, content) after its JFIF header."""
    sound = jpeg(rows or gradient(WIDE, 8, 3))
    at = 2 + 18  # the start marker, then the JFIF header
    return sound[:at] + b''.join(jpeg_segment(marker, content) for marker, content in segments) + sound[at:]


def icc_chunk(sequence, count, data=bytes(64)):
    return 0xE2, b'ICC_PROFILE\x00' + bytes([sequence, count]) + data


def exif_segment(block):
    return 0xE1, b'Exif\x00\x00' + block


def png_with(chunks, rows=None):
    """A sound PNG with the chunks (kind, data) after its header."""
    sound = png(rows or gradient(WIDE, 4, 3))
    at = len(PNG_SIGNATURE) + 25  # the header chunk
    return sound[:at] + b''.join(png_chunk(kind, data) for kind, data in chunks) + sound[at:]


SHORT_SIX = struct.pack('<H', 6)
TALL = gradient(8, WIDE, 3)  # wide enough for the filter once turned upright
METADATA = {
    'jpeg-icc-marker-twice.jpg': jpeg_with([icc_chunk(1, 2), icc_chunk(1, 2)]),
    'jpeg-icc-marker-missing.jpg': jpeg_with([icc_chunk(1, 3), icc_chunk(3, 3)]),
    'jpeg-icc-marker-zero.jpg': jpeg_with([icc_chunk(0, 1)]),
    'jpeg-icc-counts-disagree.jpg': jpeg_with([icc_chunk(1, 2), icc_chunk(2, 3)]),
    'jpeg-exif-four-bytes.jpg': jpeg_with([exif_segment(b'II*\x00')]),
    'jpeg-exif-not-tiff.jpg': jpeg_with([exif_segment(b'GIF89a' + bytes(20))]),
    'jpeg-orientation-long.jpg': jpeg_with([exif_segment(exif_block([(0x0112, 4, 1, struct.pack('<I', 6))]))], TALL),
    'jpeg-orientation-two-values.jpg': jpeg_with([exif_segment(exif_block([(0x0112, 3, 2, SHORT_SIX * 2)]))]),
    'jpeg-iptc-damaged.jpg': jpeg_with([(0xED, b'Photoshop 3.0\x00' + b'8BIM\x04\x04\x00\x00' +
                                         struct.pack('>I', 12) + b'\x1c\x02\x78\xff\xff' + bytes(7))]),
    'png-exif-larger-than-jpeg-holds.png': png_with([(b'eXIf', exif_block([
        (0x010e, 2, 70001, b'd' * 70000 + b'\x00'), (0x0112, 3, 1, SHORT_SIX)]))], TALL),
    'png-resolution-overflow.png': png_with([(b'pHYs', struct.pack('>IIB', 4294967295, 1, 1))]),
}
HOSTILE.update(METADATA)

def metadata_seed(orientation, resolutions, exif=b'', iptc=b'', xmp=b'', icc=b''):
    """An input of the metadata writers' target: the orientation byte, two
    resolutions (little-endian doubles), then the blocks parted by --KIVO--."""
    return (bytes([orientation - 1]) + struct.pack('<dd', *resolutions) +
            b'--KIVO--'.join([exif, iptc, xmp, icc]))


CAMERA_EXIF = exif_block([(0x010f, 2, 8, b'KivoCam\x00'), (0x0112, 3, 1, SHORT_SIX),
                          (0x8769, 4, 1, struct.pack('<I', 8 + 2 + 12 * 3 + 4 + 8))] )
CAMERA_EXIF += struct.pack('<H', 1) + struct.pack('<HHI', 0x9003, 2, 20) + struct.pack('<I', len(CAMERA_EXIF) + 18)
CAMERA_EXIF += b'\x00\x00\x00\x00' + b'2024:01:02 03:04:05\x00'
IPTC = b'\x1c\x02\x78\x00\x09A caption\x1c\x02\x19\x00\x03one'
XMP = (b'<?xpacket begin="" id="W5M0MpCehiHzreSzNTczkc9d"?><x:xmpmeta xmlns:x="adobe:ns:meta/"><rdf:RDF '
       b'xmlns:rdf="http://www.w3.org/1999/02/22-rdf-syntax-ns#"><rdf:Description rdf:about=""/></rdf:RDF>'
       b'</x:xmpmeta><?xpacket end="w"?>')
METADATA_SEEDS = {
    'camera': metadata_seed(6, (300, 300), CAMERA_EXIF, IPTC, XMP, bytes(132)),
    'orientation-long-big-endian': metadata_seed(
        3, (72, 72), exif_block([(0x0112, 4, 1, struct.pack('>I', 3))], big=True)),
    'orientation-two-values': metadata_seed(8, (1, 1), exif_block([(0x0112, 3, 2, SHORT_SIX * 2)])),
    'exif-four-bytes': metadata_seed(1, (0, 0), b'II*\x00'),
    'exif-larger-than-a-marker': metadata_seed(5, (96, 96), exif_block([(0x010e, 2, 70001, b'd' * 70000 + b'\x00')])),
    'resolutions-beyond-every-format': metadata_seed(2, (3e38, float('nan')), iptc=IPTC),
    'resolutions-below-every-format': metadata_seed(7, (1e-300, 4294967295.0), xmp=XMP),
}

# Sound images that only seed the fuzz targets.
SEEDS = {
    'sound-rgb.png': SOUND_PNG,
    'sound-rgba-interlaced.png': png(gradient(13, 9, 4), PNG_RGBA, interlace=1),
    'sound-grey-1-bit.png': png([[((x + y) % 2,) for x in range(9)] for y in range(5)], PNG_GREY, bit_depth=1),
    'sound-palette-transparency.png': png([[(x % 4,) for x in range(6)] for _ in range(6)], PNG_PALETTE,
                                          palette=PALETTE, transparency=b'\x00\x80'),
    'sound-rgb.jpg': SOUND_JPEG,
    'sound-grey.jpg': jpeg(gradient(16, 9, 1)),
    'sound-rgb.tif': SOUND_TIFF,
    'sound-rgba-deflate.tif': tiff([TiffPage(8, 8, 4, extra_samples=[2], compression=TIFF_DEFLATE,
                                             strip=zlib.compress(tiff_samples(gradient(8, 8, 4))))]),
}

SUFFIX_CORPUS = {'.png': 'png_reader', '.jpg': 'jpeg_reader', '.tif': 'tiff_reader'}


def main():
    for name, content in HOSTILE.items():
        (HERE / name).write_bytes(content)
    for name, content in {**HOSTILE, **SEEDS}.items():
        # A bomb within the pixel limit costs a full-size document at every
        # execution; mutations of it would slow the fuzzers down a thousandfold.
        if content and 'within-limit' not in name:
            folder = CORPUS / SUFFIX_CORPUS[pathlib.Path(name).suffix]
            folder.mkdir(exist_ok=True)
            (folder / name).write_bytes(content)
    folder = CORPUS / 'metadata_writers'
    folder.mkdir(exist_ok=True)
    for name, content in METADATA_SEEDS.items():
        (folder / name).write_bytes(content)


if __name__ == '__main__':
    main()
