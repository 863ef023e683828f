// What an effect fuzz input sets up around the settings text: the image, the
// run (final or preview) and the host's behaviour, read from a 16-byte
// header. Every byte value gives a valid scenario; a shorter input reads as
// zero bytes.
//
//   byte 0, 1    map rows, columns: 1 + b % 48 (the filter area, or the preview box)
//   byte 2       image mode: index into kScenarioModes
//   byte 3       bits 0-1: planes after the colour planes (0 to 2)
//                bit 2: the last of them is the layer's transparency (final run)
//                bit 3: a floating selection's mask (final run)
//                bit 4: the host offers buffer services
//                bit 5: the run is the preview
//   byte 4       bits 0-2: padding bytes after each row; bits 3-5: preview scale index
//   byte 5, 6    pixel pattern and its seed
//   byte 7       the abort test answers true from this poll on (0: never)
//   byte 8       the host's allocate service fails from this allocation on (0: never)
//   byte 9-10    whole image width (little-endian, kept within 1..32767)
//   byte 11-12   whole image height
//   byte 13, 14  offset of the filter area (final run) or the visible part (preview)
//   byte 15      unused
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "kivo/framework/Effect.h"

namespace kivo::fuzz {

struct EffectScenario {
    static constexpr size_t kHeaderBytes = 16;

    int32_t rows = 1, columns = 1;
    int32_t imageMode = kModeRGB;
    int32_t extraPlanes = 0;
    bool transparency = false;
    bool floatingSelection = false;
    bool hostBuffers = false;
    bool preview = false;
    int32_t padding = 0;
    double scale = 1.0;
    uint8_t pattern = 0, seed = 0;
    int abortAtPoll = 0;
    int failAllocation = 0;
    int32_t imageWidth = 1, imageHeight = 1;
    int32_t offsetLeft = 0, offsetTop = 0;
    size_t inputBytes = 0;

    static EffectScenario read(const uint8_t* data, size_t size);

    size_t headerBytes() const { return inputBytes < kHeaderBytes ? inputBytes : kHeaderBytes; }
    // Colour planes of the mode; 0 refuses the image.
    int32_t colourPlanes() const;
    // Interleaved planes of each pixel: the colour planes (three when the mode
    // has none) and the extra planes.
    int32_t pixelPlanes() const;
    int32_t rowStride() const { return columns * pixelPlanes() + padding; }
    size_t imageBytes() const { return static_cast<size_t>(rows) * rowStride(); }

    // The size of the host's filter rectangle, as the filter hands it to the factory.
    int32_t filterWidth() const;
    int32_t filterHeight() const;

    std::vector<uint8_t> pixels() const;
    std::vector<uint8_t> selectionMask() const;

    // The map the filter builds over the buffer, with its mask, and the host's
    // record around it.
    PixelMap map(uint8_t* bytes, uint8_t* selection, PixelMask& mask) const;
    void describe(FilterRecord& record, uint8_t* bytes, uint8_t* selection) const;
    // The preview geometry of a box of rows × columns at the scale.
    PreviewInfo previewInfo() const;
};

}  // namespace kivo::fuzz
