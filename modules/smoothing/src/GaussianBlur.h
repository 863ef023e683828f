// "Gaussian Blur": one bell-shaped kernel along rows and along
// columns, its length growing by 2 for every 4 units of radius.
#pragma once

#include "SmoothingPanels.h"
#include "kivo/separable/RadiusEffect.h"

namespace kivo {

inline constexpr auto kGaussianBlurParameters =
    radiusParameters("blur radius: the kernel reaches radius / 4 pixels each side, so radii step by 4", kRadiusTrackbar, kRadiusEdit, kRadiusUpDown);
inline constexpr EffectDescription kGaussianBlur = describeEffect("Gaussian Blur", 117, kGaussianBlurParameters);

class GaussianBlur final : public RadiusEffect {
public:
    GaussianBlur(int32_t width, int32_t height, int32_t flags);

    // A preview below 100 % scales the radius down; at 100 % and above it stays.
    int16_t process(FilterRecord* record, PixelMap* source, PixelMap* destination, bool preview,
                    const PreviewInfo* previewInfo, int32_t reserved) override;
};

}  // namespace kivo
