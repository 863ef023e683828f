// What every tone effect shares: the five sieve fields, the areas a run
// uses, and the letter table of its "Filter type" combo.
#pragma once

#include <cstdint>
#include <string_view>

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

// The letters of a kind combo. Reading item i gives readLetters[i] ('m' past
// the end); showing a letter selects its index in shownLetters, or, for a
// letter not there, the item of the letter's own code (which selects nothing).
struct KindTable {
    std::string_view readLetters;
    std::string_view shownLetters;
};

uint8_t letterOfItem(const KindTable& table, int32_t item);
int32_t itemOfLetter(const KindTable& table, uint8_t letter);

}  // namespace kivo::sieve
