#pragma once

#include "kivo/pluginapi/PluginApi.h"

namespace kivo::filter {

// A host the filter cannot work with: one whose program calls itself
// "Adobe Premiere…" (any case), or whose record lacks advanceState or
// displayPixels.
bool isUnsuitableHost(const FilterRecord& record);

}  // namespace kivo::filter
