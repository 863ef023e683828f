// The document the host holds: one layer of 8-bit samples with the planes of
// a pixel interleaved, rows top to bottom, no row padding. Sample (row r,
// column c, plane p) is pixels[(r * width + c) * planes + p].
//
// The colour planes come first; when hasTransparency is set the last plane
// is the layer's transparency (0 transparent, 255 opaque, not premultiplied).
// CMYK planes follow the editor's convention, 255 = no ink (as CMYK JPEGs
// with the APP14 marker store them); Lab planes are L 0..255 for 0..100 and a, b with 128
// as neutral grey.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <optional>
#include <string>
#include <vector>

namespace kivo::hostkit {

// What a file says of its picture beside the samples, carried from the input
// to the output. A reader turns the pixels upright unless asked to keep the
// stored layout; orientation then tells viewers how to show them.
struct ImageMetadata {
    enum class Unit { AspectOnly, Inch, Centimetre };
    std::vector<uint8_t> iccProfile;  // as stored; empty when none
    std::vector<uint8_t> exif;        // a TIFF header and its directories ("II*" or "MM*"); empty when none
    std::vector<uint8_t> iptc;        // IPTC datasets (IIM records); empty when none
    std::string xmp;                  // the XMP packet; empty when none
    uint16_t orientation = 1;         // 1..8 as EXIF and TIFF number them; 1: rows top down, columns left to right
    // Pixels per unit; none when xResolution is 0.
    double xResolution = 0, yResolution = 0;
    Unit unit = Unit::Inch;
};

// How the colour planes of a file are encoded; the image mode the host
// declares (imageMode) may differ, e.g. RGB samples declared as HSB.
enum class ColourSpace { Grey, RGB, CMYK, Lab };

// Storage for samples, on huge pages where the kernel grants them (its first
// filling then faults few pages); throws std::bad_alloc when the memory is
// not there.
void* allocatePixelStorage(size_t bytes);

// Grown storage is left as it is, not zeroed: for buffers that are written
// whole at once (a reader's decoding, a copy, a delivery to a filter).
template <class T>
struct UnfilledAllocator {
    using value_type = T;
    UnfilledAllocator() = default;
    template <class U>
    UnfilledAllocator(const UnfilledAllocator<U>&) {}
    T* allocate(size_t count) { return static_cast<T*>(allocatePixelStorage(count * sizeof(T))); }
    void deallocate(T* block, size_t) { ::operator delete(block); }
    template <class U>
    void construct(U* at) {
        ::new (static_cast<void*>(at)) U;
    }
    template <class U>
    bool operator==(const UnfilledAllocator<U>&) const {
        return true;
    }
};

using PixelBytes = std::vector<uint8_t, UnfilledAllocator<uint8_t>>;

struct Document {
    int32_t width = 0;
    int32_t height = 0;
    int32_t planes = 0;
    ColourSpace colourSpace = ColourSpace::RGB;
    int16_t imageMode = 0;  // kMode* of PluginApi.h
    bool hasTransparency = false;
    PixelBytes pixels;
    ImageMetadata metadata;

    int32_t colourPlanes() const { return planes - (hasTransparency ? 1 : 0); }
    size_t rowBytes() const { return static_cast<size_t>(width) * static_cast<size_t>(planes); }
    uint8_t* row(int32_t r) { return pixels.data() + static_cast<size_t>(r) * rowBytes(); }
    const uint8_t* row(int32_t r) const { return pixels.data() + static_cast<size_t>(r) * rowBytes(); }
};

// The filter interface's rectangles are 16-bit: at most 32767 pixels a side.
inline constexpr int32_t kMaxSide = 32767;
// At most 2^28 pixels (256 Mi, e.g. 16384 x 16384): a 4-plane document of
// that size is 1 GiB, and a run holds it three times (document, input and
// output buffers) before the filter's own work memory.
inline constexpr int64_t kMaxPixels = int64_t{1} << 28;

// Why an image of width x height cannot be a document, or nullopt when it can.
// Readers ask before they allocate anything for the pixels.
std::optional<std::string> whyTooLarge(int64_t width, int64_t height);

// A document of the given shape with every sample 0.
Document makeDocument(int32_t width, int32_t height, int32_t planes, ColourSpace space, bool hasTransparency);
// The same with its samples left unset, for a reader or a copy that writes
// every one of them before the document is used.
Document makeUnfilledDocument(int32_t width, int32_t height, int32_t planes, ColourSpace space, bool hasTransparency);

// The grey document as RGB: its one colour plane three times, its
// transparency and metadata kept but for a grey ICC profile, which does not
// describe RGB samples.
Document greyAsRgb(const Document& grey);

// The start of every row, as the codec libraries take them (writers take
// non-const rows too, and only read them).
std::vector<uint8_t*> rowPointers(Document& document);

// The image mode a host declares for a file's colour space by default.
int16_t defaultImageMode(ColourSpace space);

// Image modes by the names of the command line (rgb, cmyk, lab, hsl, hsb,
// grey, multichannel, duotone); imageModeName also names the modes a
// document cannot be declared as (bitmap, indexed, grey16, rgb48).
std::optional<int16_t> imageModeByName(const std::string& name);
std::string imageModeName(int16_t mode);
std::string colourSpaceName(ColourSpace space);

// Why the document's colour planes cannot be declared as mode, or nullopt.
// Every mode but multichannel fixes its number of colour planes.
std::optional<std::string> whyModeDoesNotFit(int16_t mode, const Document& document);

}  // namespace kivo::hostkit
