/*
 * Binds the three members to the panel's parameters and hands each run to sharpenImage, with the
 * radius first adapted to the preview.
 */
#include "SharpenEffect.h"

#include "SharpenImage.h"
#include "kivo/separable/PreviewRadius.h"

namespace kivo {

SharpenEffect::SharpenEffect(int32_t, int32_t, int32_t flags) : ParameterPanelEffect(kUnsharpMask, flags) {
    // The members stand in the order of kUnsharpMaskParameters.
    bindParameters({contrast, radius, threshold}, 0);
    bindDescribedControls(controls, parameters());
}

int16_t SharpenEffect::process(FilterRecord* record, PixelMap* source, PixelMap* destination, bool preview,
                               const PreviewInfo* previewInfo, int32_t) {
    const int32_t r = previewRadius(radius, preview, previewInfo);
    return sharpenImage(record, *source, *destination, r, contrast, threshold);
}

}  // namespace kivo
