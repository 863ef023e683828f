#include "SimplifierHSV.h"

#include "HsvConversion.h"
#include "kivo/sieve/Sieve.h"

namespace kivo::huewise {

namespace {
constexpr int32_t kHsvPlanes = 3;
}

int16_t simplifyHSV(const PixelMap& source, const PixelMap& destination, const sieve::SieveSettings& settings,
                    const RunHost& host) {
    const int32_t planes = colourPlaneCount(source.imageMode, 0);
    if (planes == 0) return kResultUnsupportedMode;
    auto sieve = [&] { return sieve::simplifyImage(source, destination, settings, host); };
    if (planes < kHsvPlanes) return sieve();
    convertToHsv(source);
    const int16_t result = sieve();
    convertToRgb(destination);
    return result;
}

// Unlike Simplifier One and Two there is no smallest area: the conversion
// round trip always runs. The preview scales both areas by the square of the
// preview scale.
int16_t SimplifierHSV::process(FilterRecord* record, PixelMap* source, PixelMap* destination, bool preview,
                               const PreviewInfo* previewInfo, int32_t) {
    return simplifyHSV(*source, *destination, settingsForRun(preview, previewInfo),
                       RunHost{record, true, true});
}

}  // namespace kivo::huewise
