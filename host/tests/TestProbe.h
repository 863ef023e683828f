// What the test module's "Probe" effect saw, exported as probeRecord.
#pragma once

#include "kivo/pluginapi/PluginApi.h"

extern "C" {
struct ProbeRecord {
    int calls;
    bool sameMap;
    bool hasMask;
    int32_t factoryWidth, factoryHeight;
    PixelMap map;
    PixelMask mask;
};
__attribute__((visibility("default"))) extern ProbeRecord probeRecord;
}
