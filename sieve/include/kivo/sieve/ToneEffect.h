// What every tone effect shares: the five sieve fields with the tone
// defaults (band mode, small kind 'm', large area 1000, small area 0), the
// areas a run uses, and the letter table of its "Filter type" combo.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "kivo/sieve/SieveEffect.h"

namespace kivo::sieve {

inline constexpr int32_t kToneDefaultArea = 1000;

// The two areas of one run: as stored, or scaled for a preview.
struct ToneAreas {
    int32_t area;
    int32_t smallArea;
};

class ToneEffect : public SieveEffect {
protected:
    ToneEffect(std::string effectName, int16_t templateId, int32_t width, int32_t height, int32_t flags,
               uint8_t defaultKind);

    ToneAreas areasForRun(const FilterRecord* record, bool preview, const PreviewInfo* previewInfo) const;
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
