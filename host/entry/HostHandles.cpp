/*
 * Gets blocks from the host's handle routines or, failing those, from the C heap. A handle does
 * not record which it came from: the functions ask hostOffersHandles again, so the record must
 * give the same answer from newHandle to disposeHandle, or a block would be released by the wrong
 * side.
 */
#include "entry/HostHandles.h"

#include <cstdlib>
#include <cstring>

namespace kivo::filter {

bool hostOffersHandles(const FilterRecord& record) {
    const HandleProcs* procs = record.handleProcs;
    return procs && procs->version == KIVO_HANDLE_PROCS_VERSION && procs->numHandleProcs >= KIVO_HANDLE_PROCS_COUNT &&
           procs->newProc && procs->disposeProc && procs->lockProc && procs->unlockProc;
}

// Without host services a handle is the block itself.
Handle newHandle(const FilterRecord& record, int32_t size) {
    // A size of 0 still asks for one byte, so null here means the allocation failed.
    if (!hostOffersHandles(record)) return static_cast<Handle>(std::calloc(1, size > 0 ? size : 1));
    Handle handle = record.handleProcs->newProc(size);
    if (!handle) return nullptr;
    void* block = record.handleProcs->lockProc(handle, 0);
    // A block that cannot be locked cannot be zeroed, so the handle is given back rather than
    // leaked.
    if (!block) {
        record.handleProcs->disposeProc(handle);
        return nullptr;
    }
    std::memset(block, 0, static_cast<size_t>(size));
    record.handleProcs->unlockProc(handle);
    return handle;
}

void* lockHandle(const FilterRecord& record, Handle handle) {
    if (!handle) return nullptr;
    return hostOffersHandles(record) ? record.handleProcs->lockProc(handle, 0) : static_cast<void*>(handle);
}

void unlockHandle(const FilterRecord& record, Handle handle) {
    if (handle && hostOffersHandles(record)) record.handleProcs->unlockProc(handle);
}

void disposeHandle(const FilterRecord& record, Handle handle) {
    if (!handle) return;
    if (hostOffersHandles(record))
        record.handleProcs->disposeProc(handle);
    else
        std::free(handle);
}

}  // namespace kivo::filter
