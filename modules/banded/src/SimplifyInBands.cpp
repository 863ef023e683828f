/*
 * Passes the image through three steps linked by work buffers: sieveEveryPlane fills one buffer
 * per plane and level, bandsOfPixels turns the outer levels into a band number per pixel, and
 * compose takes each output byte from the level of that number. The level planes are packed row by
 * row, but the segmentation buffers and the band map column by column, so the two are indexed
 * differently. Only compose writes the destination, after the last step that can fail, which is
 * also why source and destination may be the same map.
 */
#include "SimplifyInBands.h"

#include <algorithm>
#include <array>
#include "Segmentation.h"
#include "kivo/sieve/Tone.h"

namespace kivo::banded {

namespace {

// The level sets of the colour planes: levels[plane][level], packed planes.
struct LevelSets {
    WorkBuffer levels[kBandPlanes][kLevels];

    // The pointers are borrowed from the buffers, so they are taken only after every level of the
    // plane has been allocated.
    LevelPlanes planesOf(int32_t plane) const {
        LevelPlanes out;
        for (int level = 0; level < kLevels; ++level) out[level] = levels[plane][level].data();
        return out;
    }
};

// The level sets of all planes are obtained first, then the planes are
// sieved on as many workers as may run, each with its own sieve buffers.
int16_t sieveEveryPlane(const PixelMap& source, const FilterRecord* record, const BandRun& run, int32_t planes,
                        LevelSets& sets) {
    const int32_t rows = mapRows(source), columns = mapColumns(source);
    const size_t n = static_cast<size_t>(rows) * static_cast<size_t>(columns);
    sieve::SieveWorkers workers;
    if (int16_t error = workers.allocate(record, planes, columns, rows, false)) return error;
    // Only the planes present get buffers: for a grey image levels[1] and levels[2] stay
    // unallocated and must not be read.
    for (int32_t plane = 0; plane < planes; ++plane)
        for (WorkBuffer& level : sets.levels[plane])
            if (int16_t error = level.allocate(record, n)) return error;
    return runWorkers(RunHost{record, true, true}, workers.count(), planes,
                      [&](int32_t plane, int32_t worker, const RunHost& sieveHost) -> int16_t {
                          if (sieveHost.aborted()) return kResultCancelled;
                          return sieveLevels(workers.buffers[static_cast<size_t>(worker)], source,
                                             static_cast<int16_t>(plane), run.areas, sieveHost, sets.planesOf(plane));
                      });
}

// Every pixel's band, column-major, from the outer level of each plane.
int16_t bandsOfPixels(const LevelSets& sets, int32_t planes, int32_t rows, int32_t columns, const BandRun& run,
                      const FilterRecord* record, WorkBuffer& bands) {
    const size_t n = static_cast<size_t>(rows) * static_cast<size_t>(columns);
    WorkBuffer segment, roots;
    int16_t error = segment.allocate(record, n);
    if (!error) error = roots.allocate(record, n * sizeof(int32_t));
    if (!error) error = bands.allocate(record, n);
    if (error) return error;
    // A grey image gives its one plane as red, green and blue alike.
    constexpr int outerLevel = kLevels - 1;
    std::array<const uint8_t*, kBandPlanes> brightness;
    // The index is 0, 0, 0 for one plane and 0, 1, 2 for three; the clamp keeps it off levels that
    // were never allocated.
    for (int32_t k = 0; k < kBandPlanes; ++k) brightness[k] = sets.levels[std::min(k, planes - 1)][outerLevel].data();
    segmentationValues(brightness, rows, columns, run.sensitivity, segment.data());
    labelRegions(segment.data(), rows, columns, roots.as<int32_t>());
    markBands(roots.as<int32_t>(), rows, columns, run.boxes, bands.data());
    return 0;
}

void compose(const PixelMap& destination, const LevelSets& sets, int32_t planes, const uint8_t* bands,
             bool showRegions) {
    const int32_t rows = mapRows(destination), columns = mapColumns(destination);
    const PackedPlane<const uint8_t> bandOf{bands, rows, columns};  // column-major: row c is column c
    forEachPixel(destination, [&](ptrdiff_t offset, int32_t r, int32_t c) {
        uint8_t* pixel = mapBytes(destination) + offset;
        const int band = bandOf.at(c, r);
        for (int32_t plane = 0; plane < planes; ++plane) {
            // Row-major, unlike bandOf, hence columns before rows here and r before c in the
            // lookup.
            const PackedPlane<const uint8_t> level{sets.levels[plane][band].data(), columns, rows};
            // On a grey image plane 0 is the only one written, so only the inner band shows up at
            // 255.
            pixel[plane] = showRegions && plane == band ? 255 : level.at(r, c);
        }
    });
}

}  // namespace

int16_t simplifyInBands(const PixelMap& source, const PixelMap& destination, const FilterRecord* record,
                        const BandRun& run) {
    const int32_t planes = std::min(sieve::colourPlanesPresent(source), kBandPlanes);
    // Refused before the first allocation, so there is nothing to release.
    if (planes == 0) return kResultUnsupportedMode;
    const int32_t rows = mapRows(source), columns = mapColumns(source);
    // An empty map counts as success; returning here also keeps negative sizes out of the size_t
    // products.
    if (rows <= 0 || columns <= 0) return 0;
    LevelSets sets;
    if (int16_t error = sieveEveryPlane(source, record, run, planes, sets)) return error;
    WorkBuffer bands;
    if (int16_t error = bandsOfPixels(sets, planes, rows, columns, run, record, bands)) return error;
    compose(destination, sets, planes, bands.data(), run.showRegions);
    return 0;
}

}  // namespace kivo::banded
