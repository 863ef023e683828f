// The little of EXIF the host reads and writes itself: the orientation in
// the first directory of an EXIF block (a TIFF header, "II*\0" or "MM\0*",
// and its directories), and a block that holds only an orientation, for a
// PNG or JPEG output of a TIFF input, whose orientation is a tag of its own.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace kivo::filterhost {

// The orientation tag (0x0112) of the block's first directory, when it has a sound one (1..8).
std::optional<uint16_t> exifOrientation(const std::vector<uint8_t>& exif);

// A block whose one directory holds the orientation alone.
std::vector<uint8_t> exifOfOrientation(uint16_t orientation);

// The block a PNG or JPEG output carries for metadata: the input's block,
// or, where it had none, one made for an orientation other than 1.
std::vector<uint8_t> exifToWrite(const std::vector<uint8_t>& exif, uint16_t orientation);

}  // namespace kivo::filterhost
