// The sieve driver: for each plane of a run, the pre-pass, zones and
// classification, then one pass (mode 'l') or two passes on the same zones
// (modes 's' and 'b'), and the plane written back.
#include "kivo/framework/Effect.h"
#include "kivo/framework/Workers.h"
#include "kivo/sieve/Sieve.h"

namespace kivo::sieve {

namespace {

// A mode that is not a two-pass mode runs as a single pass instead of being refused.
uint8_t effectiveMode(uint8_t mode) { return isTwoPassMode(mode) ? mode : kModeSinglePass; }

// Where no pass of the plane walks both lists alternately, the lists its
// passes walk are ordered by area, so that a step visits only its own area.
void orderListsWalkedAlone(const ZonePlane& zones, SieveBuffers& buffers, uint8_t kind, uint8_t smallKind) {
    // One pass over both lists rules out the order for the whole plane: the lists are ordered
    // once, and the alternating walk in sieveStep compacts roots without updating byArea.
    if (walksBothLists(kind) || walksBothLists(smallKind)) return;
    if (removesDark(kind) || removesDark(smallKind)) buffers.minima.orderByArea(zones);
    if (removesLight(kind) || removesLight(smallKind)) buffers.maxima.orderByArea(zones);
}

}  // namespace

int16_t sievePlane(SieveBuffers& buffers, const PixelMap& source, const PixelMap& destination, const SieveRun& run,
                   const RunHost& host, int16_t plane) {
    const SieveSettings& s = run.settings;
    buffers.runOn(host);
    uint8_t* working = buffers.workingPlane();
    ZonePlane zones = buffers.zonePlane();
    extractPlane(source, working, plane);
    // The pre-pass goes by smallArea and smallKind in every mode, also before a single pass that
    // itself uses area and kind.
    const bool prePass = s.smallArea >= 1;
    if (prePass) removeSinglePixelExtrema(working, s.smallKind, zones.columns, zones.rows);
    buildZones(zones, working);
    buffers.neighbours.lists.clear();
    // One-pixel zones are skipped only after a pre-pass of both kinds; after one kind, one-pixel
    // extrema of the other may remain and have to be listed.
    if (int16_t error = classifyZones(zones, buffers.minima, buffers.maxima, prePass && s.smallKind == kKindBoth))
        return error;
    const uint8_t mode = effectiveMode(s.mode);
    // A single pass does not use smallKind, so its own kind stands in here and an unused setting
    // cannot keep the lists unordered.
    orderListsWalkedAlone(zones, buffers, s.kind, mode == kModeSinglePass ? s.kind : s.smallKind);

    auto pass = [&](int32_t limit, uint8_t kind) {
        return runAreaLoop(zones, buffers.minima, buffers.maxima, buffers.neighbours, limit, kind, host);
    };
    if (mode == kModeSinglePass) {
        if (int16_t error = pass(s.area, s.kind)) return error;
        renderZones(zones, destination, plane);
        return host.aborted() ? kResultCancelled : 0;
    }
    // The second pass continues on the zones and lists the first one leaves, so the small area
    // goes first and pass0 is rendered before further merging changes the zones. With areas 10 and
    // 100, pass0 shows the zones after limit 10 and pass1 after limit 100.
    if (int16_t error = pass(s.smallArea, s.smallKind)) return error;
    renderZones(zones, buffers.pass0.data());
    if (host.aborted()) return kResultCancelled;
    if (int16_t error = pass(s.area, s.kind)) return error;
    renderZones(zones, buffers.pass1.data());
    // working is the plane after any pre-pass, not necessarily the source samples; a band writer
    // is not consulted in this mode.
    if (mode == kModeSmallBack)
        combineAbsolute(destination, working, buffers.pass1.data(), buffers.pass0.data(), plane);
    else if (run.bandWriter)
        run.bandWriter(destination, buffers.pass1.data(), buffers.pass0.data(), plane);
    else
        combineBand(destination, buffers.pass1.data(), buffers.pass0.data(), plane);
    return host.aborted() ? kResultCancelled : 0;
}

namespace {

// Planes from `from` on of every pixel, source to destination.
void copyPlanesFrom(const PixelMap& source, const PixelMap& destination, int32_t from) {
    const MapView in(source), out(destination);
    const int32_t planes = source.pixelStride;
    if (from >= planes || source.data == destination.data) return;
    for (int32_t row = 0; row < in.rows; ++row) {
        const StridedRow<> inRow = in.row(row), outRow = out.row(row);
        for (int32_t column = 0; column < in.columns; ++column)
            for (int32_t p = from; p < planes; ++p) outRow.pixel(column)[p] = inRow.pixel(column)[p];
    }
}

}  // namespace

int16_t runSieve(const PixelMap& source, const PixelMap& destination, const SieveRun& run) {
    const int32_t rows = mapRows(source), columns = mapColumns(source);
    if (rows > 0 && columns > 0 && run.planeCount > 0) {
        SieveWorkers workers;
        if (int16_t error =
                workers.allocate(run.host.record, run.planeCount, columns, rows, isTwoPassMode(run.settings.mode)))
            return error;
        // Task t sieves plane firstPlane + t in the buffers of its worker, so the planes given to
        // one worker must run one after another.
        const int16_t error = runWorkers(run.host, workers.count(), run.planeCount,
                                         [&](int32_t task, int32_t worker, const RunHost& host) {
                                             return sievePlane(workers.buffers[static_cast<size_t>(worker)], source,
                                                               destination, run, host,
                                                               static_cast<int16_t>(run.firstPlane + task));
                                         });
        if (error) return error;
    }
    // The copy starts at planeCount, not at firstPlane + planeCount, so it fits only runs whose
    // firstPlane is 0: with three planes and a pixel stride of 4, byte 3 of each pixel is copied.
    if (run.copyOtherPlanes && rows > 0 && columns > 0) copyPlanesFrom(source, destination, run.planeCount);
    return 0;
}

int16_t simplifyImage(const PixelMap& source, const PixelMap& destination, const SieveSettings& settings,
                      const RunHost& host) {
    const int32_t planes = colourPlaneCount(source.imageMode, 0);
    if (planes == 0) return kResultUnsupportedMode;
    SieveRun run;
    run.settings = settings;
    run.host = host;
    run.firstPlane = 0;
    run.planeCount = planes;
    run.copyOtherPlanes = true;
    return runSieve(source, destination, run);
}

}  // namespace kivo::sieve
