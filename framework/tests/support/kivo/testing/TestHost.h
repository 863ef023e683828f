// A stand-in host for effect and sieve tests: a filter record with buffer
// services that count what is outstanding, an abort test that can be set to
// answer true after a number of polls, a progress report that records every
// call, and (from TestImage.h) images held in plain vectors.
#pragma once

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <utility>
#include <vector>

#include "kivo/pluginapi/PluginApi.h"
#include "kivo/testing/TestImage.h"

namespace kivo::testing {

class TestHost {
public:
    // The record's services reach the host made last, until it goes, then
    // the one before.
    TestHost() : previous_(current()) {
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
        for (auto& [id, block] : blocks_) std::free(block.data);
        current() = previous_;
    }
    TestHost(const TestHost&) = delete;
    TestHost& operator=(const TestHost&) = delete;

    FilterRecord* record() { return &record_; }
    void withoutBufferServices() { record_.bufferProcs = nullptr; }
    // The abort test answers true from its n-th poll on (1 = the first).
    void abortAtPoll(int n) { abortAt_ = n; }
    // The abort test answers true once flag is raised (from any thread).
    void abortWhenRaised(const std::atomic<bool>& flag) { abortFlag_ = &flag; }
    // The allocate service fails with error from the n-th allocation on.
    void failAllocation(int n, int16_t error) { failAt_ = n, failError_ = error; }
    void setImage(int rows, int columns) {
        record_.imageSize = Point16{static_cast<int16_t>(rows), static_cast<int16_t>(columns)};
        record_.filterRect = Rect16{0, 0, static_cast<int16_t>(rows), static_cast<int16_t>(columns)};
    }

    int outstandingBuffers() const { return static_cast<int>(blocks_.size()); }
    int lockedBuffers() const {
        int locked = 0;
        for (auto& [id, block] : blocks_) locked += block.locks;
        return locked;
    }
    int allocations() const { return allocations_; }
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
        if (h.failAt_ > 0 && h.allocations_ >= h.failAt_) return h.failError_;
        void* data = std::malloc(size > 0 ? static_cast<size_t>(size) : 1);
        if (!data) return kResultOutOfMemory;
        std::memset(data, 0xA5, static_cast<size_t>(size));  // host memory is not zeroed
        *id = reinterpret_cast<BufferID>(++h.nextId_);
        h.blocks_[*id] = Block{data, static_cast<size_t>(size), 0};
        h.bytes_ += static_cast<size_t>(size);
        if (h.bytes_ > h.peakBytes_) h.peakBytes_ = h.bytes_;
        return 0;
    }
    static void* lock(BufferID id, uint8_t) {
        Block& block = current()->blocks_.at(id);
        ++block.locks;
        return block.data;
    }
    static void unlock(BufferID id) { --current()->blocks_.at(id).locks; }
    static void release(BufferID id) {
        TestHost& h = *current();
        auto it = h.blocks_.find(id);
        if (it == h.blocks_.end()) std::abort();  // freeing an unknown id
        h.bytes_ -= it->second.size;
        std::free(it->second.data);
        h.blocks_.erase(it);
    }
    static int32_t space() { return 1 << 30; }
    static uint8_t abort() {
        TestHost& h = *current();
        ++h.polls_;
        if (h.abortFlag_ && h.abortFlag_->load()) return 1;
        return h.abortAt_ > 0 && h.polls_ >= h.abortAt_;
    }
    static void progress(int32_t done, int32_t total) { current()->progress_.emplace_back(done, total); }

    TestHost* previous_;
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
    const std::atomic<bool>* abortFlag_ = nullptr;
    int polls_ = 0;
    std::vector<std::pair<int32_t, int32_t>> progress_;
};

}  // namespace kivo::testing
