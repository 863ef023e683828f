// The tone core: one plane sieved up to a small and up to a large area, and
// the difference between the two renderings turned into a tone map.
//
// P0 and P1 are the packed planes (rows × columns, row after row) the band
// mode holds after its first and second pass: P0 sieved up to smallArea, P1
// sieved further up to area. P0 − P1 is positive where a bright detail was
// removed and negative where a dark one was.
#pragma once

#include <cstdint>

#include "kivo/framework/Effect.h"
#include "kivo/sieve/Sieve.h"

namespace kivo::sieve {

// The colour planes of the map's image mode that each pixel really holds:
// 0 for a mode without colour planes, never more than the pixel's bytes.
int32_t colourPlanesPresent(const PixelMap& map);

// simplifyImage on plane `plane` alone: only that plane of destination is
// written (by bandWriter in mode 'b'), every other byte is left as it is.
// Answers 0, −108, −128, the host's allocate error, or −30101 when the image
// mode has no colour planes or `plane` is not one of the pixel's colour planes.
int16_t toneSieve(const PixelMap& source, const PixelMap& destination, const SieveSettings& settings,
                  const RunHost& host, int16_t plane, BandWriter bandWriter);

// Dark details black on white: 255 where P1 did not rise above P0, falling
// toward 0 in proportion to the deepest such rise in the plane.
void writeDarkBand(const PixelMap& destination, const uint8_t* pass1, const uint8_t* pass0, int16_t plane);

// Bright details white on black: the largest P0 − P1 of the plane becomes 255.
void writeBrightBand(const PixelMap& destination, const uint8_t* pass1, const uint8_t* pass0, int16_t plane);

// The strength of bright details: gain × (P0 − P1) where positive, held in 0 … 255.
void writeGainBand(const PixelMap& destination, const uint8_t* pass1, const uint8_t* pass0, int16_t plane,
                   int32_t gain);

// An area parameter for a preview run: the same share of the image's area,
// times the square of the preview scale. Held in the int32 range.
int32_t scalePreviewArea(int32_t value, int32_t maxArea, const FilterRecord* record, const PreviewInfo& preview);

}  // namespace kivo::sieve
