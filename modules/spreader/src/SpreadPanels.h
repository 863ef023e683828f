// Control ids of the spread panels' radius row.
#pragma once

#include <cstdint>

namespace kivo {

enum SpreadControl : int32_t { kRadiusTrackbar = 1063, kRadiusEdit = 1053, kRadiusUpDown = 1055 };

}  // namespace kivo
