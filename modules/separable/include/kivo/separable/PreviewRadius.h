// A size parameter scaled for the dialog's preview: trunc(size × scale),
// kept within the 32-bit range, since a magnified preview may carry a large
// radius from a settings text past it.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "kivo/framework/Effect.h"

namespace kivo {

inline int32_t scaledRadius(int32_t radius, double scale) {
    const double scaled = std::trunc(static_cast<double>(radius) * scale);
    if (std::isnan(scaled)) return 0;
    return static_cast<int32_t>(std::clamp(scaled, static_cast<double>(std::numeric_limits<int32_t>::min()),
                                           static_cast<double>(std::numeric_limits<int32_t>::max())));
}

// The radius a one-radius effect runs with: a preview below 100 % scales it
// down; at 100 % and above, and outside a preview, it stays.
inline int32_t previewRadius(int32_t radius, bool preview, const PreviewInfo* previewInfo) {
    return preview && previewInfo && previewInfo->scale < 1.0 ? scaledRadius(radius, previewInfo->scale) : radius;
}

}  // namespace kivo
