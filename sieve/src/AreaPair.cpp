// The tone sliders' positions on the shared logarithmic area scale, and the
// ordering rule of the two areas.
#include "kivo/sieve/AreaPair.h"

#include "kivo/framework/AreaScale.h"

namespace kivo::sieve {

int32_t positionToArea(int32_t position, int32_t rangeMinimum, int32_t rangeMaximum, int32_t maxArea) {
    const int32_t range = rangeMaximum - rangeMinimum;
    if (range < 1 || position == 0) return 0;
    return areaOfPosition(position, range, maxArea);
}

int32_t areaToPosition(int32_t value, int32_t current, int32_t rangeMinimum, int32_t rangeMaximum, int32_t maxArea) {
    if (value > maxArea || value < 0) value = current;
    // ln 1 = 0: neither an area of 1 nor a largest area of 1 has a finite
    // position above the first.
    if (value <= 1 || maxArea <= 1) return 0;
    const int32_t range = rangeMaximum - rangeMinimum;
    return positionOfArea(value, range, maxArea);
}

int32_t storedArea(int32_t value, AreaBinding binding, int32_t area, int32_t smallArea) {
    if (binding == kLargeAreaBinding) return value <= smallArea ? smallArea : value;
    return value >= area ? area : value;
}

}  // namespace kivo::sieve
