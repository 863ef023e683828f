/*
 * Gets a block of memory from the host when it offers all four buffer procedures and the size fits
 * int32, otherwise from the heap. obtain releases the old block first, so a failed request leaves
 * the buffer empty.
 */
#include "kivo/framework/WorkBuffer.h"

#include <cstdlib>
#include <limits>

namespace kivo {

namespace {

bool hostOffersBuffers(const FilterRecord* record) {
    const BufferProcs* procs = record ? record->bufferProcs : nullptr;
    return procs && procs->allocateProc && procs->lockProc && procs->unlockProc && procs->freeProc;
}

}  // namespace

int16_t WorkBuffer::allocate(const FilterRecord* record, size_t bytes) { return obtain(record, bytes, true); }

int16_t WorkBuffer::allocateScratch(const FilterRecord* record, size_t bytes) {
    return obtain(record, bytes, false);
}

// zeroFilled applies to heap memory only; a host block keeps whatever it arrives with.
int16_t WorkBuffer::obtain(const FilterRecord* record, size_t bytes, bool zeroFilled) {
    release();
    if (hostOffersBuffers(record) && bytes <= static_cast<size_t>(std::numeric_limits<int32_t>::max())) {
        BufferID id = nullptr;
        if (int16_t error = record->bufferProcs->allocateProc(static_cast<int32_t>(bytes), &id)) return error;
        data_ = static_cast<uint8_t*>(record->bufferProcs->lockProc(id, 1));
        if (!data_) {
            record->bufferProcs->freeProc(id);
            return kResultOutOfMemory;
        }
        // Recording the host makes release return the block there, so the record and its
        // procedures have to outlive the buffer.
        host_ = record;
        id_ = id;
    } else {
        // A request for 0 bytes still takes 1, because null data means there is nothing to
        // release.
        const size_t size = bytes ? bytes : 1;
        data_ = static_cast<uint8_t*>(zeroFilled ? std::calloc(size, 1) : std::malloc(size));
        if (!data_) return kResultOutOfMemory;
    }
    size_ = bytes;
    return 0;
}

void WorkBuffer::release() noexcept {
    if (!data_) return;
    if (host_) {
        host_->bufferProcs->unlockProc(id_);
        host_->bufferProcs->freeProc(id_);
    } else {
        std::free(data_);
    }
    host_ = nullptr, data_ = nullptr, size_ = 0, id_ = nullptr;
}

}  // namespace kivo
