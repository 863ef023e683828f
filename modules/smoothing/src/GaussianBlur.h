// "Gaussian Blur": one bell-shaped kernel along rows and along
// columns, its length growing by 2 for every 4 units of radius.
#pragma once

#include "kivo/separable/RadiusEffect.h"

namespace kivo {

class GaussianBlur final : public RadiusEffect {
public:
    static constexpr const char* kName = "Gaussian Blur";
    static constexpr int16_t kDialogId = 117;

    GaussianBlur(int32_t width, int32_t height, int32_t flags);

    // A preview below 100 % scales the radius down; at 100 % and above it stays.
    int16_t process(FilterRecord* record, PixelMap* source, PixelMap* destination, bool preview,
                    const PreviewInfo* previewInfo, int32_t reserved) override;
};

}  // namespace kivo
