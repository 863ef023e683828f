#include "RadialEffects.h"
#include "RadialGeometry.h"
#include "kivo/sieve/Sieve.h"

namespace kivo::radial {

// The preview scales both areas linearly with the preview scale. There is no
// smallest area: below 8 every ring's area is 0 and the image is unchanged.
int16_t RadialSimplifier::process(FilterRecord* record, PixelMap* source, PixelMap* destination, bool preview,
                                  const PreviewInfo* previewInfo, int32_t) {
    uint32_t mainArea = static_cast<uint32_t>(area), putBackArea = static_cast<uint32_t>(smallArea);
    if (preview && previewInfo) {
        mainArea = static_cast<uint32_t>(sieve::lengthForPreview(area, previewInfo->scale));
        putBackArea = static_cast<uint32_t>(sieve::lengthForPreview(smallArea, previewInfo->scale));
    }
    RingCopies copies;
    if (int16_t error = copies.make(record, *source, preview, previewInfo)) return error;
    const uint32_t step = mainArea / kRings, smallStep = putBackArea / kRings;
    const PixelMap& work = copies.work.map;
    for (int ring = 1; ring < kRings; ++ring) {
        if (int16_t error = sieve::simplifyImage(work, work, record, true, true, mode, kind, smallKind,
                                                 static_cast<int32_t>(ring * step),
                                                 static_cast<int32_t>(ring * smallStep)))
            return error;
        copyRing(*destination, work, copies.mask.map, ring);
    }
    return 0;
}

}  // namespace kivo::radial
