// "Spread White" and "Spread Black": every colour byte becomes the largest
// (White: bright areas grow) or smallest (Black: dark areas grow) value in
// the square around it, its side following the radius.
#pragma once

#include "SpreadImage.h"
#include "kivo/separable/RadiusEffect.h"

namespace kivo {

class SpreadEffect : public RadiusEffect {
public:
    // A preview below 100 % scales the radius down; at 100 % and above it stays.
    int16_t process(FilterRecord* record, PixelMap* source, PixelMap* destination, bool preview,
                    const PreviewInfo* previewInfo, int32_t reserved) override;

protected:
    SpreadEffect(const char* effectName, int16_t templateId, int32_t flags, Extremum extremum);

private:
    Extremum extremum_;
};

class SpreadWhite final : public SpreadEffect {
public:
    static constexpr const char* kName = "Spread White";
    static constexpr int16_t kDialogId = 117;
    SpreadWhite(int32_t width, int32_t height, int32_t flags);
};

class SpreadBlack final : public SpreadEffect {
public:
    static constexpr const char* kName = "Spread Black";
    static constexpr int16_t kDialogId = 118;
    SpreadBlack(int32_t width, int32_t height, int32_t flags);
};

}  // namespace kivo
