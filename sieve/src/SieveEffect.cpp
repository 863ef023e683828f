#include "kivo/sieve/SieveEffect.h"

namespace kivo::sieve {

SieveEffect::SieveEffect(std::string effectName, int16_t templateId, int32_t width, int32_t height, int32_t flags,
                         uint8_t defaultMode)
    : Effect(std::move(effectName), templateId, flags), mode(defaultMode), maxArea(width * height) {}

bool SieveEffect::loadSettings() {
    mode = readByte();
    kind = readByte();
    smallKind = readByte();
    area = static_cast<int32_t>(readInt());
    smallArea = static_cast<int32_t>(readInt());
    return true;
}

SieveEffect::Areas SieveEffect::areasForRun(bool preview, const PreviewInfo* previewInfo) const {
    if (!preview || !previewInfo) return {area, smallArea};
    return {areaForPreview(area, previewInfo->scale), areaForPreview(smallArea, previewInfo->scale)};
}

bool SieveEffect::saveSettings() {
    writeSieveSettings(true);
    return true;
}

void SieveEffect::writeSieveSettings(bool last) {
    writeByte(mode, false);
    writeByte(kind, false);
    writeByte(smallKind, false);
    writeInt(static_cast<uint32_t>(area), false);
    writeInt(static_cast<uint32_t>(smallArea), last);
}

}  // namespace kivo::sieve
