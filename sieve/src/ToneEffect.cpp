/*
 * Builds run settings in which one kind serves both passes, then, for a preview that brings its
 * info, replaces both stored areas by their scaled share of the image.
 */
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

}  // namespace kivo::sieve
