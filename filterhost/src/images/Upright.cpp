#include "images/Upright.h"

#include <cstddef>
#include <cstring>

#include "images/Metadata.h"

namespace kivo::filterhost {

using hostkit::makeUnfilledDocument;

Document turnedUpright(const Document& stored) {
    const uint16_t orientation = stored.metadata.orientation;
    if (orientation < 2 || orientation > 8) return stored;
    const bool swapped = orientation >= 5;  // 5..8 turn the picture a quarter
    const int32_t w = stored.width, h = stored.height;
    Document upright = makeUnfilledDocument(swapped ? h : w, swapped ? w : h, stored.planes, stored.colourSpace,
                                            stored.hasTransparency);
    upright.imageMode = stored.imageMode;
    // The stored pixel shown at (x, y) is (sx0 + sxx x + sxy y, sy0 + syx x + syy y).
    struct Map {
        int32_t sx0, sxx, sxy, sy0, syx, syy;
    };
    const Map maps[] = {
        {0, 1, 0, 0, 0, 1},                   // 1: as stored
        {w - 1, -1, 0, 0, 0, 1},              // 2: mirrored left to right
        {w - 1, -1, 0, h - 1, 0, -1},         // 3: turned half round
        {0, 1, 0, h - 1, 0, -1},              // 4: mirrored top to bottom
        {0, 0, 1, 0, 1, 0},                   // 5: transposed
        {0, 0, 1, h - 1, -1, 0},              // 6: turned a quarter clockwise
        {w - 1, 0, -1, h - 1, -1, 0},         // 7: transverse
        {w - 1, 0, -1, 0, 1, 0},              // 8: turned a quarter anticlockwise
    };
    const Map& m = maps[orientation - 1];
    const auto planes = static_cast<ptrdiff_t>(stored.planes);
    const auto rowBytes = static_cast<ptrdiff_t>(stored.rowBytes());
    const ptrdiff_t stepX = m.sxx * planes + m.syx * rowBytes, stepY = m.sxy * planes + m.syy * rowBytes;
    const uint8_t* origin = stored.pixels.data() + m.sx0 * planes + m.sy0 * rowBytes;
    for (int32_t y = 0; y < upright.height; ++y) {
        uint8_t* out = upright.row(y);
        const uint8_t* from = origin + y * stepY;
        for (int32_t x = 0; x < upright.width; ++x, out += planes, from += stepX) std::memcpy(out, from, static_cast<size_t>(planes));
    }
    upright.metadata = stored.metadata;
    upright.metadata.orientation = 1;
    upright.metadata.exif = exifTurnedUpright(stored.metadata.exif, swapped);
    if (swapped) std::swap(upright.metadata.xResolution, upright.metadata.yResolution);
    return upright;
}

}  // namespace kivo::filterhost
