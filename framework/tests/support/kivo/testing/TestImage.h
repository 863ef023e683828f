// Images for effect and sieve tests: interleaved 8-bit pixels held in a
// vector, with a PixelMap over them. Rows may carry padding bytes after
// their pixels, which no effect may change.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "kivo/pluginapi/PluginApi.h"

namespace kivo::testing {

struct TestImage {
    int32_t rows = 0, columns = 0, planes = 0, rowStride = 0;
    // The mode that map() without an argument gives.
    int32_t imageMode = kModeRGB;
    std::vector<uint8_t> bytes;

    TestImage() = default;
    TestImage(int32_t rows, int32_t columns, int32_t planes, int32_t padding = 0, int32_t imageMode = kModeRGB);

    uint8_t& at(int32_t r, int32_t c, int32_t p) { return bytes[static_cast<size_t>(r) * rowStride + c * planes + p]; }
    uint8_t at(int32_t r, int32_t c, int32_t p) const {
        return bytes[static_cast<size_t>(r) * rowStride + c * planes + p];
    }
    PixelMap map() { return map(imageMode); }
    PixelMap map(int32_t mode);
    // The packed plane p (rows × columns).
    std::vector<uint8_t> plane(int32_t p) const;
    void setPlane(int32_t p, const std::vector<uint8_t>& packed);
    // Sets every pixel byte; padding keeps its value.
    void fill(uint8_t value);
    // Fills every byte (padding too) from a seeded generator.
    void fillRandom(uint32_t seed);
    // Fills with a smooth gradient plus noise, something like a photograph.
    void fillPhotoLike(uint32_t seed);
    bool operator==(const TestImage& other) const { return bytes == other.bytes; }
};

// An image in a failure message: its shape, not its bytes.
void PrintTo(const TestImage& image, std::ostream* out);
// Where two images of one shape differ, for a failure message; empty when
// they are the same.
std::string describeDifference(const TestImage& actual, const TestImage& expected);

}  // namespace kivo::testing
