/*
 * Makes two working copies of the source, stopping at the first error, then has the first
 * overwritten with the radial mask.
 */
#include "RadialEffects.h"
#include "RadialGeometry.h"

namespace kivo::radial {

int16_t RingCopies::make(const FilterRecord* record, const PixelMap& source, bool preview,
                         const PreviewInfo* previewInfo) {
    if (int16_t error = makeWorkingCopy(record, source, mask)) return error;
    if (int16_t error = makeWorkingCopy(record, source, work)) return error;
    radialMask(mask.map, preview, previewInfo);
    return 0;
}

}  // namespace kivo::radial
