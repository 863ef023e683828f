// Control ids of the blur panels: the radius row of Gaussian Blur, which is
// also Directional Blur's horizontal row, and Directional Blur's vertical row.
#pragma once

#include <cstdint>

namespace kivo {

enum SmoothingControl : int32_t {
    kHorizontalGroup = 1057,
    kRadiusTrackbar = 1063,
    kRadiusEdit = 1053,
    kRadiusUpDown = 1055,
    kVerticalGroup = 1058,
    kVerticalTrackbar = 1052,
    kVerticalEdit = 1054,
    kVerticalUpDown = 1056,
};

}  // namespace kivo
