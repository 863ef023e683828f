#include "MonoToneEffect.h"

#include "MonoPlanes.h"
#include "kivo/sieve/Tone.h"

namespace kivo::tonemono {

// The luminance and plane-0 copies run whatever the sieve answers, so a
// cancelled or failed run may leave the image partly converted.
int16_t MonoToneEffect::process(FilterRecord* record, PixelMap* source, PixelMap* destination, bool preview,
                                const PreviewInfo* previewInfo, int32_t) {
    const sieve::SieveSettings settings = toneSettingsForRun(record, preview, previewInfo);
    lumaToAllPlanes(*source);
    const int16_t result =
        sieve::toneSieve(*source, *destination, settings, RunHost{record, true, true}, 0, bandWriter_);
    copyPlaneZero(*destination);
    return result;
}

}  // namespace kivo::tonemono
