// The host's memory services of the plug-in interface.
//
// Handles (HandleProcs, version 1 with 8 routines) are zero-filled blocks the
// host keeps for the filter, within a run and between runs; the host knows
// which are live, so that it never hands back one the filter disposed of.
// Buffers (BufferProcs) are the filter's work memory within a run; they are
// counted, so that a run that leaves some allocated is reported. Freed
// large ones are kept for the next allocations of the process.
#pragma once

#include <cstddef>
#include <cstdint>

#include "kivo/pluginapi/PluginApi.h"

namespace kivo::hostkit {

HandleProcs* hostHandleProcs();
BufferProcs* hostBufferProcs();

bool isLiveHandle(Handle handle);
size_t liveHandleCount();
// Disposes of every handle still live (the host's own clean-up at exit).
void disposeAllHandles();

struct BufferCount {
    uint64_t allocated = 0;  // successful allocations since the count began
    uint64_t freed = 0;
    uint64_t leaked = 0;  // still allocated
    uint64_t leakedBytes = 0;
};

// Starts counting afresh; buffers still allocated from before are freed.
void beginBufferCount();
BufferCount bufferCount();
// Frees the buffers still allocated (after the count has been read).
void freeLeakedBuffers();

// The memory the host offers: available physical memory, as the 64-bit
// figure and clamped to int32 (the older field's).
int64_t availableSpace64();
int32_t availableSpace();
int32_t clampedSpace(int64_t space);

}  // namespace kivo::hostkit
