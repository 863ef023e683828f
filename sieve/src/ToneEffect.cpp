#include "kivo/sieve/ToneEffect.h"

#include "kivo/sieve/Tone.h"

namespace kivo::sieve {

SieveSettings ToneEffect::toneSettingsForRun(const FilterRecord* record, bool preview,
                                            const PreviewInfo* previewInfo) const {
    SieveSettings settings = settingsWith(area, smallArea);
    settings.smallKind = kind;
    if (preview && previewInfo) {
        settings.area = scalePreviewArea(area, maxArea, record, *previewInfo);
        settings.smallArea = scalePreviewArea(smallArea, maxArea, record, *previewInfo);
    }
    return settings;
}

uint8_t letterOfItem(const KindTable& table, int32_t item) {
    if (item < 0 || static_cast<size_t>(item) >= table.readLetters.size()) return kKindBoth;
    return static_cast<uint8_t>(table.readLetters[static_cast<size_t>(item)]);
}

int32_t itemOfLetter(const KindTable& table, uint8_t letter) {
    const size_t at = table.shownLetters.find(static_cast<char>(letter));
    return at == std::string_view::npos ? letter : static_cast<int32_t>(at);
}

}  // namespace kivo::sieve
