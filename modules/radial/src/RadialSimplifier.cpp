#include "RadialEffects.h"
#include "RadialGeometry.h"
#include "kivo/sieve/Sieve.h"

namespace kivo::radial {

// The preview scales both areas linearly with the preview scale. There is no
// smallest area: below 8 every ring's area is 0 and the image is unchanged.
// Each ring sieves the work copy the ring before left, so the rings of a
// plane follow one another; the planes are independent and run on as many
// workers as may run.
int16_t RadialSimplifier::process(FilterRecord* record, PixelMap* source, PixelMap* destination, bool preview,
                                  const PreviewInfo* previewInfo, int32_t) {
    uint32_t mainArea = static_cast<uint32_t>(area), putBackArea = static_cast<uint32_t>(smallArea);
    if (preview && previewInfo) {
        mainArea = static_cast<uint32_t>(sieve::lengthForPreview(area, previewInfo->scale));
        putBackArea = static_cast<uint32_t>(sieve::lengthForPreview(smallArea, previewInfo->scale));
    }
    const int32_t planes = colourPlaneCount(source->imageMode, 0);
    if (planes == 0) return kResultUnsupportedMode;
    RingCopies copies;
    if (int16_t error = copies.make(record, *source, preview, previewInfo)) return error;
    const PixelMap& work = copies.work.map;
    const int32_t rows = mapRows(work), columns = mapColumns(work);
    if (rows <= 0 || columns <= 0) return 0;
    sieve::SieveWorkers workers;
    if (int16_t error = workers.allocate(record, planes, columns, rows, sieve::isTwoPassMode(mode))) return error;
    const uint32_t step = mainArea / kRings, smallStep = putBackArea / kRings;
    return runWorkers(RunHost{record, true, true}, workers.count(), planes,
                      [&](int32_t plane, int32_t worker, const RunHost& host) -> int16_t {
                          sieve::SieveRun ringRun;
                          for (int ring = 1; ring < kRings; ++ring) {
                              ringRun.settings = settingsWith(static_cast<int32_t>(ring * step),
                                                              static_cast<int32_t>(ring * smallStep));
                              if (int16_t error = sieve::sievePlane(workers.buffers[static_cast<size_t>(worker)],
                                                                    work, work, ringRun, host,
                                                                    static_cast<int16_t>(plane)))
                                  return error;
                              copyRing(*destination, work, copies.mask.map, ring, {plane, 1});
                          }
                          return 0;
                      });
}

}  // namespace kivo::radial
