#!/usr/bin/python3
"""The peer of the tone benchmark: scikit-image's max-tree area opening.

  tone_peer.py mosaic OUT.png WIDTH HEIGHT PHOTO [PHOTO ...]
      lays the photos side by side, two by two, and crops to WIDTH x HEIGHT
  tone_peer.py time PHOTO AREA
      times one area opening (connectivity 1, area_threshold = AREA + 1) of
      the photo's luminance plane and of its saturation plane, one thread;
      prints one line per plane: its name, a tab, the seconds
"""
import sys
import time

import numpy as np
from skimage import io, morphology


def rgb_of(path):
    image = io.imread(path)
    return image[..., :3] if image.ndim == 3 else np.stack([image] * 3, axis=-1)


def mosaic(out, width, height, photos):
    tiles = [rgb_of(p) for p in photos]
    rows = min(t.shape[0] for t in tiles)
    columns = min(t.shape[1] for t in tiles)
    tiles = [tiles[k % len(tiles)][:rows, :columns] for k in range(4)]
    whole = np.concatenate([np.concatenate(tiles[:2], 1), np.concatenate(tiles[2:], 1)], 0)
    io.imsave(out, whole[:height, :width], check_contrast=False)


def planes(rgb):
    r, g, b = (rgb[..., k].astype(np.float64) for k in range(3))
    luma = np.minimum((g * 0.587 + b * 0.114) + r * 0.299, 255).astype(np.uint8)
    high, low = rgb.max(axis=-1).astype(np.float64), rgb.min(axis=-1).astype(np.float64)
    saturation = np.where(high > 0, (high - low) / np.maximum(high, 1) * 255, 0).astype(np.uint8)
    return {"luminance": luma, "saturation": saturation}


def main(arguments):
    if len(arguments) >= 6 and arguments[1] == "mosaic":
        mosaic(arguments[2], int(arguments[3]), int(arguments[4]), arguments[5:])
    elif len(arguments) == 4 and arguments[1] == "time":
        area = int(arguments[3])
        for name, plane in planes(rgb_of(arguments[2])).items():
            start = time.perf_counter()
            morphology.area_opening(plane, area_threshold=area + 1, connectivity=1)
            print(f"{name}\t{time.perf_counter() - start:.3f}", flush=True)
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main(sys.argv)
