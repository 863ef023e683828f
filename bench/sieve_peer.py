"""The peer of the sieve bench: max-tree area opening and closing of one
8-bit plane, one thread, connectivity 1, area_threshold = area + 1 (so that
details of up to `area` pixels go, as in the sieve).

    python3 sieve_peer.py plane.pgm AREA [AREA ...]

Prints one line per area and operation: seconds and Mpixel/s for the plane.
"""
import os
import sys
import time

os.environ.setdefault("OMP_NUM_THREADS", "1")

import numpy as np  # noqa: E402
from skimage import morphology  # noqa: E402


def read_pgm(path):
    with open(path, "rb") as f:
        data = f.read()
    fields, offset = [], 0
    while len(fields) < 4:
        while data[offset:offset + 1].isspace():
            offset += 1
        start = offset
        while not data[offset:offset + 1].isspace():
            offset += 1
        fields.append(data[start:offset])
    width, height = int(fields[1]), int(fields[2])
    pixels = np.frombuffer(data[offset + 1:offset + 1 + width * height], dtype=np.uint8)
    return pixels.reshape(height, width).copy()  # the max-tree needs a writable array


def main():
    plane = read_pgm(sys.argv[1])
    pixels = plane.size
    for area in (int(a) for a in sys.argv[2:]):
        for name, operation in (("opening", morphology.area_opening), ("closing", morphology.area_closing)):
            start = time.perf_counter()
            operation(plane, area_threshold=area + 1, connectivity=1)
            seconds = time.perf_counter() - start
            print(f"peer {name:8s} area {area:7d} {pixels / 1e6:8.2f} Mpixel {seconds:9.3f} s "
                  f"{pixels / seconds / 1e6:8.2f} Mpx/s/plane", flush=True)


if __name__ == "__main__":
    main()
