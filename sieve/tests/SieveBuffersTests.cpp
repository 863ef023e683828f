// Work buffers: host or heap, released on every path (done, cancelled,
// allocation failure), growth of the extremum lists, host error codes kept.
#include <gtest/gtest.h>

#include "SieveTestSupport.h"
#include "kivo/testing/WorkerCap.h"

namespace kivo::testing {
namespace {

TestImage noisyImage(int32_t rows, int32_t columns) {
    TestImage image(rows, columns, 3);
    for (size_t i = 0; i < image.bytes.size(); ++i) image.bytes[i] = static_cast<uint8_t>((i * 2654435761u) >> 24);
    return image;
}

TEST(SieveBuffers, HostBuffersAreReleasedAfterARun) {
    for (uint8_t mode : {'l', 's', 'b'}) {
        TestHost host;
        TestImage image = noisyImage(40, 50);
        EXPECT_EQ(simplify(image, {mode, 'm', 'm', 30, 2}, host.record()), 0);
        EXPECT_GT(host.allocations(), 0);
        EXPECT_EQ(host.outstandingBuffers(), 0);
        EXPECT_EQ(host.lockedBuffers(), 0);
    }
}

TEST(SieveBuffers, HostAndHeapGiveTheSameResult) {
    TestHost host;
    TestImage a = noisyImage(33, 47), b = a;
    ASSERT_EQ(simplify(a, {'s', 'm', 'o', 100, 3}, host.record()), 0);
    host.withoutBufferServices();
    ASSERT_EQ(simplify(b, {'s', 'm', 'o', 100, 3}, host.record()), 0);
    EXPECT_EQ(a.bytes, b.bytes);
}

TEST(SieveBuffers, CancelReturns128AndReleasesEverythingAtEveryPoll) {
    const WorkerCap sequential(1);  // one worker: the host polled after every step
    for (uint8_t mode : {'l', 's'}) {
        int polls = 0;
        {
            TestHost host;
            TestImage image = noisyImage(20, 20);
            ASSERT_EQ(simplify(image, {mode, 'm', 'm', 50, 2}, host.record()), 0);
            polls = host.polls();
        }
        ASSERT_GT(polls, 3);
        for (int at = 1; at <= polls; ++at) {
            TestHost host;
            host.abortAtPoll(at);
            TestImage image = noisyImage(20, 20);
            EXPECT_EQ(simplify(image, {mode, 'm', 'm', 50, 2}, host.record()), kResultCancelled) << at;
            EXPECT_EQ(host.outstandingBuffers(), 0) << at;
        }
    }
}

TEST(SieveBuffers, CancelIsPolledAfterAPassWithoutSteps) {
    TestHost host;
    host.abortAtPoll(1);
    TestImage image = noisyImage(8, 8);
    EXPECT_EQ(simplify(image, {'l', 'm', 'm', 0, 0}, host.record()), kResultCancelled);
    EXPECT_EQ(host.outstandingBuffers(), 0);
}

TEST(SieveBuffers, AllocationFailureAtAnyBufferReleasesWhatWasObtained) {
    for (int at = 1; at <= 6; ++at) {
        TestHost host;
        host.failAllocation(at, -1234);  // the host's own error passes through
        TestImage image = noisyImage(10, 10);
        const auto before = image.bytes;
        EXPECT_EQ(simplify(image, {'s', 'm', 'm', 5, 1}, host.record()), -1234) << at;
        EXPECT_EQ(host.outstandingBuffers(), 0) << at;
        EXPECT_EQ(image.bytes, before);
    }
}

TEST(SieveBuffers, ExtremumListsGrowThroughTheHostOnlyOnItsThread) {
    // A checkerboard without the pre-pass lists n / 2 minima and n / 2 maxima,
    // twice the first capacity of n / 4 + 1.
    auto checkerboard = [] {
        TestImage image(64, 64, 3);
        for (int r = 0; r < 64; ++r)
            for (int c = 0; c < 64; ++c)
                for (int p = 0; p < 3; ++p) image.at(r, c, p) = (r + c) % 2 ? 255 : 0;
        return image;
    };
    {
        const WorkerCap sequential(1);
        TestHost host;
        TestImage image = checkerboard();
        ASSERT_EQ(simplify(image, {'l', 'c', 'm', 1, 0}, host.record()), 0);
        EXPECT_EQ(host.outstandingBuffers(), 0);
        EXPECT_GT(host.allocations(), 4);
        // Every dark pixel was lifted to white.
        for (int r = 0; r < 64; ++r)
            for (int c = 0; c < 64; ++c) EXPECT_EQ(image.at(r, c, 0), 255);
        // A growth the host refuses is the run's error, with nothing left allocated.
        TestHost failing;
        failing.failAllocation(5, -108);
        TestImage board = checkerboard();
        EXPECT_EQ(simplify(board, {'l', 'c', 'm', 1, 0}, failing.record()), kResultOutOfMemory);
        EXPECT_EQ(failing.outstandingBuffers(), 0);
    }
    // On workers: each worker's four buffers come from the host before they
    // start, the growth from the heap, and the outgrown lists go back after.
    const WorkerCap three(3);
    const int32_t workers = workerCount(3, sieve::SieveBuffers::bytesFor(64, 64, false));
    TestHost host;
    TestImage image = checkerboard();
    ASSERT_EQ(simplify(image, {'l', 'c', 'm', 1, 0}, host.record()), 0);
    if (workers > 1) {
        EXPECT_EQ(host.allocations(), workers * 4);
    }
    EXPECT_EQ(host.outstandingBuffers(), 0);
    for (int r = 0; r < 64; ++r)
        for (int c = 0; c < 64; ++c) EXPECT_EQ(image.at(r, c, 2), 255);
}

}  // namespace
}  // namespace kivo::testing
