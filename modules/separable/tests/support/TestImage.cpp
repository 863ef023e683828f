#include "TestImage.h"

#include <dlfcn.h>

#include <cstdlib>
#include <map>
#include <random>

namespace kivo::testing {

TestImage::TestImage(int32_t rows_, int32_t columns_, int32_t pixelStride_, int32_t imageMode, int32_t rowPadding,
                     uint8_t fill)
    : rows(rows_), columns(columns_), pixelStride(pixelStride_) {
    map.version = 1;
    map.top = 0;
    map.left = 0;
    map.bottom = rows;
    map.right = columns;
    map.imageMode = imageMode;
    map.rowStride = columns * pixelStride + rowPadding;
    map.pixelStride = pixelStride;
    map.planeStride = 1;
    // The stride is widened before multiplying, and a negative row count makes an empty image. For
    // 41 columns of 4 bytes with 5 bytes of padding, a row takes 169 bytes.
    bytes.assign(static_cast<size_t>(map.rowStride) * static_cast<size_t>(rows > 0 ? rows : 0), fill);
    pointMap();
}

// The copied map still points into the other image's bytes until pointMap redirects it.
TestImage::TestImage(const TestImage& other)
    : rows(other.rows), columns(other.columns), pixelStride(other.pixelStride), bytes(other.bytes), map(other.map) {
    pointMap();
}

TestImage& TestImage::operator=(const TestImage& other) {
    rows = other.rows;
    columns = other.columns;
    pixelStride = other.pixelStride;
    bytes = other.bytes;
    map = other.map;
    pointMap();
    return *this;
}

// Must run after each change that may move the vector's storage; an empty image gets a null
// pointer.
void TestImage::pointMap() { map.data = bytes.empty() ? nullptr : bytes.data(); }

// No bounds are checked. With a row stride of 10 and 3 bytes a pixel, row 1, column 2, plane 1 is
// byte 10 + 6 + 1 = 17.
uint8_t& TestImage::at(int32_t row, int32_t column, int32_t plane) {
    return bytes[static_cast<size_t>(row) * map.rowStride + static_cast<size_t>(column) * pixelStride + plane];
}

uint8_t TestImage::at(int32_t row, int32_t column, int32_t plane) const {
    return bytes[static_cast<size_t>(row) * map.rowStride + static_cast<size_t>(column) * pixelStride + plane];
}

void TestImage::fillRandom(uint32_t seed) {
    std::mt19937 generator(seed);
    for (uint8_t& byte : bytes) byte = static_cast<uint8_t>(generator() >> 24);
}

void TestImage::fillPhotoLike(uint32_t seed) {
    std::mt19937 generator(seed);
    std::uniform_int_distribution<int> noise(-12, 12);
    for (int32_t y = 0; y < rows; ++y)
        for (int32_t x = 0; x < columns; ++x)
            for (int32_t p = 0; p < pixelStride; ++p) {
                int value = (x * 255 / (columns > 1 ? columns : 1) + y * 128 / (rows > 1 ? rows : 1) + p * 40) % 256;
                // Inverts blocks of 37 by 23 pixels whose block indices add up to a multiple of 5.
                if ((x / 37 + y / 23) % 5 == 0) value = 255 - value;  // edges
                value += noise(generator);
                // Noise can carry the value to between -12 and 267, so it is clamped before
                // narrowing, which would otherwise wrap.
                at(y, x, p) = static_cast<uint8_t>(value < 0 ? 0 : value > 255 ? 255 : value);
            }
}

void PrintTo(const TestImage& image, std::ostream* out) {
    *out << image.rows << " x " << image.columns << " image, " << image.pixelStride << " bytes a pixel";
}

std::string describeDifference(const TestImage& actual, const TestImage& expected) {
    if (actual.bytes.size() != expected.bytes.size()) return "images of different sizes";
    size_t differing = 0, first = 0;
    // Walking backwards leaves the lowest differing index in first, and the test before the
    // decrement's use copes with an empty image.
    for (size_t i = actual.bytes.size(); i-- > 0;)
        if (actual.bytes[i] != expected.bytes[i]) {
            ++differing;
            first = i;
        }
    if (differing == 0) return "";
    // Byte 17 with a row stride of 10 and 3 bytes a pixel gives row 1, column 2, plane 1. A
    // difference in the padding shows up as a column past the last pixel.
    const size_t row = first / actual.map.rowStride, inRow = first % actual.map.rowStride;
    return std::to_string(differing) + " bytes differ; the first at row " + std::to_string(row) + " column " +
           std::to_string(inRow / actual.pixelStride) + " plane " + std::to_string(inRow % actual.pixelStride) +
           ": " + std::to_string(actual.bytes[first]) + " instead of " + std::to_string(expected.bytes[first]);
}

namespace {

FakeHost* activeHost = nullptr;
std::map<BufferID, std::vector<uint8_t>*> buffers;

int16_t allocateBuffer(int32_t size, BufferID* id) {
    FakeHost& host = *activeHost;
    ++host.allocations;
    // A failed request is taken back from the count, so liveBuffers stays right and the next
    // request gets the same number and fails too. With failAt at 0 nothing fails.
    if (host.allocations == host.failAt) {
        --host.allocations;
        return host.failCode;
    }
    // At least one byte is allocated, and the non-zero fill keeps callers from finding cleared
    // memory. The block's address serves as its id.
    auto* block = new std::vector<uint8_t>(static_cast<size_t>(size > 0 ? size : 1), 0xCD);
    *id = reinterpret_cast<BufferID>(block);
    buffers[*id] = block;
    return 0;
}

void* lockBuffer(BufferID id, uint8_t) {
    ++activeHost->locked;
    return buffers.at(id)->data();
}

void unlockBuffer(BufferID) { --activeHost->locked; }

// An id that is unknown or already freed makes at() throw.
void freeBuffer(BufferID id) {
    ++activeHost->frees;
    delete buffers.at(id);
    buffers.erase(id);
}

void reportProgress(int32_t done, int32_t total) {
    activeHost->progressDone.push_back(done);
    activeHost->progressTotal.push_back(total);
}

}  // namespace

FakeHost::FakeHost(bool offerBuffers) : previous_(activeHost) {
    activeHost = this;
    record_.hostSig = KIVO_HOST_SIGNATURE_8BIM;
    record_.progressProc = reportProgress;
    if (offerBuffers) {
        bufferProcs_.version = KIVO_BUFFER_PROCS_VERSION;
        bufferProcs_.numBufferProcs = KIVO_BUFFER_PROCS_COUNT;
        bufferProcs_.allocateProc = allocateBuffer;
        bufferProcs_.lockProc = lockBuffer;
        bufferProcs_.unlockProc = unlockBuffer;
        bufferProcs_.freeProc = freeBuffer;
        // The record points into this object, which is one reason a FakeHost cannot be copied.
        record_.bufferProcs = &bufferProcs_;
    }
}

FakeHost::~FakeHost() { activeHost = previous_; }

LoadedModule::LoadedModule(const std::string& path) {
    // RTLD_NOW makes unresolved symbols fail here rather than in a later call; RTLD_LOCAL keeps
    // apart names that several modules define, such as registerEffects.
    handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle_) {
        error_ = dlerror();
        return;
    }
    auto addPlugins = reinterpret_cast<AddPluginsProc>(dlsym(handle_, kAddPluginsExport));
    if (!addPlugins) {
        error_ = "no AddPlugins export";
        return;
    }
    count_ = addPlugins(&list_);
}

LoadedModule::~LoadedModule() {
    if (handle_) dlclose(handle_);
}

// The caller owns the effect and releases it through destroy(1), as EffectPointer does.
Effect* LoadedModule::create(const std::string& name, int32_t width, int32_t height) const {
    if (!list_) return nullptr;
    for (const PluginEntry& entry : *list_)
        if (entry.name == name) return entry.factory(width, height, 0);
    return nullptr;
}

void loadSettingsText(Effect& effect, const std::string& text) {
    effect.setSettings(text);
    effect.loadSettings();
}

std::string savedSettingsText(Effect& effect) {
    // Clearing first keeps text assigned by an earlier load out of the result.
    effect.clearSettings();
    effect.saveSettings();
    return effect.settings;
}

PreviewInfo previewAt(double scale) {
    PreviewInfo info{};
    info.scale = scale;
    return info;
}

}  // namespace kivo::testing
