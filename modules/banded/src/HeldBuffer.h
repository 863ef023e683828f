// A work buffer owned by one scope: allocated through the host's buffer
// services when offered (else the heap) and released the same way when the
// scope ends, on every path.
#pragma once

#include <cstddef>
#include <cstdint>

#include "kivo/framework/ImageHelpers.h"

namespace kivo::banded {

class HeldBuffer {
public:
    HeldBuffer() = default;
    HeldBuffer(const HeldBuffer&) = delete;
    HeldBuffer& operator=(const HeldBuffer&) = delete;
    ~HeldBuffer() { release(); }

    // Answers 0, −108 or the host's allocate error.
    int16_t allocate(const FilterRecord* record, size_t bytes) {
        release();
        host_ = record;
        return allocateWorkBuffer(record, bytes, buffer_);
    }
    void release() { releaseWorkBuffer(host_, buffer_); }

    uint8_t* bytes() const { return buffer_.data; }
    int32_t* ints() const { return reinterpret_cast<int32_t*>(buffer_.data); }

private:
    const FilterRecord* host_ = nullptr;
    WorkBuffer buffer_;
};

}  // namespace kivo::banded
