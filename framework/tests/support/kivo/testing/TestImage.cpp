/*
 * Builds interleaved test images, fills them with repeatable content and words their differences.
 * Every access goes through the one bytes vector, where a pixel byte is found from its row,
 * column, plane and rowStride. The plane and pattern methods go through at(), so they skip row
 * padding, while fillRandom and describeDifference walk bytes directly and include it.
 */
#include "kivo/testing/TestImage.h"

#include <random>

#include "kivo/framework/MapLayout.h"

namespace kivo::testing {

// The bytes initialiser reads the member rowStride, so rowStride must stay declared before bytes.
// With 2 rows, 5 columns, 3 planes and padding 1, the stride is 16 and bytes holds 32. Negative
// rows give an empty vector.
TestImage::TestImage(int32_t rows_, int32_t columns_, int32_t planes_, int32_t padding, int32_t imageMode_)
    : rows(rows_),
      columns(columns_),
      planes(planes_),
      rowStride(columns_ * planes_ + padding),
      imageMode(imageMode_),
      bytes(static_cast<size_t>(rows_ > 0 ? rows_ : 0) * static_cast<size_t>(rowStride)) {}

PixelMap TestImage::map(int32_t mode) {
    return pixelMapOver(bytes.empty() ? nullptr : bytes.data(),
                        MapLayout{.rows = rows, .columns = columns, .imageMode = mode, .pixelStride = planes,
                                  .rowStride = rowStride});
}

std::vector<uint8_t> TestImage::plane(int32_t p) const {
    std::vector<uint8_t> out(static_cast<size_t>(rows) * columns);
    for (int32_t r = 0; r < rows; ++r)
        for (int32_t c = 0; c < columns; ++c) out[static_cast<size_t>(r) * columns + c] = at(r, c, p);
    return out;
}

// packed needs at least rows × columns values, in the order plane() returns them.
void TestImage::setPlane(int32_t p, const std::vector<uint8_t>& packed) {
    for (int32_t r = 0; r < rows; ++r)
        for (int32_t c = 0; c < columns; ++c) at(r, c, p) = packed[static_cast<size_t>(r) * columns + c];
}

void TestImage::fill(uint8_t value) {
    for (int32_t r = 0; r < rows; ++r)
        for (int32_t c = 0; c < columns; ++c)
            for (int32_t p = 0; p < planes; ++p) at(r, c, p) = value;
}

void TestImage::fillRandom(uint32_t seed) {
    std::mt19937 generator(seed);
    // The top 8 bits of each 32-bit draw; the standard fixes this generator's sequence, so a seed
    // gives the same bytes everywhere.
    for (uint8_t& byte : bytes) byte = static_cast<uint8_t>(generator() >> 24);
}

void TestImage::fillPhotoLike(uint32_t seed) {
    std::mt19937 generator(seed);
    std::uniform_int_distribution<int> noise(-12, 12);
    for (int32_t y = 0; y < rows; ++y)
        for (int32_t x = 0; x < columns; ++x)
            for (int32_t p = 0; p < planes; ++p) {
                // The sum wraps at 256: x = 100 of 101 columns gives 252, and plane 2 adds 80, so
                // 332 becomes 76.
                int value = (x * 255 / (columns > 1 ? columns : 1) + y * 128 / (rows > 1 ? rows : 1) + p * 40) % 256;
                // Blocks 37 wide and 23 high are inverted where their indices add up to a multiple
                // of 5, such as x 0 to 36 and 185 to 221 in the top rows.
                if ((x / 37 + y / 23) % 5 == 0) value = 255 - value;  // edges
                value += noise(generator);
                // Noise can take the value to between -12 and 267; without the clamp, 260 would be
                // stored as 4.
                at(y, x, p) = static_cast<uint8_t>(value < 0 ? 0 : value > 255 ? 255 : value);
            }
}

void PrintTo(const TestImage& image, std::ostream* out) {
    *out << image.rows << " x " << image.columns << " image, " << image.planes << " bytes a pixel";
}

std::string describeDifference(const TestImage& actual, const TestImage& expected) {
    if (actual.bytes.size() != expected.bytes.size()) return "images of different sizes";
    size_t differing = 0, first = 0;
    // Walking backwards leaves the lowest differing index in first.
    for (size_t i = actual.bytes.size(); i-- > 0;)
        if (actual.bytes[i] != expected.bytes[i]) {
            ++differing;
            first = i;
        }
    if (differing == 0) return "";
    // A difference in padding shows as a column past the last: with stride 16, 5 columns and 3
    // planes, byte 31 is row 1, column 5, plane 0.
    const size_t row = first / actual.rowStride, inRow = first % actual.rowStride;
    return std::to_string(differing) + " bytes differ; the first at row " + std::to_string(row) + " column " +
           std::to_string(inRow / actual.planes) + " plane " + std::to_string(inRow % actual.planes) + ": " +
           std::to_string(actual.bytes[first]) + " instead of " + std::to_string(expected.bytes[first]);
}

}  // namespace kivo::testing
