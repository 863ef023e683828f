// Small helpers for the sieve tests: one-plane images and runs of simplifyImage.
#pragma once

#include <string>
#include <vector>

#include "kivo/sieve/Sieve.h"
#include "kivo/testing/ReferenceSieve.h"
#include "kivo/testing/SievePlanes.h"
#include "kivo/testing/TestHost.h"

namespace kivo::testing {

using SieveCase = ReferenceSettings;

// A greyscale-like three-plane RGB image whose planes all hold the given rows.
inline TestImage imageFromRows(const std::vector<std::vector<int>>& rows) {
    // The first row sets the width, so there must be at least one row and none may be shorter than
    // the first. Values are narrowed to a byte: 256 would be stored as 0.
    TestImage image(static_cast<int32_t>(rows.size()), static_cast<int32_t>(rows[0].size()), 3);
    for (int32_t r = 0; r < image.rows; ++r)
        for (int32_t c = 0; c < image.columns; ++c)
            for (int32_t p = 0; p < 3; ++p) image.at(r, c, p) = static_cast<uint8_t>(rows[r][c]);
    return image;
}

// Gives ints rather than bytes, so the result compares directly with the nested literals that
// imageFromRows takes.
inline std::vector<std::vector<int>> rowsOf(const TestImage& image, int32_t plane = 0) {
    std::vector<std::vector<int>> out(image.rows, std::vector<int>(image.columns));
    for (int32_t r = 0; r < image.rows; ++r)
        for (int32_t c = 0; c < image.columns; ++c) out[r][c] = image.at(r, c, plane);
    return out;
}

// Runs in place, with one map as both source and destination. Without a record, both of the run's
// host flags are off too.
inline int16_t simplify(TestImage& image, const SieveCase& run, const FilterRecord* record = nullptr,
                        int32_t mode = kModeRGB) {
    PixelMap map = image.map(mode);
    return sieve::simplifyImage(map, map, run, RunHost{record, record != nullptr, record != nullptr});
}

// Reads back plane 0 only and drops the result code; a test that checks the code calls simplify
// itself.
inline std::vector<std::vector<int>> sieved(const std::vector<std::vector<int>>& rows, const SieveCase& run) {
    TestImage image = imageFromRows(rows);
    simplify(image, run);
    return rowsOf(image);
}

}  // namespace kivo::testing
