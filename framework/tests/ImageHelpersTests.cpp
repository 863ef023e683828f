/*
 * Checks buffer ownership, working copies, plane extraction and map views against byte positions
 * worked out by hand. A small host made of plain functions hands out buffers and counts them in
 * hostBuffersLive. The tests share that counter, so each has to bring it back to 0 or the counts
 * in later ones are off.
 */
#include <vector>

#include <gtest/gtest.h>

#include "kivo/framework/ImageHelpers.h"
#include "kivo/framework/MapLayout.h"

namespace kivo {
namespace {

// The map points into bytes, so the vector has to outlive it and keep its size.
PixelMap mapOver(std::vector<uint8_t>& bytes, int32_t rows, int32_t columns, int32_t pixelStride, int32_t rowStride) {
    return pixelMapOver(bytes.data(), MapLayout{.rows = rows, .columns = columns, .imageMode = kModeRGB,
                                                .pixelStride = pixelStride, .rowStride = rowStride});
}

int hostBuffersLive = 0;
// The id is a pointer to a vector filled with 0xEE, so that host memory does not pass for cleared
// memory.
int16_t allocate(int32_t size, BufferID* id) {
    ++hostBuffersLive;
    *id = reinterpret_cast<BufferID>(new std::vector<uint8_t>(size, 0xEE));
    return 0;
}
void* lock(BufferID id, uint8_t) { return reinterpret_cast<std::vector<uint8_t>*>(id)->data(); }
void unlock(BufferID) {}
void release(BufferID id) {
    --hostBuffersLive;
    delete reinterpret_cast<std::vector<uint8_t>*>(id);
}
// Fails with a distinctive code that must reach the caller unchanged.
int16_t refuse(int32_t, BufferID*) { return -42; }

// The record points at the procs member beside it, so an object of this type must not be copied.
struct HostWithBuffers {
    BufferProcs procs{KIVO_BUFFER_PROCS_VERSION, KIVO_BUFFER_PROCS_COUNT, allocate, lock, unlock, release, nullptr};
    FilterRecord record{};
    HostWithBuffers() { record.bufferProcs = &procs; }
};

// A buffer goes back where it came from when its owner lets it go: on
// release, on a new allocation, on a move onto it, and at the end of scope.
TEST(WorkBuffer, ReleasesOnEveryPath) {
    HostWithBuffers host;
    {
        WorkBuffer first, second;
        ASSERT_EQ(first.allocate(&host.record, 8), 0);
        EXPECT_TRUE(first.fromHost());
        // The 8-byte block goes back before the 16-byte one is taken, so one stays live.
        ASSERT_EQ(first.allocate(&host.record, 16), 0);
        EXPECT_EQ(hostBuffersLive, 1);
        ASSERT_EQ(second.allocate(&host.record, 4), 0);
        // Two blocks are live here; the move frees the 4-byte one and takes over the 16 bytes.
        second = std::move(first);
        EXPECT_EQ(hostBuffersLive, 1);
        EXPECT_EQ(first.data(), nullptr);
        EXPECT_EQ(second.size(), 16u);
        WorkBuffer third(std::move(second));
        EXPECT_EQ(hostBuffersLive, 1);
        EXPECT_EQ(third.size(), 16u);
    }
    EXPECT_EQ(hostBuffersLive, 0);

    WorkBuffer heap;
    ASSERT_EQ(heap.allocate(nullptr, 3), 0);
    EXPECT_FALSE(heap.fromHost());
    EXPECT_EQ(std::vector<uint8_t>(heap.data(), heap.data() + 3), std::vector<uint8_t>(3, 0));

    host.procs.allocateProc = refuse;
    // The 3 heap bytes are released before the host is asked, so the refusal leaves no data.
    EXPECT_EQ(heap.allocate(&host.record, 3), -42);
    EXPECT_EQ(heap.data(), nullptr);
}

// Scratch comes from the same places; only heap memory is left uncleared.
TEST(WorkBuffer, ScratchComesFromTheHostOrTheHeap) {
    HostWithBuffers host;
    WorkBuffer scratch;
    ASSERT_EQ(scratch.allocateScratch(&host.record, 8), 0);
    EXPECT_TRUE(scratch.fromHost());
    EXPECT_EQ(hostBuffersLive, 1);
    // A null record forces the heap, and the earlier host block is returned on the way.
    ASSERT_EQ(scratch.allocateScratch(nullptr, size_t(1) << 20), 0);
    EXPECT_EQ(hostBuffersLive, 0);
    EXPECT_FALSE(scratch.fromHost());
    EXPECT_EQ(scratch.size(), size_t(1) << 20);
    host.procs.allocateProc = refuse;
    EXPECT_EQ(scratch.allocateScratch(&host.record, 3), -42);
    EXPECT_EQ(scratch.data(), nullptr);
}

TEST(WorkingCopy, CopiesPaddedRowsWholeFromHostOrHeap) {
    std::vector<uint8_t> bytes(2 * 10);
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i);
    PixelMap source = mapOver(bytes, 2, 3, 3, 10);  // one padding byte a row

    HostWithBuffers withHost;
    FilterRecord withoutHost{};
    // One record offers buffers and the other does not, so both sources of memory are covered.
    for (FilterRecord* record : {&withHost.record, &withoutHost}) {
        WorkingCopy copy;
        ASSERT_EQ(makeWorkingCopy(record, source, copy), 0);
        EXPECT_EQ(copy.buffer.fromHost(), record == &withHost.record);
        // All 20 bytes are compared, the padding included.
        EXPECT_EQ(std::vector<uint8_t>(copy.buffer.data(), copy.buffer.data() + 20), bytes);
        EXPECT_EQ(copy.map.rowStride, 10);
        EXPECT_EQ(copy.map.mask, nullptr);
    }
    EXPECT_EQ(hostBuffersLive, 0);

    withHost.procs.allocateProc = refuse;
    WorkingCopy copy;
    EXPECT_EQ(makeWorkingCopy(&withHost.record, source, copy), -42);
    EXPECT_EQ(copy.buffer.data(), nullptr);
}

TEST(WorkingCopy, MaskFromTheTransparencyPlane) {
    std::vector<uint8_t> bytes(4 * 4);
    PixelMap source = mapOver(bytes, 1, 4, 4, 16);
    FilterRecord record{};
    record.inData = bytes.data();
    record.inRowBytes = 16;
    // Planes 0 to 3 with 3 layer planes leave plane 3 for transparency, so the mask starts at byte
    // 3 and steps 4 bytes a pixel. It points into the input data, not into the copy.
    record.inHiPlane = 3;
    record.inLayerPlanes = 3;
    record.inTransparencyMask = 1;
    WorkingCopy copy;
    ASSERT_EQ(makeWorkingCopy(&record, source, copy), 0);
    ASSERT_EQ(copy.map.mask, &copy.mask);
    EXPECT_EQ(copy.mask.data, bytes.data() + 3);
    EXPECT_EQ(copy.mask.pixelStride, 4);
}

TEST(Planes, Extract) {
    std::vector<uint8_t> rgb = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    PixelMap map = mapOver(rgb, 2, 2, 3, 6);
    std::vector<uint8_t> blue(4);
    // Plane 2 is the third byte of each pixel: 3, 6, 9 and 12.
    extractPlane(map, blue.data(), 2);
    EXPECT_EQ(blue, (std::vector<uint8_t>{3, 6, 9, 12}));
}

// Rows padded to 8 bytes, 3 planes a pixel: every view reaches the byte the
// layout puts there, and plane extraction skips the padding.
TEST(Views, FollowTheStridesOfAPaddedMap) {
    std::vector<uint8_t> bytes(3 * 8);
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i);
    const MapView view(mapOver(bytes, 3, 2, 3, 8));
    // Row 2, column 1 lies at byte 2 * 8 + 3 = 19.
    EXPECT_EQ(view.pixel(2, 1), bytes.data() + 2 * 8 + 3);
    EXPECT_EQ(view.row(1).plane(2)[1], 8 + 3 + 2);
    EXPECT_EQ(view.offset(-1, -1), -8 - 3);
    // Two columns of 3 bytes, without the 2 bytes of padding.
    EXPECT_EQ(view.rowBytes(), 6u);

    std::vector<uint8_t> green(6);
    extractPlane(mapOver(bytes, 3, 2, 3, 8), green.data(), 1);
    EXPECT_EQ(green, (std::vector<uint8_t>{1, 4, 9, 12, 17, 20}));
    const PackedPlane<const uint8_t> packed{green.data(), 2, 3};
    // Row 2, column 1 of a two-column plane is entry 2 * 2 + 1 = 5, the last one.
    EXPECT_EQ(packed.at(2, 1), 20);
    EXPECT_EQ(packed.size(), 6u);
}

}  // namespace
}  // namespace kivo
