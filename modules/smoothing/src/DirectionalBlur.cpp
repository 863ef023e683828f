#include "DirectionalBlur.h"

#include "kivo/separable/BlurPasses.h"
#include "kivo/separable/PreviewRadius.h"

namespace kivo {

DirectionalBlur::DirectionalBlur(int32_t, int32_t, int32_t flags) : Effect(kName, kDialogId, flags) {}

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
