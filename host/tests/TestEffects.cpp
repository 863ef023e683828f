// A small effect module for the filter's tests:
//   "Invert"  inverts the colour planes;
//   "Fail"    answers the negated value of its settings (Fail,128; answers -128);
//   "Probe"   records the map it was given (see probeRecord);
//   "Throw"   throws while loading its settings: std::bad_alloc for Throw,1;
//             any other failure for other settings;
//   "Short"   cannot be created for lack of memory.
#include <cerrno>
#include <cstring>
#include <new>
#include <stdexcept>

#include "kivo/framework/ImageHelpers.h"
#include "kivo/framework/Module.h"
#include "TestProbe.h"

namespace {

using namespace kivo;

constexpr EffectDescription kInvert{"Invert", 1, 0, nullptr};
constexpr EffectDescription kFail{"Fail", 2, 0, nullptr};
constexpr EffectDescription kProbe{"Probe", 3, 0, nullptr};
constexpr EffectDescription kThrow{"Throw", 4, 0, nullptr};
constexpr EffectDescription kShort{"Short", 5, 0, nullptr};

// Works in place on the source map and ignores the destination; in a filter run both are the same
// map, as Probe confirms.
class Invert : public Effect {
public:
    Invert(int32_t, int32_t, int32_t flags) : Effect(kInvert, flags) {}
    int16_t process(FilterRecord*, PixelMap* source, PixelMap*, bool, const PreviewInfo*, int32_t) override {
        // The count covers colour planes alone, so a transparency byte in the same pixel is
        // skipped by the loops below. A mode without colour planes is refused before any sample is
        // touched.
        const int32_t planes = colourPlaneCount(source->imageMode, 0);
        if (planes == 0) return kResultUnsupportedMode;
        for (int32_t r = 0; r < mapRows(*source); ++r)
            for (int32_t c = 0; c < mapColumns(*source); ++c)
                for (int32_t p = 0; p < planes; ++p) {
                    // With 200 columns of 4 bytes, row 1, column 1, plane 2 lies at 800 + 4 + 2 =
                    // 806; the transparency byte at 807 is never reached.
                    uint8_t& sample = mapBytes(*source)[r * source->rowStride + c * source->pixelStride + p];
                    sample = static_cast<uint8_t>(255 - sample);
                }
        return 0;
    }
};

class Fail : public Effect {
public:
    Fail(int32_t, int32_t, int32_t flags) : Effect(kFail, flags) {}
    bool loadSettings() override {
        code = readInt();
        return true;
    }
    bool saveSettings() override {
        writeInt(code, true);
        return true;
    }
    int16_t process(FilterRecord*, PixelMap*, PixelMap*, bool, const PreviewInfo*, int32_t) override {
        // The unsigned setting is made signed before it is negated, then narrowed to the host's
        // result type: 108 gives -108.
        return static_cast<int16_t>(-static_cast<int32_t>(code));
    }
    uint32_t code = 0;
};

class Probe : public Effect {
public:
    // The size is recorded on creation, so a test can check what the factory was given apart from
    // what process sees.
    Probe(int32_t width, int32_t height, int32_t flags) : Effect(kProbe, flags) {
        probeRecord.factoryWidth = width;
        probeRecord.factoryHeight = height;
    }
    int16_t process(FilterRecord*, PixelMap* source, PixelMap* destination, bool, const PreviewInfo*,
                    int32_t) override {
        probeRecord.calls += 1;
        probeRecord.sameMap = source == destination;
        // Map and mask are copied by value, so the record does not depend on the caller's
        // structures after the call. The data pointers inside them still refer to the host's
        // memory.
        probeRecord.map = *source;
        probeRecord.hasMask = source->mask != nullptr;
        // Without a mask the record keeps its earlier contents, so hasMask has to be tested before
        // mask is read.
        if (source->mask) probeRecord.mask = *source->mask;
        return 0;
    }
};

class Throw : public Effect {
public:
    Throw(int32_t, int32_t, int32_t flags) : Effect(kThrow, flags) {}
    bool loadSettings() override {
        // Both paths throw, so an effect of this kind is never restored and its process is never
        // reached from a saved Stack.
        if (readInt() == 1) throw std::bad_alloc();
        throw std::runtime_error("settings not understood");
    }
    int16_t process(FilterRecord*, PixelMap*, PixelMap*, bool, const PreviewInfo*, int32_t) override { return 0; }
};

Effect* createShort(int32_t, int32_t, int32_t) {
    // A null result does not tell why creation failed; errno carries the reason.
    errno = ENOMEM;
    return nullptr;
}

}  // namespace

// Its header gives it C linkage and default visibility, so the test can find it in the loaded
// library by its plain name.
ProbeRecord probeRecord{};

void kivo::registerEffects() {
    registerEffect(kInvert, &createEffect<Invert>);
    registerEffect(kFail, &createEffect<Fail>);
    registerEffect(kProbe, &createEffect<Probe>);
    registerEffect(kThrow, &createEffect<Throw>);
    // Short has a creator of its own because the template would build a real object, and this
    // effect must fail before one exists.
    registerEffect(kShort, &createShort);
}
