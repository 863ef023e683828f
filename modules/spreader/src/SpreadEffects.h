// "Spread White" and "Spread Black": every colour byte becomes the largest
// (White: bright areas grow) or smallest (Black: dark areas grow) value in
// the square around it, its side following the radius.
#pragma once

#include "SpreadImage.h"
#include "SpreadPanels.h"
#include "kivo/separable/RadiusEffect.h"

namespace kivo {

inline constexpr auto kSpreadWhiteParameters =
    radiusParameters("radius of the square whose brightest value each byte takes: the square reaches radius / 4 pixels each side, so radii step by 4", kRadiusTrackbar, kRadiusEdit,
                     kRadiusUpDown);
inline constexpr auto kSpreadBlackParameters =
    radiusParameters("radius of the square whose darkest value each byte takes: the square reaches radius / 4 pixels each side, so radii step by 4", kRadiusTrackbar, kRadiusEdit,
                     kRadiusUpDown);
inline constexpr EffectDescription kSpreadWhite = describeEffect("Spread White", 117, kSpreadWhiteParameters);
inline constexpr EffectDescription kSpreadBlack = describeEffect("Spread Black", 118, kSpreadBlackParameters);

class SpreadEffect : public RadiusEffect {
public:
    // A preview below 100 % scales the radius down; at 100 % and above it stays.
    int16_t process(FilterRecord* record, PixelMap* source, PixelMap* destination, bool preview,
                    const PreviewInfo* previewInfo, int32_t reserved) override;

protected:
    SpreadEffect(const EffectDescription& description, int32_t flags, Extremum extremum);

private:
    Extremum extremum_;
};

class SpreadWhite final : public SpreadEffect {
public:
    SpreadWhite(int32_t width, int32_t height, int32_t flags);
};

class SpreadBlack final : public SpreadEffect {
public:
    SpreadBlack(int32_t width, int32_t height, int32_t flags);
};

}  // namespace kivo
