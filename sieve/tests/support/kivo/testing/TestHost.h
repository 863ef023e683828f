// A stand-in host for effect and sieve tests: a filter record with buffer
// services that count what is outstanding, an abort test that can be set to
// answer true after a number of polls, a progress report that records every
// call, and images held in plain vectors.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <utility>
#include <vector>

#include "kivo/pluginapi/PluginApi.h"

namespace kivo::testing {

// The services are static functions that get no host argument, so they find their host through
// current(). Keep one TestHost alive at a time: a second one takes over the calls, and the end of
// either clears the pointer.
class TestHost {
public:
    TestHost() {
        current() = this;
        buffers_.version = KIVO_BUFFER_PROCS_VERSION;
        buffers_.numBufferProcs = KIVO_BUFFER_PROCS_COUNT;
        buffers_.allocateProc = &TestHost::allocate;
        buffers_.lockProc = &TestHost::lock;
        buffers_.unlockProc = &TestHost::unlock;
        buffers_.freeProc = &TestHost::release;
        buffers_.spaceProc = &TestHost::space;
        record_.hostSig = KIVO_HOST_SIGNATURE_8BIM;
        record_.abortProc = &TestHost::abort;
        record_.progressProc = &TestHost::progress;
        record_.bufferProcs = &buffers_;
    }
    ~TestHost() {
        // Buffers never released are freed here, so a test for leaks must ask outstandingBuffers()
        // before the host goes.
        for (auto& [id, block] : blocks_) std::free(block.data);
        current() = nullptr;
    }
    // A copy's record_ would still point at the first host's buffers_, and current() knows only
    // one address.
    TestHost(const TestHost&) = delete;
    TestHost& operator=(const TestHost&) = delete;

    FilterRecord* record() { return &record_; }
    void withoutBufferServices() { record_.bufferProcs = nullptr; }
    // The abort test answers true from its n-th poll on (1 = the first).
    void abortAtPoll(int n) { abortAt_ = n; }
    // The allocate service fails with error from the n-th allocation on.
    void failAllocation(int n, int16_t error) { failAt_ = n, failError_ = error; }
    // The filter rectangle covers the whole image. Both sizes are narrowed to 16 bits, so keep
    // them at 32767 or less.
    void setImage(int rows, int columns) {
        record_.imageSize = Point16{static_cast<int16_t>(rows), static_cast<int16_t>(columns)};
        record_.filterRect = Rect16{0, 0, static_cast<int16_t>(rows), static_cast<int16_t>(columns)};
    }

    int outstandingBuffers() const { return static_cast<int>(blocks_.size()); }
    // Adds up locks, not blocks: one buffer locked twice counts as 2.
    int lockedBuffers() const {
        int locked = 0;
        for (auto& [id, block] : blocks_) locked += block.locks;
        return locked;
    }
    // Counts the calls that were made to fail as well.
    int allocations() const { return allocations_; }
    // The most bytes held at one time, not the sum of all allocations.
    size_t peakBytes() const { return peakBytes_; }
    int polls() const { return polls_; }
    const std::vector<std::pair<int32_t, int32_t>>& progressCalls() const { return progress_; }

private:
    struct Block {
        void* data;
        size_t size;
        int locks;
    };

    static TestHost*& current() {
        static TestHost* host = nullptr;
        return host;
    }
    static int16_t allocate(int32_t size, BufferID* id) {
        TestHost& h = *current();
        ++h.allocations_;
        // Checked after counting, so a limit of 3 lets two calls through and fails the third and
        // each later one. The caller's id is left untouched.
        if (h.failAt_ > 0 && h.allocations_ >= h.failAt_) return h.failError_;
        // A size of 0 still asks for one byte, because malloc(0) may return null and would look
        // like a lack of memory.
        void* data = std::malloc(size > 0 ? static_cast<size_t>(size) : 1);
        if (!data) return kResultOutOfMemory;
        std::memset(data, 0xA5, static_cast<size_t>(size));  // host memory is not zeroed
        *id = reinterpret_cast<BufferID>(++h.nextId_);
        // Ids count up from 1 and are not used again, so a released id stays unknown to the map.
        h.blocks_[*id] = Block{data, static_cast<size_t>(size), 0};
        h.bytes_ += static_cast<size_t>(size);
        if (h.bytes_ > h.peakBytes_) h.peakBytes_ = h.bytes_;
        return 0;
    }
    static void* lock(BufferID id, uint8_t) {
        // at() throws for an id that is not held, so locking a released buffer does not pass
        // unnoticed.
        Block& block = current()->blocks_.at(id);
        ++block.locks;
        return block.data;
    }
    static void unlock(BufferID id) { --current()->blocks_.at(id).locks; }
    static void release(BufferID id) {
        TestHost& h = *current();
        auto it = h.blocks_.find(id);
        // The std:: is needed: a bare abort() would call the abort test of this class, which
        // returns, and the code below would use the end iterator.
        if (it == h.blocks_.end()) std::abort();  // freeing an unknown id
        h.bytes_ -= it->second.size;
        std::free(it->second.data);
        h.blocks_.erase(it);
    }
    // A fixed answer of 1073741824 bytes, whatever is allocated or set to fail.
    static int32_t space() { return 1 << 30; }
    static uint8_t abort() {
        TestHost& h = *current();
        ++h.polls_;
        // Stays true once the n-th poll is reached; with abortAt_ at 0 it is never true.
        return h.abortAt_ > 0 && h.polls_ >= h.abortAt_;
    }
    static void progress(int32_t done, int32_t total) { current()->progress_.emplace_back(done, total); }

    FilterRecord record_{};
    BufferProcs buffers_{};
    std::map<BufferID, Block> blocks_;
    uintptr_t nextId_ = 0;
    int allocations_ = 0;
    int failAt_ = 0;
    int16_t failError_ = 0;
    size_t bytes_ = 0;
    size_t peakBytes_ = 0;
    int abortAt_ = 0;
    int polls_ = 0;
    std::vector<std::pair<int32_t, int32_t>> progress_;
};

// An interleaved 8-bit image in a vector, with a PixelMap over it.
struct TestImage {
    // rowStride must stay declared before bytes, as members are initialised in this order and the
    // size of bytes is computed from it.
    int32_t rows = 0, columns = 0, planes = 0, rowStride = 0;
    std::vector<uint8_t> bytes;

    TestImage() = default;
    // Padding is in bytes per row: 2 rows of 3 columns and 3 planes with padding 2 give a stride
    // of 11 and 22 bytes.
    TestImage(int32_t r, int32_t c, int32_t p, int32_t padding = 0)
        : rows(r), columns(c), planes(p), rowStride(c * p + padding), bytes(static_cast<size_t>(r) * rowStride) {}

    // No bounds are checked. With a stride of 11 and 3 planes, row 1, column 2, plane 0 is byte 11
    // + 6 = 17.
    uint8_t& at(int32_t r, int32_t c, int32_t p) { return bytes[static_cast<size_t>(r) * rowStride + c * planes + p]; }
    uint8_t at(int32_t r, int32_t c, int32_t p) const {
        return bytes[static_cast<size_t>(r) * rowStride + c * planes + p];
    }
    // The map borrows bytes: it holds only while this image lives and the vector is not resized.
    // Writes through it change the image.
    PixelMap map(int32_t imageMode = kModeRGB) {
        PixelMap m{};
        m.version = 1;
        m.top = 0, m.left = 0, m.bottom = rows, m.right = columns;
        m.imageMode = imageMode;
        m.rowStride = rowStride;
        m.pixelStride = planes;
        m.planeStride = 1;
        m.data = bytes.data();
        return m;
    }
    // The packed plane p (rows × columns).
    std::vector<uint8_t> plane(int32_t p) const {
        std::vector<uint8_t> out(static_cast<size_t>(rows) * columns);
        for (int32_t r = 0; r < rows; ++r)
            for (int32_t c = 0; c < columns; ++c) out[static_cast<size_t>(r) * columns + c] = at(r, c, p);
        return out;
    }
    // packed must hold at least rows × columns values without padding. Other planes and the
    // padding bytes keep their content.
    void setPlane(int32_t p, const std::vector<uint8_t>& packed) {
        for (int32_t r = 0; r < rows; ++r)
            for (int32_t c = 0; c < columns; ++c) at(r, c, p) = packed[static_cast<size_t>(r) * columns + c];
    }
    // Leaves the padding alone, so a test can still tell whether something wrote there.
    void fill(uint8_t value) {
        for (int32_t r = 0; r < rows; ++r)
            for (int32_t c = 0; c < columns; ++c)
                for (int32_t p = 0; p < planes; ++p) at(r, c, p) = value;
    }
};

}  // namespace kivo::testing
