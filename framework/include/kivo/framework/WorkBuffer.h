// Work memory that owns itself: taken from the host's buffer services when
// the record offers them, else zero-filled from the heap, and given back the
// same way when its owner lets it go, on every path.
#pragma once

#include <cstddef>
#include <cstdint>

#include "kivo/pluginapi/PluginApi.h"

namespace kivo {

// One block of work memory, move-only. A host buffer is locked for as long
// as it is held; sizes beyond the host's 32-bit range come from the heap.
// The host's services belong to the thread the host called: a buffer from
// the host is obtained and dropped there (workers take theirs from the heap).
class WorkBuffer {
public:
    WorkBuffer() = default;
    WorkBuffer(WorkBuffer&& other) noexcept { take(other); }
    WorkBuffer& operator=(WorkBuffer&& other) noexcept {
        if (this != &other) {
            release();
            take(other);
        }
        return *this;
    }
    WorkBuffer(const WorkBuffer&) = delete;
    WorkBuffer& operator=(const WorkBuffer&) = delete;
    ~WorkBuffer() { release(); }

    // Drops what was held, then obtains bytes. Answers 0, −108 or the host's
    // own allocate error; on failure nothing is held.
    int16_t allocate(const FilterRecord* record, size_t bytes);
    // The same for scratch that is written before it is read: heap memory
    // is not zero-filled (a block of the heap used before is then neither
    // cleared nor faulted in again).
    int16_t allocateScratch(const FilterRecord* record, size_t bytes);
    // Unlocks and frees a host buffer, or frees the heap block; then holds
    // nothing. Releasing an empty buffer does nothing.
    void release() noexcept;

    uint8_t* data() const { return data_; }
    template <class T>
    T* as() const {
        return reinterpret_cast<T*>(data_);
    }
    size_t size() const { return size_; }
    bool fromHost() const { return host_ != nullptr; }

private:
    int16_t obtain(const FilterRecord* record, size_t bytes, bool zeroFilled);
    void take(WorkBuffer& other) noexcept {
        host_ = other.host_, data_ = other.data_, size_ = other.size_, id_ = other.id_;
        other.host_ = nullptr, other.data_ = nullptr, other.size_ = 0, other.id_ = nullptr;
    }

    const FilterRecord* host_ = nullptr;  // set only for a host buffer
    uint8_t* data_ = nullptr;
    size_t size_ = 0;
    BufferID id_ = nullptr;
};

}  // namespace kivo
