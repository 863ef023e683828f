// The arithmetic behind a tone panel's pair of area sliders, apart from any
// window: the large area (binding 0) and the small area (binding 1), each on
// a logarithmic trackbar of fixed range over 0 … maxArea, the small area never
// above the large one.
#pragma once

#include <cstdint>

namespace kivo::sieve {

inline constexpr int32_t kToneSliderMinimum = 0;
inline constexpr int32_t kToneSliderMaximum = 100;

enum AreaBinding : int32_t { kLargeAreaBinding = 0, kSmallAreaBinding = 1 };

// The area a thumb position stands for: trunc(maxArea ^ (position / r)) with
// r = maximum − minimum of the trackbar's range; 0 at position 0 or when the
// range is empty.
int32_t positionToArea(int32_t position, int32_t rangeMinimum, int32_t rangeMaximum, int32_t maxArea);

// The thumb position of an area: trunc(ln value × r / ln maxArea). Areas 0
// and 1, and every area when maxArea is 1 or less, stand at 0. A value
// outside 0 … maxArea is replaced by current, the parameter's stored value.
int32_t areaToPosition(int32_t value, int32_t current, int32_t rangeMinimum, int32_t rangeMaximum, int32_t maxArea);

// The value setArea stores for a binding: the large area is raised to the
// small one when it would fall to it or below, the small area is lowered to
// the large one when it would reach it or above.
int32_t storedArea(int32_t value, AreaBinding binding, int32_t area, int32_t smallArea);

}  // namespace kivo::sieve
