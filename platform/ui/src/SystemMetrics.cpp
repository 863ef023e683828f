// System metrics answered from the screen configuration.
#include "kivo/ui/SystemMetrics.h"

#include "Core.h"

namespace kivo::ui {

// Keeps one screen description in the core state and answers metric queries from it, reading it
// afresh on each call, so a new configuration shows in the very next answer.
void setScreenConfiguration(const ScreenConfiguration& screens) { core().screens = screens; }

ScreenConfiguration screenConfiguration() { return core().screens; }

int32_t systemMetric(int32_t index) {
    const ScreenConfiguration& screens = core().screens;
    // Without multi-monitor services, the virtual screen and monitor metrics answer 0, just like
    // an unknown index; the primary size is unaffected.
    bool multi = screens.multiMonitorServices;
    switch (index) {
    case kMetricScreenWidth: return screens.primaryWidth;
    case kMetricScreenHeight: return screens.primaryHeight;
    case kMetricCaptionButtonWidth: return kCaptionButtonWidth;
    case kMetricVirtualScreenLeft: return multi ? screens.virtualScreen.left : 0;
    case kMetricVirtualScreenTop: return multi ? screens.virtualScreen.top : 0;
    case kMetricVirtualScreenWidth: return multi ? screens.virtualScreen.width() : 0;
    case kMetricVirtualScreenHeight: return multi ? screens.virtualScreen.height() : 0;
    case kMetricMonitorCount: return multi ? screens.monitorCount : 0;
    case kMetricSameDisplayFormat: return multi ? 1 : 0;
    default: return 0;
    }
}

}  // namespace kivo::ui
