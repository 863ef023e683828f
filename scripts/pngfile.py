"""8-bit RGB PNG files in plain Python, for the scripts and tests that make
small pictures without an imaging library."""
import struct
import zlib


def write_rgb(path, width, height, pixels, level=9):
    """pixels: a function of (x, y) answering (red, green, blue)."""
    write_rows(path, width, height, (bytes(c for x in range(width) for c in pixels(x, y)) for y in range(height)), level)


def write_rows(path, width, height, rows, level=9):
    """rows: height rows of width x 3 bytes each."""
    rows = b''.join(b'\0' + row for row in rows)
    chunk = lambda kind, data: struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data))
    with open(path, 'wb') as file:
        file.write(b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', width, height, 8, 2, 0, 0, 0))
                   + chunk(b'IDAT', zlib.compress(rows, level)) + chunk(b'IEND', b''))


def read_rgb(path):
    """(width, height, rows), each row width x 3 bytes, of an 8-bit RGB PNG."""
    data = open(path, 'rb').read()
    at, idat = 8, b''
    while at < len(data):
        size = int.from_bytes(data[at:at + 4], 'big')
        kind = data[at + 4:at + 8]
        if kind == b'IHDR':
            width, height, depth, colour = struct.unpack('>IIBB', data[at + 8:at + 18])
            if depth != 8 or colour != 2:
                raise ValueError(path + ': not an 8-bit RGB PNG')
        if kind == b'IDAT':
            idat += data[at + 8:at + 8 + size]
        at += 12 + size
    raw, stride, rows, previous = zlib.decompress(idat), width * 3, [], bytearray(width * 3)
    for y in range(height):
        kind, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for x in range(stride):
            a = line[x - 3] if x >= 3 else 0
            b, c = previous[x], previous[x - 3] if x >= 3 else 0
            if kind == 1:
                line[x] = (line[x] + a) & 255
            elif kind == 2:
                line[x] = (line[x] + b) & 255
            elif kind == 3:
                line[x] = (line[x] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                line[x] = (line[x] + min((abs(p - a), 0, a), (abs(p - b), 1, b), (abs(p - c), 2, c))[2]) & 255
        rows.append(bytes(line))
        previous = line
    return width, height, rows


def write_screen(xwd_path, path):
    """The screen dump of xwd -root (Xvfb's: 24-bit pixels, packed, blue first) as an RGB PNG."""
    data = open(xwd_path, 'rb').read()
    h = struct.unpack('>25I', data[:100])
    start, width, height, step, line = h[0] + h[19] * 12, h[4], h[5], h[11] // 8, h[12]
    pixel = lambda x, y: data[start + y * line + x * step:start + y * line + x * step + 3][::-1]
    write_rgb(path, width, height, pixel, level=1)
