#include <vector>

#include <gtest/gtest.h>

#include "kivo/framework/ImageHelpers.h"

namespace kivo {
namespace {

PixelMap mapOver(std::vector<uint8_t>& bytes, int32_t rows, int32_t columns, int32_t pixelStride, int32_t rowStride) {
    PixelMap map{};
    map.version = 1;
    map.bottom = rows;
    map.right = columns;
    map.imageMode = kModeRGB;
    map.rowStride = rowStride;
    map.pixelStride = pixelStride;
    map.planeStride = 1;
    map.data = bytes.data();
    return map;
}

int hostBuffersLive = 0;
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
int16_t refuse(int32_t, BufferID*) { return -42; }

TEST(WorkingCopy, CopiesPaddedRowsWholeFromHostOrHeap) {
    std::vector<uint8_t> bytes(2 * 10);
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i);
    PixelMap source = mapOver(bytes, 2, 3, 3, 10);  // one padding byte a row

    BufferProcs procs{KIVO_BUFFER_PROCS_VERSION, KIVO_BUFFER_PROCS_COUNT, allocate, lock, unlock, release, nullptr};
    FilterRecord withHost{};
    withHost.bufferProcs = &procs;
    FilterRecord withoutHost{};
    for (FilterRecord* record : {&withHost, &withoutHost}) {
        PixelMap copy;
        PixelMask mask;
        WorkBuffer buffer;
        int16_t error = 1;
        ASSERT_TRUE(makeWorkingCopy(record, source, copy, mask, buffer, error));
        EXPECT_EQ(error, 0);
        EXPECT_EQ(buffer.fromHost, record == &withHost);
        EXPECT_EQ(std::vector<uint8_t>(buffer.data, buffer.data + 20), bytes);
        EXPECT_EQ(copy.rowStride, 10);
        EXPECT_EQ(copy.mask, nullptr);
        releaseWorkBuffer(record, buffer);
        EXPECT_EQ(buffer.data, nullptr);
    }
    EXPECT_EQ(hostBuffersLive, 0);

    procs.allocateProc = refuse;
    PixelMap copy;
    PixelMask mask;
    WorkBuffer buffer;
    int16_t error = 0;
    EXPECT_FALSE(makeWorkingCopy(&withHost, source, copy, mask, buffer, error));
    EXPECT_EQ(error, -42);
    EXPECT_EQ(buffer.data, nullptr);
}

TEST(WorkingCopy, MaskFromTheTransparencyPlane) {
    std::vector<uint8_t> bytes(4 * 4);
    PixelMap source = mapOver(bytes, 1, 4, 4, 16);
    FilterRecord record{};
    record.inData = bytes.data();
    record.inRowBytes = 16;
    record.inHiPlane = 3;
    record.inLayerPlanes = 3;
    record.inTransparencyMask = 1;
    PixelMap copy;
    PixelMask mask;
    WorkBuffer buffer;
    int16_t error;
    ASSERT_TRUE(makeWorkingCopy(&record, source, copy, mask, buffer, error));
    ASSERT_EQ(copy.mask, &mask);
    EXPECT_EQ(mask.data, bytes.data() + 3);
    EXPECT_EQ(mask.pixelStride, 4);
    releaseWorkBuffer(&record, buffer);
}

TEST(Planes, ExtractAndCombine) {
    std::vector<uint8_t> rgb = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    PixelMap map = mapOver(rgb, 2, 2, 3, 6);
    std::vector<uint8_t> blue(4);
    extractPlane(map, blue.data(), 2);
    EXPECT_EQ(blue, (std::vector<uint8_t>{3, 6, 9, 12}));

    const std::vector<uint8_t> a = {7, 0, 255, 100}, b = {7, 255, 0, 101};
    combineBand(map, a.data(), b.data(), 0);
    EXPECT_EQ((std::vector<uint8_t>{rgb[0], rgb[3], rgb[6], rgb[9]}), (std::vector<uint8_t>{128, 255, 1, 128}));

    const std::vector<uint8_t> w = {10, 0, 200, 0};
    combineAbsolute(map, w.data(), a.data(), b.data(), 1);  // 200 - 0 + 255 = 455 is stored as 255, not wrapped
    EXPECT_EQ((std::vector<uint8_t>{rgb[1], rgb[4], rgb[7], rgb[10]}), (std::vector<uint8_t>{10, 255, 255, 1}));
}

}  // namespace
}  // namespace kivo
