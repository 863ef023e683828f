#include "SharpenEffect.h"

#include "SharpenImage.h"
#include "SharpenPanel.h"
#include "kivo/separable/PreviewRadius.h"

namespace kivo {

// Every thumb position is a value: the thumbs stand at the value itself.
SharpenEffect::SharpenEffect(int32_t, int32_t, int32_t flags) : ParameterPanelEffect(kName, kDialogId, flags) {
    controls.numeric = {
        {&contrast, contrastMinimum, contrastMaximum, kContrastTrackbar, kContrastEdit, kContrastUpDown,
         SliderMapping::exact},
        {&radius, radiusMinimum, radiusMaximum, kRadiusTrackbar, kRadiusEdit, kRadiusUpDown, SliderMapping::exact},
        {&threshold, thresholdMinimum, thresholdMaximum, kThresholdTrackbar, kThresholdEdit, kThresholdUpDown,
         SliderMapping::exact},
    };
}

bool SharpenEffect::loadSettings() {
    contrast = static_cast<int32_t>(readInt());
    radius = static_cast<int32_t>(readInt());
    threshold = static_cast<int32_t>(readInt());
    return true;
}

bool SharpenEffect::saveSettings() {
    writeInt(static_cast<uint32_t>(contrast), false);
    writeInt(static_cast<uint32_t>(radius), false);
    writeInt(static_cast<uint32_t>(threshold), true);
    return true;
}

int16_t SharpenEffect::process(FilterRecord* record, PixelMap* source, PixelMap* destination, bool preview,
                               const PreviewInfo* previewInfo, int32_t) {
    const int32_t r = previewRadius(radius, preview, previewInfo);
    return sharpenImage(record, *source, *destination, r, contrast, threshold);
}

}  // namespace kivo
