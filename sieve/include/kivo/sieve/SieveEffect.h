// The parameter set that every sieve-based effect shares, in settings order:
// mode, kind, small kind (letters, written as their codes), area and small
// area (pixels), bound to the first five parameters of the effect's
// description. maxArea, the filter area's width × height, bounds both areas
// and is not saved.
#pragma once

#include <cstddef>
#include <cstdint>

#include "kivo/framework/AreaScale.h"
#include "kivo/framework/Effect.h"
#include "kivo/sieve/SieveSettings.h"

namespace kivo::sieve {

// Where the areas stand among the parameters.
inline constexpr size_t kAreaParameter = 3;
inline constexpr size_t kSmallAreaParameter = 4;

class SieveEffect : public Effect {
public:
    // The stored letters with the areas of one run.
    SieveSettings settingsWith(int32_t runArea, int32_t runSmallArea) const {
        return SieveSettings{mode, kind, smallKind, runArea, runSmallArea};
    }
    // The settings of one process call: the stored ones, or in the preview
    // both areas scaled by the square of the preview scale.
    SieveSettings settingsForRun(bool preview, const PreviewInfo* previewInfo) const;

    uint8_t mode;
    uint8_t kind;
    uint8_t smallKind;
    int32_t area;
    int32_t smallArea;
    int32_t maxArea;

protected:
    SieveEffect(const EffectDescription& description, int32_t width, int32_t height, int32_t flags);
};

// An area of the image scaled to a preview of `scale` preview pixels per
// image pixel: by the square of the scale, or linearly. Truncated toward
// zero; a product beyond the int32 range (a deep zoom of a huge area) is held
// at its ends.
inline int32_t areaForPreview(int32_t area, double scale) { return truncatedArea(scale * (scale * area)); }
inline int32_t lengthForPreview(int32_t length, double scale) { return truncatedArea(scale * length); }

}  // namespace kivo::sieve
