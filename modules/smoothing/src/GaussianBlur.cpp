#include "GaussianBlur.h"

#include "SmoothingPanels.h"
#include "kivo/separable/BlurPasses.h"
#include "kivo/separable/PreviewRadius.h"

namespace kivo {

GaussianBlur::GaussianBlur(int32_t, int32_t, int32_t flags) : ParameterPanelEffect(kName, kDialogId, flags) {
    controls.numeric = {
        {&radius, radiusMinimum, radiusMaximum, kRadiusTrackbar, kRadiusEdit, kRadiusUpDown, SliderMapping::linear}};
}

bool GaussianBlur::loadSettings() {
    radius = static_cast<int32_t>(readInt());
    return true;
}

bool GaussianBlur::saveSettings() {
    writeInt(static_cast<uint32_t>(radius), true);
    return true;
}

int16_t GaussianBlur::process(FilterRecord* record, PixelMap* source, PixelMap* destination, bool preview,
                              const PreviewInfo* previewInfo, int32_t) {
    const int32_t r = previewRadius(radius, preview, previewInfo);
    return blurImage(record, *source, *destination, r, r);
}

}  // namespace kivo
