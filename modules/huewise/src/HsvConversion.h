// Hue, saturation and value in three 8-bit planes:
//   plane 0  hue h in degrees, 0 ≤ h < 360, as truncate(h × 255 / 360)
//   plane 1  saturation 0 … 1, as truncate(s × 255)
//   plane 2  value 0 … 1, as truncate(v × 255)
// The conversions are computed in double precision in the order written, so
// that every run gives the same bytes.
#pragma once

#include <cstdint>

#include "kivo/pluginapi/PluginApi.h"

namespace kivo::huewise {

struct Triple {
    uint8_t first, second, third;
    bool operator==(const Triple&) const = default;
};

Triple rgbToHsv(Triple rgb);
Triple hsvToRgb(Triple hsv);

// Planes 0, 1 and 2 of every pixel of the map, in place.
void convertToHsv(const PixelMap& map);
void convertToRgb(const PixelMap& map);

}  // namespace kivo::huewise
