// The HSV planes of Simplifier HSV: planes 0, 1 and 2 hold hue, saturation
// and value as kivo/framework/HsvColour.h lays them out, the red, green and
// blue bytes divided by 255 on the way there.
#pragma once

#include "kivo/framework/HsvColour.h"
#include "kivo/pluginapi/PluginApi.h"

namespace kivo::huewise {

ColourTriple rgbToHsv(ColourTriple rgb);

// Planes 0, 1 and 2 of every pixel of the map, in place.
void convertToHsv(const PixelMap& map);
void convertToRgb(const PixelMap& map);

}  // namespace kivo::huewise
