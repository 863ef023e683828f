// Areas on a logarithmic scale, as the area sliders show them (steps
// positions for areas 1 … maxArea), and the truncation every area computed
// in double precision goes through.
#pragma once

#include <cmath>
#include <cstdint>

namespace kivo {

// Truncated toward zero; beyond the int32 range held at its ends; NaN gives 0.
inline int32_t truncatedArea(double value) {
    if (!(value > -2147483648.0)) return value < 0 ? INT32_MIN : 0;
    return value < 2147483647.0 ? static_cast<int32_t>(value) : INT32_MAX;
}

// The area a position stands for: trunc(maxArea ^ (position / steps)).
inline int32_t areaOfPosition(int32_t position, double steps, int32_t maxArea) {
    return truncatedArea(std::pow(static_cast<double>(maxArea), position / steps));
}

// The position of an area: trunc(ln area × steps / ln maxArea).
inline int32_t positionOfArea(int32_t area, double steps, int32_t maxArea) {
    return truncatedArea(std::log(static_cast<double>(area)) * steps / std::log(static_cast<double>(maxArea)));
}

}  // namespace kivo
