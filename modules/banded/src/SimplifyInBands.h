// The run of Simplifier Three: the image simplified by a different area in
// each of three nested bands.
//
// Each colour plane is sieved once and rendered at the inner, middle and
// outer area in turn (its level set); the image is segmented into regions of
// similar brightness; a region's band follows from the boxes it reaches into;
// and every pixel takes its value from the level of its band. All state lives
// in the run.
#pragma once

#include <cstdint>

#include "LevelSieve.h"
#include "BandMarking.h"
#include "kivo/pluginapi/PluginApi.h"

namespace kivo::banded {

// At most the first three colour planes are processed (red, green, blue);
// a fourth plane and extra planes are left alone.
inline constexpr int32_t kBandPlanes = 3;

struct BandRun {
    LevelAreas areas;         // inner, middle, outer
    uint8_t sensitivity = 0;  // bits dropped from the segmentation value
    BandBoxes boxes;
    bool showRegions = false;  // each band's own plane (0 inner, 1 middle, 2 outer) at 255
};

// Source to destination (they may be the same map). The destination is
// written only once everything has been computed, so on −108, −128 or the
// record's allocate error it is untouched. Every work buffer is released
// before returning.
int16_t simplifyInBands(const PixelMap& source, const PixelMap& destination, const FilterRecord* record,
                        const BandRun& run);

}  // namespace kivo::banded
