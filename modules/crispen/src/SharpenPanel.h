// Control ids of the Unsharp Mask panel: a row each for contrast, radius
// and threshold.
#pragma once

#include <cstdint>

namespace kivo {

enum SharpenControl : int32_t {
    kContrastGroup = 1057,
    kContrastTrackbar = 1063,
    kContrastEdit = 1053,
    kContrastUpDown = 1055,
    kRadiusGroup = 1058,
    kRadiusTrackbar = 1052,
    kRadiusEdit = 1054,
    kRadiusUpDown = 1056,
    kThresholdGroup = 1059,
    kThresholdTrackbar = 1060,
    kThresholdEdit = 1061,
    kThresholdUpDown = 1062,
};

}  // namespace kivo
