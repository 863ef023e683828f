// The grey conversions around a mono tone run, in place on a PixelMap.
#pragma once

#include "kivo/pluginapi/PluginApi.h"

namespace kivo::tonemono {

// Every colour plane of each pixel gets the pixel's luminance
// Y = (G × 0.587 + B × 0.114) + R × 0.299 (planes 0, 1, 2 taken as R, G, B in
// every image mode; a fourth colour plane is overwritten too). An image with
// one colour plane already is its luminance and is left as it is.
void lumaToAllPlanes(const PixelMap& map);

// Plane 0 of each pixel copied into the pixel's other colour planes.
void copyPlaneZero(const PixelMap& map);

}  // namespace kivo::tonemono
