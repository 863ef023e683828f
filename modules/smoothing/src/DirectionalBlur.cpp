#include "DirectionalBlur.h"

#include "SmoothingPanels.h"
#include "kivo/separable/BlurPasses.h"
#include "kivo/separable/PreviewRadius.h"

namespace kivo {

DirectionalBlur::DirectionalBlur(int32_t, int32_t, int32_t flags) : ParameterPanelEffect(kName, kDialogId, flags) {
    controls.numeric = {
        {&horizontalRadius, radiusMinimum, radiusMaximum, kRadiusTrackbar, kRadiusEdit, kRadiusUpDown,
         SliderMapping::linear},
        {&verticalRadius, radiusMinimum, radiusMaximum, kVerticalTrackbar, kVerticalEdit, kVerticalUpDown,
         SliderMapping::linear},
    };
}

bool DirectionalBlur::loadSettings() {
    horizontalRadius = static_cast<int32_t>(readInt());
    verticalRadius = static_cast<int32_t>(readInt());
    return true;
}

bool DirectionalBlur::saveSettings() {
    writeInt(static_cast<uint32_t>(horizontalRadius), false);
    writeInt(static_cast<uint32_t>(verticalRadius), true);
    return true;
}

int16_t DirectionalBlur::process(FilterRecord* record, PixelMap* source, PixelMap* destination, bool preview,
                                 const PreviewInfo* previewInfo, int32_t) {
    int32_t rh = horizontalRadius, rv = verticalRadius;
    if (preview && previewInfo) {
        rh = scaledRadius(horizontalRadius, previewInfo->scale);
        rv = scaledRadius(verticalRadius, previewInfo->scale);
    }
    return blurImage(record, *source, *destination, rh, rv);
}

}  // namespace kivo
