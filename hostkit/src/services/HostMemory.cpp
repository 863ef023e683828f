#include "services/HostMemory.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <unordered_set>
#include <vector>

#include "kivo/system/HugePages.h"
#include "kivo/system/PhysicalMemory.h"

// The interface's opaque handle and buffer types, defined by the host.
struct HostHandle {
    void* block;
    int32_t size;
};
struct HostBuffer {
    void* block;
    int32_t size;
    size_t capacity;
};

namespace kivo::hostkit {

namespace {

// The platform's codes: a bad parameter and memory full.
constexpr int16_t kParameterError = -50;
constexpr int16_t kMemoryFull = -108;

struct MemoryState {
    std::unordered_set<HostHandle*> handles;
    std::unordered_set<HostBuffer*> buffers;
    uint64_t allocated = 0;
    uint64_t freed = 0;
};

MemoryState& state() {
    static MemoryState memory;
    return memory;
}

// Handle services.

Handle newHandle(int32_t size) {
    if (size < 0) return nullptr;
    void* block = std::calloc(static_cast<size_t>(std::max(size, 1)), 1);
    if (!block) return nullptr;
    auto* handle = new (std::nothrow) HostHandle{block, size};
    if (!handle) {
        std::free(block);
        return nullptr;
    }
    state().handles.insert(handle);
    return handle;
}

void disposeHandle(Handle handle) {
    if (!handle || !state().handles.erase(handle)) return;
    std::free(handle->block);
    delete handle;
}

int32_t handleSize(Handle handle) { return isLiveHandle(handle) ? handle->size : 0; }

int16_t setHandleSize(Handle handle, int32_t size) {
    if (!isLiveHandle(handle) || size < 0) return kParameterError;
    void* block = std::realloc(handle->block, static_cast<size_t>(std::max(size, 1)));
    if (!block) return kMemoryFull;
    if (size > handle->size)
        std::memset(static_cast<char*>(block) + handle->size, 0, static_cast<size_t>(size - handle->size));
    handle->block = block;
    handle->size = size;
    return 0;
}

void* lockHandle(Handle handle, uint8_t) { return isLiveHandle(handle) ? handle->block : nullptr; }
void unlockHandle(Handle) {}
void recoverSpace(int32_t) {}

HandleProcs handleSuite = {KIVO_HANDLE_PROCS_VERSION,
                           KIVO_HANDLE_PROCS_COUNT,
                           newHandle,
                           disposeHandle,
                           handleSize,
                           setHandleSize,
                           lockHandle,
                           unlockHandle,
                           recoverSpace,
                           disposeHandle};

// Buffer services.
//
// Freed buffers of a megabyte or more are kept for later allocations of the
// process, as the delivery's storage is: the work buffers of a run (the
// sieve's zone nodes and planes above all) come back at the same sizes plane
// after plane and run after run, and a kept block has its pages already, so
// the next run does not fault them in again. A block serves a request of at
// least half its size; at most kBlocksKept are kept, the oldest going first,
// never more bytes than half the memory available when one is freed, and
// none once an allocation fails. The memory offered counts them as free.
// Fresh blocks are not zeroed.

constexpr size_t kSmallestKeptBlock = size_t(1) << 20;
constexpr size_t kBlocksKept = 24;

struct KeptBlock {
    void* block;
    size_t capacity;
};

// Freed at exit with the process's other statics.
struct KeptBlocks {
    std::vector<KeptBlock> blocks;
    ~KeptBlocks() {
        for (const KeptBlock& kept : blocks) std::free(kept.block);
    }
};

std::vector<KeptBlock>& keptBlocks() {
    static KeptBlocks kept;
    return kept.blocks;
}

// The smallest kept block that serves size bytes, taken out of the list.
KeptBlock takeKeptBlock(size_t size) {
    std::vector<KeptBlock>& blocks = keptBlocks();
    auto best = blocks.end();
    for (auto kept = blocks.begin(); kept != blocks.end(); ++kept)
        if (kept->capacity >= size && kept->capacity / 2 <= size &&
            (best == blocks.end() || kept->capacity < best->capacity))
            best = kept;
    if (best == blocks.end()) return {nullptr, 0};
    const KeptBlock taken = *best;
    blocks.erase(best);
    return taken;
}

void freeKeptBlocks() {
    for (const KeptBlock& kept : keptBlocks()) std::free(kept.block);
    keptBlocks().clear();
}

size_t keptBytes() {
    size_t bytes = 0;
    for (const KeptBlock& kept : keptBlocks()) bytes += kept.capacity;
    return bytes;
}

void keepOrFree(void* block, size_t capacity) {
    std::vector<KeptBlock>& blocks = keptBlocks();
    if (capacity < kSmallestKeptBlock || keptBytes() + capacity > system::physicalMemory().available / 2) {
        std::free(block);
        return;
    }
    try {
        if (blocks.size() == kBlocksKept) {
            std::free(blocks.front().block);
            blocks.erase(blocks.begin());
        }
        blocks.push_back({block, capacity});
    } catch (const std::bad_alloc&) {
        std::free(block);
    }
}

KeptBlock newBlock(size_t size) {
    if (KeptBlock kept = takeKeptBlock(size); kept.block) return kept;
    void* block = std::malloc(size);
    if (!block && !keptBlocks().empty()) {
        freeKeptBlocks();
        block = std::malloc(size);
    }
    if (block) system::adviseHugePages(block, size);
    return {block, size};
}

int16_t allocateBuffer(int32_t size, BufferID* id) {
    if (!id) return kParameterError;
    *id = nullptr;
    if (size < 0) return kParameterError;
    const KeptBlock storage = newBlock(static_cast<size_t>(std::max(size, 1)));
    if (!storage.block) return kMemoryFull;
    auto* buffer = new (std::nothrow) HostBuffer{storage.block, size, storage.capacity};
    if (!buffer) {
        keepOrFree(storage.block, storage.capacity);
        return kMemoryFull;
    }
    state().buffers.insert(buffer);
    ++state().allocated;
    *id = buffer;
    return 0;
}

void* lockBuffer(BufferID id, uint8_t) { return state().buffers.count(id) ? id->block : nullptr; }
void unlockBuffer(BufferID) {}

void freeBuffer(BufferID id) {
    if (!id || !state().buffers.erase(id)) return;
    ++state().freed;
    keepOrFree(id->block, id->capacity);
    delete id;
}

int32_t bufferSpace() { return availableSpace(); }

BufferProcs bufferSuite = {KIVO_BUFFER_PROCS_VERSION,
                           KIVO_BUFFER_PROCS_COUNT,
                           allocateBuffer,
                           lockBuffer,
                           unlockBuffer,
                           freeBuffer,
                           bufferSpace};

}  // namespace

HandleProcs* hostHandleProcs() { return &handleSuite; }
BufferProcs* hostBufferProcs() { return &bufferSuite; }

bool isLiveHandle(Handle handle) { return handle && state().handles.count(handle) != 0; }
size_t liveHandleCount() { return state().handles.size(); }

void disposeAllHandles() {
    for (HostHandle* handle : state().handles) {
        std::free(handle->block);
        delete handle;
    }
    state().handles.clear();
}

void beginBufferCount() {
    freeLeakedBuffers();
    state().allocated = 0;
    state().freed = 0;
}

BufferCount bufferCount() {
    BufferCount count;
    count.allocated = state().allocated;
    count.freed = state().freed;
    count.leaked = state().buffers.size();
    for (const HostBuffer* buffer : state().buffers) count.leakedBytes += static_cast<uint64_t>(buffer->size);
    return count;
}

void freeLeakedBuffers() {
    for (HostBuffer* buffer : state().buffers) {
        std::free(buffer->block);
        delete buffer;
    }
    state().buffers.clear();
}

int64_t availableSpace64() {
    const uint64_t available = system::physicalMemory().available + keptBytes();  // kept blocks are the filter's to take
    return static_cast<int64_t>(std::min<uint64_t>(available, std::numeric_limits<int64_t>::max()));
}

int32_t clampedSpace(int64_t space) {
    return static_cast<int32_t>(std::min<int64_t>(space, std::numeric_limits<int32_t>::max()));
}

int32_t availableSpace() { return clampedSpace(availableSpace64()); }

}  // namespace kivo::hostkit
