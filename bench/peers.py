#!/usr/bin/python3
"""Peer figures for the effect benchmark.

  peers.py photo SOURCE WIDTH HEIGHT OUT.ppm   resize a photograph into a binary PPM
  peers.py png IMAGE.ppm OUT.png               the same image as a PNG file (fast level 1)
  peers.py jpeg IMAGE.ppm OUT.jpg              the same image as a JPEG file (quality 90)
  peers.py time IMAGE.ppm KERNEL               time the peer operations on it

KERNEL is the 51-tap blur kernel, its weights separated by commas. 'time'
prints one line per operation: its label, a tab, and the best time in seconds
(of three runs; of one for the slow ones). OpenCV's operations run on one
thread, then again with its default threads (the label ending "threads");
SciPy's run on one.
"""
import sys
import time

import cv2
import numpy as np

cv2.setNumThreads(1)


def best_of(runs, operation):
    best = float("inf")
    for _ in range(runs):
        start = time.perf_counter()
        operation()
        best = min(best, time.perf_counter() - start)
    return best


def photo(source, width, height, out):
    image = cv2.imread(source, cv2.IMREAD_COLOR)
    if image is None:
        sys.exit(f"cannot read {source}")
    resized = cv2.resize(image, (width, height), interpolation=cv2.INTER_CUBIC)
    rgb = cv2.cvtColor(resized, cv2.COLOR_BGR2RGB)
    with open(out, "wb") as file:
        file.write(b"P6\n%d %d\n255\n" % (width, height))
        file.write(rgb.tobytes())


def read_ppm(path):
    with open(path, "rb") as file:
        data = file.read()
    fields = data.split(maxsplit=4)
    width, height = int(fields[1]), int(fields[2])
    pixels = np.frombuffer(fields[4], dtype=np.uint8, count=width * height * 3)
    return pixels.reshape(height, width, 3).copy()


def peer_operations(image, kernel):
    square = cv2.getStructuringElement(cv2.MORPH_RECT, (51, 51))
    one_tap = np.ones(1, np.float32)
    fast = [
        ("cv2.GaussianBlur 3x3", lambda: cv2.GaussianBlur(image, (3, 3), 0)),
        ("cv2.GaussianBlur 11x11", lambda: cv2.GaussianBlur(image, (11, 11), 0)),
        ("cv2.GaussianBlur 21x21", lambda: cv2.GaussianBlur(image, (21, 21), 0)),
        ("cv2.GaussianBlur 51x51", lambda: cv2.GaussianBlur(image, (51, 51), 0)),
        ("cv2.sepFilter2D 51-tap kernel", lambda: cv2.sepFilter2D(image, -1, kernel, kernel)),
        ("cv2.sepFilter2D 51-tap kernel, rows only", lambda: cv2.sepFilter2D(image, -1, kernel, one_tap)),
        ("cv2 unsharp mask 11x11 (blur, addWeighted)",
         lambda: cv2.addWeighted(image, 4, cv2.GaussianBlur(image, (11, 11), 0), -3, 0)),
        ("cv2.dilate 51x51", lambda: cv2.dilate(image, square)),
        ("cv2.erode 51x51", lambda: cv2.erode(image, square)),
    ]
    for label, operation in fast:
        yield label, best_of(3, operation)
    cv2.setNumThreads(-1)  # back to OpenCV's default
    for label, operation in fast:
        yield label + ", threads", best_of(3, operation)
    cv2.setNumThreads(1)
    try:
        from scipy import ndimage
    except ImportError:
        return
    # size 51 along rows and columns, 1 across the colour planes
    yield ("scipy maximum_filter 51 nearest",
           best_of(1, lambda: ndimage.maximum_filter(image, size=(51, 51, 1), mode="nearest")))
    yield ("scipy minimum_filter 51 nearest",
           best_of(1, lambda: ndimage.minimum_filter(image, size=(51, 51, 1), mode="nearest")))


def main(arguments):
    if len(arguments) == 6 and arguments[1] == "photo":
        photo(arguments[2], int(arguments[3]), int(arguments[4]), arguments[5])
    elif len(arguments) == 4 and arguments[1] == "png":
        image = cv2.cvtColor(read_ppm(arguments[2]), cv2.COLOR_RGB2BGR)
        if not cv2.imwrite(arguments[3], image, [cv2.IMWRITE_PNG_COMPRESSION, 1]):
            sys.exit(f"cannot write {arguments[3]}")
    elif len(arguments) == 4 and arguments[1] == "jpeg":
        image = cv2.cvtColor(read_ppm(arguments[2]), cv2.COLOR_RGB2BGR)
        if not cv2.imwrite(arguments[3], image, [cv2.IMWRITE_JPEG_QUALITY, 90]):
            sys.exit(f"cannot write {arguments[3]}")
    elif len(arguments) == 4 and arguments[1] == "time":
        image = read_ppm(arguments[2])
        kernel = np.array([float(w) for w in arguments[3].split(",")], np.float32)
        for label, seconds in peer_operations(image, kernel):
            print(f"{label}\t{seconds:.6f}", flush=True)
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main(sys.argv)
