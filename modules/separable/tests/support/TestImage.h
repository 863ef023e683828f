// Test fixtures for the effect modules: images that own their bytes, a fake
// host record with progress and buffer services that count what they hand
// out, and a module loaded from its .plug file as the filter loads it.
#pragma once

#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "kivo/framework/Effect.h"

namespace kivo::testing {

// An interleaved 8-bit image with a PixelMap over its bytes. Rows may carry
// padding bytes after their pixels, which no effect may change.
struct TestImage {
    TestImage(int32_t rows, int32_t columns, int32_t pixelStride, int32_t imageMode = kModeRGB,
              int32_t rowPadding = 0, uint8_t fill = 0);
    TestImage(const TestImage& other);
    TestImage& operator=(const TestImage& other);

    uint8_t& at(int32_t row, int32_t column, int32_t plane);
    uint8_t at(int32_t row, int32_t column, int32_t plane) const;
    // Fills every byte (padding too) from a seeded generator.
    void fillRandom(uint32_t seed);
    // Fills with a smooth gradient plus noise, something like a photograph.
    void fillPhotoLike(uint32_t seed);
    bool operator==(const TestImage& other) const { return bytes == other.bytes; }
    bool operator!=(const TestImage& other) const { return bytes != other.bytes; }

    int32_t rows, columns, pixelStride;
    std::vector<uint8_t> bytes;
    PixelMap map{};

private:
    void pointMap();
};

// Where two images of one shape differ, for a failure message.
void PrintTo(const TestImage& image, std::ostream* out);
std::string describeDifference(const TestImage& actual, const TestImage& expected);

// Host services for effects under test. Buffer services are offered or not;
// allocations are counted, and the allocation numbered failAt (1 = first)
// fails with failCode.
class FakeHost {
public:
    explicit FakeHost(bool offerBuffers = true);
    ~FakeHost();
    FakeHost(const FakeHost&) = delete;
    FakeHost& operator=(const FakeHost&) = delete;

    // The host whose services the record's routines reach: the last one
    // made, until it goes, then the one before.
    FilterRecord* record() { return &record_; }

    int32_t allocations = 0;
    int32_t frees = 0;
    int32_t locked = 0;
    int32_t failAt = 0;
    int16_t failCode = -108;
    std::vector<int32_t> progressDone;
    std::vector<int32_t> progressTotal;

    int32_t liveBuffers() const { return allocations - frees; }

private:
    FakeHost* previous_;
    FilterRecord record_{};
    BufferProcs bufferProcs_{};
};

// An effect owned as the filter owns it: destroyed through destroy(1).
struct DestroyEffect {
    void operator()(Effect* effect) const { effect->destroy(1); }
};
using EffectPointer = std::unique_ptr<Effect, DestroyEffect>;

// A ".plug" module loaded with dlopen, its AddPlugins called once.
class LoadedModule {
public:
    explicit LoadedModule(const std::string& path);
    ~LoadedModule();
    LoadedModule(const LoadedModule&) = delete;
    LoadedModule& operator=(const LoadedModule&) = delete;

    bool loaded() const { return list_ != nullptr; }
    const std::string& error() const { return error_; }
    int32_t count() const { return count_; }
    const PluginList& entries() const { return *list_; }
    // A new effect from the named entry's factory, or null.
    Effect* create(const std::string& name, int32_t width = 640, int32_t height = 480) const;

private:
    void* handle_ = nullptr;
    const PluginList* list_ = nullptr;
    int32_t count_ = 0;
    std::string error_;
};

// Settings text in, effect out: assigns the text and loads it.
void loadSettingsText(Effect& effect, const std::string& text);
// The effect's settings text as the filter writes it.
std::string savedSettingsText(Effect& effect);

PreviewInfo previewAt(double scale);

}  // namespace kivo::testing
