// The EXIF, IPTC and XMP of image files, read and written through libexiv2.
// The readers find the blocks in their containers (JPEG markers, PNG chunks,
// TIFF tags) and the writers put them there; what is inside a block is
// libexiv2's to parse and to build. Only blocks that parse are carried, so
// that no output holds what its readers refuse.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "document/Document.h"
#include "images/ImageFile.h"

namespace kivo::filterhost {

using hostkit::ImageMetadata;

// An EXIF block as a reader found it (a TIFF header and its directories)
// into metadata with its orientation: nothing when it does not parse or
// holds no tag. An orientation tag that is not a single integer, which
// readers disagree on, is taken out of it. Either is said through warn.
void readExif(const std::vector<uint8_t>& block, ImageMetadata& metadata, const Warn& warn);

// The orientation tag of a sound block, when it is 1..8.
std::optional<uint16_t> exifOrientation(const std::vector<uint8_t>& exif);

// A block whose one directory holds the orientation alone.
std::vector<uint8_t> exifOfOrientation(uint16_t orientation);

// The EXIF block for a document that has been turned upright: orientation 1,
// and the pixel dimensions swapped when its sides were.
std::vector<uint8_t> exifTurnedUpright(const std::vector<uint8_t>& exif, bool sidesSwapped);

// The block a PNG or JPEG output carries: the document's block with the
// document's orientation, or one made for an orientation other than 1. A
// block larger than maxBytes gives way to the orientation alone, with a
// warning naming format.
std::vector<uint8_t> exifToWrite(const ImageMetadata& metadata, size_t maxBytes, const char* format,
                                 const Warn& warn);

// IPTC datasets (IIM records) kept only when they parse; the block, or nothing with a warning.
std::vector<uint8_t> soundIptc(const std::vector<uint8_t>& iptc, const Warn& warn);

// The IPTC datasets inside image resources (the "8BIM" records of a JPEG's
// APP13 marker or a PNG's raw profile), or nothing.
std::vector<uint8_t> iptcOfResources(const uint8_t* resources, size_t size);
// Image resources holding the IPTC datasets alone.
std::vector<uint8_t> resourcesOfIptc(const std::vector<uint8_t>& iptc);

// The EXIF, IPTC and XMP of a whole TIFF file into metadata: the EXIF of its
// first directory without the tags that describe the file's own layout.
void readTiffMetadata(const std::vector<uint8_t>& file, ImageMetadata& metadata, const Warn& warn);

// A TIFF file with the metadata's EXIF, IPTC and XMP added to its first
// directory; what the file already holds (layout, profile, orientation,
// resolution) stays as written. Should libexiv2 fail, the file as it was, with a warning.
std::vector<uint8_t> withTiffMetadata(const std::vector<uint8_t>& file, const ImageMetadata& metadata,
                                      const Warn& warn);

// A resolution as a format holds it, least..most (rounded to whole numbers
// where the format stores integers): both sides scaled alike when one is
// beyond the range, so that the aspect ratio stays. Nothing when a side is
// not a positive finite number (which means no resolution).
struct Resolution {
    double x, y;
};
std::optional<Resolution> fittedResolution(double x, double y, double least, double most, bool whole = true);

}  // namespace kivo::filterhost
