// What every tone effect shares: the five sieve fields and the settings a
// run uses.
#pragma once

#include <cstdint>

#include "kivo/sieve/SieveEffect.h"

namespace kivo::sieve {

class ToneEffect : public SieveEffect {
protected:
    using SieveEffect::SieveEffect;

    // The settings of one run: both passes and the pre-pass sieve the kind,
    // with the areas as stored or, in the preview, the same shares of the
    // image scaled by the square of the preview scale.
    SieveSettings toneSettingsForRun(const FilterRecord* record, bool preview, const PreviewInfo* previewInfo) const;
};

}  // namespace kivo::sieve
