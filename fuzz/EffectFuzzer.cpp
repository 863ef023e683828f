// One effect of a module, end to end: a settings text from the fuzzer is
// loaded the way the filter loads it, then the effect processes a small image
// in the final run or in the preview, with a host record that may withhold
// its buffer services, fail an allocation or ask to cancel. Whatever the
// parameters (huge, zero, negative, unknown letters) the effect must
//   - answer 0 or one of its error codes,
//   - release every work buffer before it returns,
//   - leave the row padding untouched, and the planes after the colour planes
//     too unless it is made to write every plane,
//   - leave an image whose mode has no colour planes as it was,
//   - save settings that load back to the same settings.
//
// Built once per effect: KIVO_FUZZ_MODULE_PATH names the built module,
// KIVO_FUZZ_EFFECT the registered effect; KIVO_FUZZ_WRITES_EVERY_PLANE is 1
// for an effect made to write every plane of a pixel.
//
// Input: a 16-byte scenario (EffectScenario.h), then the settings text.
#include <cstddef>
#include <cstdio>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "kivo/testing/LoadedModule.h"
#include "kivo/testing/TestHost.h"
#include "kivo/testing/TestImage.h"
#include "support/Check.h"
#include "support/EffectScenario.h"

namespace {

using kivo::fuzz::EffectScenario;
using kivo::testing::EffectHandle;
using kivo::testing::TestImage;

// The error code the host's allocate service answers when it fails; the
// effect passes it back unchanged.
constexpr int16_t kHostAllocateError = -1;

const kivo::testing::LoadedModule& module() {
    static const kivo::testing::LoadedModule loaded(KIVO_FUZZ_MODULE_PATH);
    return loaded;
}

// True for the bytes an effect must not change: padding at the end of each
// row, the planes after the colour planes, and every byte when the mode has
// no colour planes.
std::vector<bool> untouchable(const EffectScenario& scenario) {
    const int32_t writable = KIVO_FUZZ_WRITES_EVERY_PLANE ? scenario.pixelPlanes() : scenario.colourPlanes();
    std::vector<bool> out(scenario.imageBytes(), false);
    for (int32_t r = 0; r < scenario.rows; ++r)
        for (int32_t i = 0; i < scenario.rowStride(); ++i) {
            const bool padding = i >= scenario.columns * scenario.pixelPlanes();
            const int32_t plane = i % scenario.pixelPlanes();
            out[static_cast<size_t>(r) * scenario.rowStride() + i] =
                padding || scenario.colourPlanes() == 0 || plane >= writable;
        }
    return out;
}

// False when the effect changed a byte it must not have; the image and where
// it differs from what it must be are shown.
bool keptUntouchable(const EffectScenario& scenario, const TestImage& before, const TestImage& after) {
    const std::vector<bool> fixed = untouchable(scenario);
    TestImage allowed = after;
    for (size_t i = 0; i < allowed.bytes.size(); ++i)
        if (fixed[i]) allowed.bytes[i] = before.bytes[i];
    const std::string difference = kivo::testing::describeDifference(after, allowed);
    if (difference.empty()) return true;
    std::ostringstream shape;
    PrintTo(after, &shape);
    std::fprintf(stderr, "%s: %s\n", shape.str().c_str(), difference.c_str());
    return false;
}

bool isEffectResult(int16_t result) {
    return result == 0 || result == kResultOutOfMemory || result == kResultCancelled ||
           result == kResultUnsupportedMode || result == kHostAllocateError;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const EffectScenario scenario = EffectScenario::read(data, size);
    const std::string settings(reinterpret_cast<const char*>(data) + scenario.headerBytes(),
                               size - scenario.headerBytes());

    EffectHandle effect = module().create(KIVO_FUZZ_EFFECT, scenario.filterWidth(), scenario.filterHeight());
    if (!effect) return 0;
    kivo::testing::loadSettings(*effect, settings);

    // What the effect saves loads back to the same parameters.
    const std::string saved = kivo::testing::savedSettings(*effect);
    {
        EffectHandle reloaded = module().create(KIVO_FUZZ_EFFECT, scenario.filterWidth(), scenario.filterHeight());
        if (reloaded) {
            kivo::testing::loadSettings(*reloaded, saved);
            KIVO_FUZZ_CHECK(kivo::testing::savedSettings(*reloaded) == saved);
        }
    }
    kivo::testing::loadSettings(*effect, saved);

    kivo::testing::TestHost host;
    TestImage image(scenario.rows, scenario.columns, scenario.pixelPlanes(), scenario.padding);
    image.bytes = scenario.pixels();
    std::vector<uint8_t> selection = scenario.selectionMask();
    const TestImage before = image;
    PixelMask mask;
    PixelMap map = scenario.map(image.bytes.data(), selection.data(), mask);
    FilterRecord& record = *host.record();
    scenario.describe(record, image.bytes.data(), selection.data());
    if (!scenario.hostBuffers) host.withoutBufferServices();
    if (scenario.failAllocation) host.failAllocation(scenario.failAllocation, kHostAllocateError);
    if (scenario.abortAtPoll) host.abortAtPoll(scenario.abortAtPoll);
    const kivo::PreviewInfo info = scenario.previewInfo();

    const int16_t result =
        effect->process(&record, &map, &map, scenario.preview, scenario.preview ? &info : nullptr, 0);

    KIVO_FUZZ_CHECK(isEffectResult(result));
    KIVO_FUZZ_CHECK_EQUAL(host.outstandingBuffers(), 0);
    KIVO_FUZZ_CHECK(keptUntouchable(scenario, before, image));
    return 0;
}
