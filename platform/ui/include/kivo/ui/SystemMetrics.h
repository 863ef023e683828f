// System metrics and the screens they describe.
#pragma once

#include <cstdint>

#include "kivo/ui/Window.h"

namespace kivo::ui {

enum SystemMetric : int32_t {
    kMetricScreenWidth = 0,
    kMetricScreenHeight = 1,
    kMetricCaptionButtonWidth = 30,
    kMetricVirtualScreenLeft = 76,
    kMetricVirtualScreenTop = 77,
    kMetricVirtualScreenWidth = 78,
    kMetricVirtualScreenHeight = 79,
    kMetricMonitorCount = 80,
    kMetricSameDisplayFormat = 81,
};

inline constexpr int32_t kCaptionButtonWidth = 18;

// The screens: the primary one at (0, 0), the rectangle spanning all
// monitors, and whether the multi-monitor services exist. Without them the
// virtual-screen and monitor metrics answer 0, as an older system does.
struct ScreenConfiguration {
    int32_t primaryWidth = 1024;
    int32_t primaryHeight = 768;
    Rect virtualScreen{0, 0, 1024, 768};
    int32_t monitorCount = 1;
    bool multiMonitorServices = true;
};
KIVO_UI_API void setScreenConfiguration(const ScreenConfiguration& screens);
KIVO_UI_API ScreenConfiguration screenConfiguration();

// The system's answer for a metric index; 0 for an index it does not know.
KIVO_UI_API int32_t systemMetric(int32_t index);

}  // namespace kivo::ui
