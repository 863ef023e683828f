// The host's pixel display service: a filter draws its preview with it into
// a window's canvas (the platform context is the window's drawing context).
// Every image mode the host delivers is shown as RGB.
#pragma once

#include <cstdint>
#include <vector>

#include "kivo/pluginapi/PluginApi.h"

namespace kivo::hostkit {

// The colour of one pixel of mode (kMode*) whose colour planes start at
// samples, as red, green and blue in rgb. planes counts the samples of the
// pixel that may be read.
//   RGB        as it is
//   CMYK       255 = no ink, as the host delivers it
//   Lab        L 0..255 for 0..100, a and b with 128 neutral; D65 white, sRGB out
//   HSL, HSB   hue 0..255 for a full turn
//   grey, duotone, multichannel with fewer than three planes: the first plane as grey
//   multichannel with three planes or more: the first three as red, green and blue
void pixelToRgb(int32_t mode, const uint8_t* samples, int32_t planes, uint8_t rgb[3]);

// Rows top..bottom and columns left..right of source (in its own
// coordinates, clipped to it) as RGB bytes, row after row.
std::vector<uint8_t> sourceToRgb(const PixelMap& source, const Rect32& area);

// The filter record's displayPixels: draws srcRect of source with its
// top-left at (dstCol, dstRow) of the drawing context. Answers 0, or
// kHostDisplayError for a null map, context or rectangle.
int16_t hostDisplayPixels(const PixelMap* source, const Rect32* srcRect, int32_t dstRow, int32_t dstCol,
                          void* platformContext);

inline constexpr int16_t kHostDisplayError = -50;

}  // namespace kivo::hostkit
