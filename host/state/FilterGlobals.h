// The state of a filter run between the host's calls, kept in the host's
// handles: CallContext in the data word, FilterGlobals in `parameters`.
#pragma once

#include <cstdint>
#include <string>

#include "kivo/pluginapi/PluginApi.h"

namespace kivo::filter {

struct EffectStack;
struct EffectCatalogue;

// Preview geometry of the main dialog, kept from run to run.
struct PreviewState {
    Rect16 previewBox;
    double previewScale;
    Rect16 previewScaled;
    Rect16 previewVisible;
};

// Lives in a zero-filled host handle: plain fields only. Counts and the parse
// position are 32-bit and wider so that no Stack length can wrap them.
struct FilterGlobals {
    bool memoryWarnings;
    int64_t hostMaxSpace;
    bool showDialog;
    bool stackWindowShown;
    bool showAllPanels;
    PreviewState preview;
    size_t parsePos;
    uint32_t catalogueCount;
    uint32_t stackCount;
    EffectStack* stack;
    EffectCatalogue* catalogue;
    std::string* stackText;
    int32_t panelOrigin[2];
    int32_t panelOriginCopy[2];
    int32_t selectedIndex;
};

// Values of a run's first call.
void initialiseGlobals(FilterGlobals& globals);

// The current call: where its result goes, the host's record, and the run's
// globals (locked for the duration of the call).
struct CallContext {
    int16_t* result;
    FilterRecord* record;
    FilterGlobals* globals;
};

}  // namespace kivo::filter
