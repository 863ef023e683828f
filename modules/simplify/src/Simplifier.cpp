#include "Simplifier.h"

#include "kivo/sieve/Sieve.h"

namespace kivo::simplify {

// The preview sieves areas scaled by the square of the preview scale, for
// this call only.
int16_t Simplifier::process(FilterRecord* record, PixelMap* source, PixelMap* destination, bool preview,
                            const PreviewInfo* previewInfo, int32_t) {
    const sieve::SieveSettings settings = settingsForRun(preview, previewInfo);
    if (settings.area < kSmallestArea) return 0;
    return sieve::simplifyImage(*source, *destination, settings, RunHost{record, true, true});
}

}  // namespace kivo::simplify
