// The colour steps of Highlights Colour around its saturation sieve.
//
// The first three planes of a pixel are taken as red, green and blue in
// every image mode; both steps work on those three planes only and need all
// of them (callers pass maps with at least three colour planes).
#pragma once

#include <cstdint>

#include "kivo/pluginapi/PluginApi.h"

namespace kivo::tonetint {

inline constexpr int16_t kSaturationPlane = 1;
inline constexpr int32_t kRgbPlanes = 3;
inline constexpr double kByteToUnit = 0.00392156862745098;  // the double nearest 1 / 255

// Planes 0, 1, 2 of hsv (laid out as source) get the hue, saturation and
// value of the source pixel: trunc(H × 255 / 360), trunc(S × 255),
// trunc(V × 255), computed in double precision from bytes × (1 / 255).
void toHsvPlanes(const PixelMap& source, const PixelMap& hsv);

// Paints planes 0, 1, 2 of destination from the strength F in plane 1 of
// strength: where F / 255 ≥ threshold / 100 the source colour faded toward
// white by F, 255 − trunc(F × (255 − s) / 256); elsewhere white. The three
// maps share the source's layout; destination may be the source.
void colourMask(const PixelMap& destination, const PixelMap& source, const PixelMap& strength, int32_t threshold);

}  // namespace kivo::tonetint
