/*
 * Blurs an image with one radius for both directions: previewRadius picks the radius for a preview
 * or final render, and blurImage does the work in both cases.
 */
#include "GaussianBlur.h"

#include "kivo/separable/BlurPasses.h"
#include "kivo/separable/PreviewRadius.h"

namespace kivo {

GaussianBlur::GaussianBlur(int32_t, int32_t, int32_t flags) : RadiusEffect(kGaussianBlur, flags) {}

int16_t GaussianBlur::process(FilterRecord* record, PixelMap* source, PixelMap* destination, bool preview,
                              const PreviewInfo* previewInfo, int32_t) {
    const int32_t r = previewRadius(radius, preview, previewInfo);
    return blurImage(record, *source, *destination, r, r);
}

}  // namespace kivo
