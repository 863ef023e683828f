// Tone areas for a preview run: value is a share of the filter area
// (maxArea); the preview applies the same share of the whole image, scaled
// by the square of the preview scale. Without a record record the image is
// taken to be the filter area.
#include "kivo/sieve/SieveEffect.h"
#include "kivo/sieve/Tone.h"

namespace kivo::sieve {

int32_t scalePreviewArea(int32_t value, int32_t maxArea, const FilterRecord* record, const PreviewInfo& preview) {
    const double imageArea =
        record ? static_cast<double>(record->imageSize.h) * static_cast<double>(record->imageSize.v) : maxArea;
    const double scale = preview.scale;
    return truncatedArea(((static_cast<double>(value) / maxArea) * imageArea) * (scale * scale));
}

}  // namespace kivo::sieve
