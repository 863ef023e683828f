// Image files that the host's own writers never make, written with the
// libraries directly: palettes, 16-bit samples, CMYK without the APP14 marker,
// TIFF layouts (tiles, separate planes, signed Lab, premultiplied alpha,
// several pages, a cut block), and headers that claim absurd sizes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kivo::filterhost::test {

// A palette PNG of width x height whose pixel (r, c) is entry (r + c) % entries
// of palette (RGB triples), with alpha from alphas (tRNS) when not empty.
void writePalettePng(const std::string& path, int width, int height, const std::vector<uint8_t>& palette,
                     const std::vector<uint8_t>& alphas);
void writeSixteenBitPng(const std::string& path, int width, int height);
// A one-row TIFF of 16-bit samples, contiguous, samplesPerPixel a pixel.
void writeSixteenBitTiff(const std::string& path, uint16_t photometric, uint16_t samplesPerPixel,
                         const std::vector<uint16_t>& samples);
// A grey PNG whose header claims width x height; its data never comes.
std::vector<uint8_t> pngHeaderOnly(uint32_t width, uint32_t height);

// A CMYK JPEG of one value in every sample, without the APP14 marker.
void writePlainCmykJpeg(const std::string& path, int width, int height, uint8_t value);
// A small JPEG whose frame header is patched to claim width x height.
std::vector<uint8_t> jpegClaimingSize(uint16_t width, uint16_t height);

struct TiffSpec {
    uint32_t width = 4, height = 3;
    uint16_t samples = 1;
    uint16_t bits = 8;
    uint16_t photometric = 1;  // PHOTOMETRIC_MINISBLACK
    bool separatePlanes = false;
    bool tiled = false;        // tiles of 16 x 16
    uint16_t extraSample = 0;  // EXTRASAMPLE_* of one extra sample, when samples has one
    bool hasExtraSample = false;
    int pages = 1;
    uint32_t rowsPerStrip = 1;
    std::vector<uint16_t> colourMap;  // red, green, blue runs of 256 for a palette
    bool onlyFirstRow = false;        // write only row 0's data (an absurd size)
};

// Stored sample (r, c, s) = (r * 40 + c * 9 + s * 60) mod 256, or, when
// samples is given, samples[(r * width + c) * samples + s].
void writeTiffFixture(const std::string& path, const TiffSpec& spec, const std::vector<uint8_t>& samples = {});
uint8_t tiffFixtureSample(uint32_t r, uint32_t c, uint32_t s);

// A grey 32 x 16 TIFF in two blocks, strips of 8 rows or tiles of 16 x 16,
// stored compressed, whose second block holds only half of its bytes: damaged
// image data.
void writeTiffWithSecondBlockCut(const std::string& path, bool tiled);

// The raw stored samples of a single-strip-or-scanline TIFF, row after row.
std::vector<uint8_t> readTiffSamples(const std::string& path, uint16_t* photometric);

}  // namespace kivo::filterhost::test
