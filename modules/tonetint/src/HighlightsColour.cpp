#include "HighlightsColour.h"

#include <algorithm>

#include "TintPlanes.h"
#include "kivo/framework/ImageHelpers.h"
#include "kivo/sieve/Tone.h"

namespace kivo::tonetint {

namespace {

// An image with fewer than three colour planes (grey, duotone) has no hue
// or saturation: its one plane is the value, every strength is 0, and the
// whole image turns white, as a grey RGB image does.
void paintWhite(const PixelMap& map, int32_t planes) {
    const MapView view(map);
    for (int32_t r = 0; r < view.rows; ++r)
        for (int32_t c = 0; c < view.columns; ++c) std::fill_n(view.pixel(r, c), planes, uint8_t{255});
}

}  // namespace

HighlightsColour::HighlightsColour(int32_t width, int32_t height, int32_t flags)
    : ToneEffect(kHighlightsColour, width, height, flags),
      areaPair_(*this, {kHighlightsColourKinds, "White", kLockSlidersCheckBox}) {
    bindParameters({threshold, gain}, maxArea);
    bindDescribedControls(strength_, parameters());
}

// The painting runs whatever the sieve answers, from the copy as far as the
// sieve got.
int16_t HighlightsColour::process(FilterRecord* record, PixelMap* source, PixelMap* destination, bool preview,
                                  const PreviewInfo* previewInfo, int32_t) {
    const sieve::SieveSettings settings = toneSettingsForRun(record, preview, previewInfo);
    const int32_t planes = sieve::colourPlanesPresent(*source);
    if (planes == 0) return kResultUnsupportedMode;
    if (planes < kRgbPlanes) {
        paintWhite(*destination, planes);
        return 0;
    }
    WorkingCopy copy;
    if (int16_t error = makeWorkingCopy(record, *source, copy)) return error;
    const PixelMap& hsv = copy.map;
    toHsvPlanes(*source, hsv);
    const int32_t runGain = gain;
    const int16_t result = sieve::toneSieve(
        hsv, hsv, settings, RunHost{record, true, true}, kSaturationPlane,
        [runGain](const PixelMap& map, const uint8_t* pass1, const uint8_t* pass0, int16_t plane) {
            sieve::writeGainBand(map, pass1, pass0, plane, runGain);
        });
    colourMask(*destination, *source, hsv, threshold);
    return result;
}

}  // namespace kivo::tonetint
