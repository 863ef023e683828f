// Control ids of the Simplifier Three panel: an area row each for the inner,
// middle and outer bands, the sensitivity combo and the Regions check box.
#pragma once

#include <cstdint>

namespace kivo::banded {

enum SimplifierThreeControl : int32_t {
    kInnerGroup = 1031,
    kInnerTrackbar = 1019,
    kInnerEdit = 1025,
    kInnerUpDown = 1010,
    kMiddleGroup = 1030,
    kMiddleTrackbar = 1011,
    kMiddleEdit = 1015,
    kMiddleUpDown = 1016,
    kOuterGroup = 1035,
    kOuterTrackbar = 1018,
    kOuterEdit = 1006,
    kOuterUpDown = 1005,
    kSensitivityGroup = 1033,
    kSensitivityCombo = 1029,
    kRegionsCheckBox = 1020,
};

}  // namespace kivo::banded
