/*
 * Turns the settings into one BandRun and hands it to simplifyInBands, for the final image and the
 * preview alike. The constructor binds the settings to their descriptions and controls; process
 * reads the values they hold at each call.
 */
#include "SimplifierThree.h"

#include "SimplifyInBands.h"
#include "kivo/framework/ImageHelpers.h"
#include "kivo/sieve/SieveEffect.h"

namespace kivo::banded {

SimplifierThree::SimplifierThree(int32_t width, int32_t height, int32_t flags)
    : ParameterPanelEffect(kSimplifierThree, flags), maxArea(width * height) {
    // The order is that of kSimplifierThreeParameters. For 1000 × 1000 pixels the default shares
    // give areas of 100, 1000 and 10000.
    bindParameters({mode, sensitivity, innerArea, middleArea, outerArea}, maxArea);
    bindDescribedControls(controls, parameters());
}

// The boxes are laid over the filter area; in the preview they are scaled
// and moved to the part of the image the preview buffer shows.
int16_t SimplifierThree::process(FilterRecord* record, PixelMap* source, PixelMap* destination, bool preview,
                                 const PreviewInfo* previewInfo, int32_t) {
    const bool previewing = preview && previewInfo;
    const double scale = previewing ? previewInfo->scale : 1.0;
    const int32_t top = previewing ? previewInfo->scaled.top : 0;
    const int32_t left = previewing ? previewInfo->scaled.left : 0;
    int32_t width = mapColumns(*source), height = mapRows(*source);
    // A preview buffer may show only part of the image, so the record's rectangle gives the full
    // size.
    if (record) {
        width = record->filterRect.right - record->filterRect.left;
        height = record->filterRect.bottom - record->filterRect.top;
    }
    BandRun run;
    run.areas = {innerArea, middleArea, outerArea};
    // Scales the run's copy and leaves the settings alone: at scale 0.5 an area of 400 becomes
    // 100.
    if (previewing)
        for (int32_t& area : run.areas) area = sieve::areaForPreview(area, scale);
    run.sensitivity = sensitivity;
    run.boxes = bandBoxes(width, height, scale, top, left);
    run.showRegions = previewing && showRegions != 0;
    return simplifyInBands(*source, *destination, record, run);
}

}  // namespace kivo::banded
