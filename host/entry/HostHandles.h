// Memory handles through the host's handle services (version 1 with at least
// 8 routines); when the host offers none, zero-filled blocks of our own that
// live until disposed.
#pragma once

#include "kivo/pluginapi/PluginApi.h"

namespace kivo::filter {

bool hostOffersHandles(const FilterRecord& record);

// A zero-filled handle of size bytes, or null.
Handle newHandle(const FilterRecord& record, int32_t size);
void* lockHandle(const FilterRecord& record, Handle handle);
void unlockHandle(const FilterRecord& record, Handle handle);
void disposeHandle(const FilterRecord& record, Handle handle);

}  // namespace kivo::filter
