#include "RadialEffects.h"
#include "RadialGeometry.h"

namespace kivo::radial {

int16_t WorkingCopy::make(const FilterRecord* record, const PixelMap& source) {
    host = record;
    int16_t error = 0;
    return makeWorkingCopy(record, source, map, mask, buffer, error) ? 0 : error;
}

int16_t RingCopies::make(const FilterRecord* record, const PixelMap& source, bool preview,
                         const PreviewInfo* previewInfo) {
    if (int16_t error = mask.make(record, source)) return error;
    if (int16_t error = work.make(record, source)) return error;
    radialMask(mask.map, preview, previewInfo);
    return 0;
}

}  // namespace kivo::radial
