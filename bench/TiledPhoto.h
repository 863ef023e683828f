// A photograph for benchmarks at a fixed size: a large one is cropped, a
// smaller one (the bundled sample) tiled at its own resolution with every
// other tile mirrored, so that every part shows photographic detail. The
// origin shifts the tiling, which gives distinct photos of one source.
#pragma once

#include <algorithm>
#include <cstdint>

#include "document/Document.h"

inline kivo::hostkit::Document tiledPhoto(const kivo::hostkit::Document& photo, int32_t width, int32_t height,
                                          int32_t originX = 0, int32_t originY = 0) {
    using namespace kivo::hostkit;
    Document out = makeDocument(width, height, 3, ColourSpace::RGB, false);
    out.imageMode = defaultImageMode(ColourSpace::RGB);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) {
            const int32_t tileX = (x + originX) / photo.width, tileY = (y + originY) / photo.height;
            int32_t sx = (x + originX) % photo.width, sy = (y + originY) % photo.height;
            if (tileX % 2) sx = photo.width - 1 - sx;
            if (tileY % 2) sy = photo.height - 1 - sy;
            for (int32_t p = 0; p < 3; ++p)
                out.row(y)[x * 3 + p] = photo.row(sy)[sx * photo.planes + std::min(p, photo.colourPlanes() - 1)];
        }
    return out;
}
