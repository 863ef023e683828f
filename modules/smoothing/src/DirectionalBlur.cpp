/*
 * Blurs an image along rows and columns with separate radii taken from the panel or settings, by
 * way of blurImage.
 */
#include "DirectionalBlur.h"

#include "kivo/separable/BlurPasses.h"
#include "kivo/separable/PreviewRadius.h"

namespace kivo {

DirectionalBlur::DirectionalBlur(int32_t, int32_t, int32_t flags) : ParameterPanelEffect(kDirectionalBlur, flags) {
    // The fields stand in the order of kDirectionalBlurParameters.
    bindParameters({horizontalRadius, verticalRadius}, 0);
    bindDescribedControls(controls, parameters());
}

int16_t DirectionalBlur::process(FilterRecord* record, PixelMap* source, PixelMap* destination, bool preview,
                                 const PreviewInfo* previewInfo, int32_t) {
    // Scaling works on copies, so a preview leaves the stored radii alone.
    int32_t rh = horizontalRadius, rv = verticalRadius;
    if (preview && previewInfo) {
        rh = scaledRadius(horizontalRadius, previewInfo->scale);
        rv = scaledRadius(verticalRadius, previewInfo->scale);
    }
    return blurImage(record, *source, *destination, rh, rv);
}

}  // namespace kivo
