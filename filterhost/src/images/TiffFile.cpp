// TIFF through libtiff: 8-bit (and, asked to round them, 16-bit) grey (min-is-black or min-is-white), RGB,
// palette (expanded to RGB), CMYK (separated, ink set CMYK) and Lab (CIELAB
// or ICCLAB), each with at most one alpha sample; strips or tiles, samples
// contiguous or in separate planes; JPEG-compressed YCbCr is read as RGB.
//
// Only single-page files are read: a host that kept the first page and wrote
// back one page would lose the others. Reduced-resolution subfiles
// (thumbnails) do not count as pages.
//
// Stored layout → document: separated CMYK stores ink amounts (0 = no ink)
// and is inverted to the editor's convention; CIELAB stores a and b as signed
// bytes and gets 128 added; associated (premultiplied) alpha is divided out.
// Writing stores grey, RGB, CMYK or CIELAB, with unassociated alpha, Deflate
// level 1 with horizontal differencing.
//
// Metadata: the ICC profile, the orientation and the resolution tags through
// libtiff; EXIF (the first directory's descriptive tags and its EXIF and GPS
// directories), IPTC and XMP through libexiv2, which reads them from the
// whole file and adds them to a file libtiff has written in memory.
#include <tiffio.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <regex>
#include <string>
#include <vector>

#include "images/Formats.h"
#include "images/ImageFile.h"
#include "images/Metadata.h"

namespace kivo::filterhost {

using hostkit::ColourSpace;
using hostkit::Document;
using hostkit::ImageMetadata;
using hostkit::kMaxPixels;
using hostkit::makeDocument;
using hostkit::whyTooLarge;


namespace {

[[noreturn]] void fail(const std::string& message) { throw ImageError("TIFF: " + message); }

// libtiff's client interface over a stdio stream, which need not be a file
// (fmemopen), or over memory (a file to which metadata is added before it is
// written out). The stream stays open when libtiff closes its handle. A
// failed write or seek keeps its errno: libtiff's own account of a full disk
// is a later symptom ("Maximum TIFF file size exceeded" after a failed seek).
struct TiffStream {
    std::FILE* file;                         // or nullptr for memory
    std::vector<uint8_t>* memory = nullptr;  // the file's bytes when in memory
    size_t position = 0;                     // in memory
    int error = 0;                           // errno of the first failed write or seek
};

TiffStream* asStream(thandle_t handle) { return static_cast<TiffStream*>(handle); }
void keepError(TiffStream* stream) {
    if (stream->error == 0) stream->error = errno;
}

tmsize_t streamRead(thandle_t handle, void* buffer, tmsize_t size) {
    TiffStream* stream = asStream(handle);
    if (!stream->memory)
        return static_cast<tmsize_t>(std::fread(buffer, 1, static_cast<size_t>(size), stream->file));
    const std::vector<uint8_t>& bytes = *stream->memory;
    size_t count = std::min(static_cast<size_t>(size), bytes.size() - std::min(stream->position, bytes.size()));
    if (count > 0) std::memcpy(buffer, bytes.data() + stream->position, count);
    stream->position += count;
    return static_cast<tmsize_t>(count);
}
tmsize_t streamWrite(thandle_t handle, void* buffer, tmsize_t size) {
    TiffStream* stream = asStream(handle);
    if (stream->memory) {
        std::vector<uint8_t>& bytes = *stream->memory;
        const size_t end = stream->position + static_cast<size_t>(size);
        if (end > bytes.size()) bytes.resize(end);
        std::memcpy(bytes.data() + stream->position, buffer, static_cast<size_t>(size));
        stream->position = end;
        return size;
    }
    size_t written = std::fwrite(buffer, 1, static_cast<size_t>(size), stream->file);
    if (written != static_cast<size_t>(size)) keepError(stream);
    return static_cast<tmsize_t>(written);
}
toff_t streamSeek(thandle_t handle, toff_t offset, int whence) {
    TiffStream* stream = asStream(handle);
    if (offset > static_cast<toff_t>(INT64_MAX)) return static_cast<toff_t>(-1);
    if (stream->memory) {
        const auto base = whence == SEEK_CUR ? stream->position : whence == SEEK_END ? stream->memory->size() : 0;
        if (offset > static_cast<toff_t>(INT64_MAX) - base) return static_cast<toff_t>(-1);
        stream->position = base + static_cast<size_t>(offset);
        return stream->position;
    }
    if (fseeko(stream->file, static_cast<off_t>(offset), whence) != 0) {
        keepError(stream);
        return static_cast<toff_t>(-1);
    }
    return static_cast<toff_t>(ftello(stream->file));
}
int streamClose(thandle_t) { return 0; }
toff_t streamSize(thandle_t handle) {
    TiffStream* stream = asStream(handle);
    if (stream->memory) return stream->memory->size();
    std::FILE* file = stream->file;
    off_t here = ftello(file);
    fseeko(file, 0, SEEK_END);
    off_t end = ftello(file);
    fseeko(file, here, SEEK_SET);
    return end < 0 ? 0 : static_cast<toff_t>(end);
}
int streamMap(thandle_t, void**, toff_t*) { return 0; }
void streamUnmap(thandle_t, void*, toff_t) {}

// The first error libtiff reports for this file; warnings are ignored.
struct TiffMessages {
    std::string firstError;
};

int onTiffError(TIFF*, void* user, const char* module, const char* format, va_list arguments) {
    auto* messages = static_cast<TiffMessages*>(user);
    if (messages->firstError.empty()) {
        char text[512];
        std::vsnprintf(text, sizeof text, format, arguments);
        // The handle has no name, so messages that name the file begin ": ".
        const char* words = std::strncmp(text, ": ", 2) == 0 ? text + 2 : text;
        messages->firstError = module && *module ? std::string(module) + ": " + words : std::string(words);
    }
    return 1;  // handled: libtiff's default handler stays quiet
}
int onTiffWarning(TIFF*, void*, const char*, const char*, va_list) { return 1; }

// An open TIFF handle with its messages, closed on every path.
class TiffHandle {
public:
    TiffHandle(std::FILE* file, const char* mode, std::vector<uint8_t>* memory = nullptr) : stream_{file, memory} {
        TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
        if (!options) fail("out of memory");
        TIFFOpenOptionsSetErrorHandlerExtR(options, onTiffError, &messages_);
        TIFFOpenOptionsSetWarningHandlerExtR(options, onTiffWarning, nullptr);
        tiff_ = TIFFClientOpenExt("", mode, &stream_, streamRead, streamWrite, streamSeek, streamClose, streamSize,
                                  streamMap, streamUnmap, options);
        TIFFOpenOptionsFree(options);
        if (!tiff_) failWithMessage("cannot open");
    }
    ~TiffHandle() {
        if (tiff_) TIFFClose(tiff_);
    }
    TiffHandle(const TiffHandle&) = delete;
    TiffHandle& operator=(const TiffHandle&) = delete;

    TIFF* get() const { return tiff_; }
    [[noreturn]] void failWithMessage(const std::string& fallback) const {
        fail(messages_.firstError.empty() ? fallback : messages_.firstError);
    }
    // A write that failed: the system's reason where the stream met one.
    [[noreturn]] void failWriting(const std::string& fallback) const {
        if (stream_.error == 0) failWithMessage(fallback);
        char message[256];
        formatWriteError(message, sizeof message, stream_.error);
        fail(message);
    }
    // A strip or tile whose data is missing or cannot be decoded: which one,
    // then libtiff's account of it where it gave one, without the position
    // libtiff names. That is no help beside the block's rows: for a whole
    // strip or tile it is 4294967295 (none) or a row outside the block.
    [[noreturn]] void failReading(const std::string& block) const {
        static const std::regex position(" at (scanline [0-9]+|row [0-9]+, col [0-9]+)");
        std::string message = block + " cannot be read: the image data is damaged or missing";
        if (!messages_.firstError.empty())
            message += " (" + std::regex_replace(messages_.firstError, position, "") + ")";
        fail(message);
    }

private:
    TiffStream stream_;
    TiffMessages messages_;
    TIFF* tiff_ = nullptr;
};

uint16_t field16(TIFF* tiff, ttag_t tag, uint16_t fallback) {
    uint16_t value = fallback;
    if (!TIFFGetFieldDefaulted(tiff, tag, &value)) return fallback;
    return value;
}

// Pages: directories that are not reduced-resolution images.
int countPages(TIFF* tiff) {
    int pages = 0;
    tdir_t count = TIFFNumberOfDirectories(tiff);
    for (tdir_t index = 0; index < count; ++index) {
        if (!TIFFSetDirectory(tiff, index)) break;
        uint32_t subfileType = 0;
        TIFFGetField(tiff, TIFFTAG_SUBFILETYPE, &subfileType);
        if ((subfileType & FILETYPE_REDUCEDIMAGE) == 0) ++pages;
    }
    TIFFSetDirectory(tiff, 0);
    return pages;
}

// What the stored samples are and how they become document planes.
struct StoredLayout {
    uint32_t width = 0, height = 0;
    uint16_t samples = 0;        // stored samples a pixel
    uint16_t colourSamples = 0;  // stored colour samples (1 for a palette index)
    bool separatePlanes = false;
    bool hasAlpha = false;
    bool associatedAlpha = false;
    ColourSpace space = ColourSpace::RGB;
    uint16_t photometric = 0;
    size_t sampleBytes = 1;  // 2: 16-bit samples, rounded to 8 bits as they are read
};

StoredLayout describe(TiffHandle& handle, bool reduceToEightBits) {
    TIFF* tiff = handle.get();
    StoredLayout layout;
    if (!TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &layout.width) ||
        !TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &layout.height))
        handle.failWithMessage("the image has no width or length");
    if (!TIFFGetField(tiff, TIFFTAG_PHOTOMETRIC, &layout.photometric))
        handle.failWithMessage("the image has no photometric interpretation");
    uint16_t bits = field16(tiff, TIFFTAG_BITSPERSAMPLE, 1);
    uint16_t format = field16(tiff, TIFFTAG_SAMPLEFORMAT, SAMPLEFORMAT_UINT);
    layout.samples = field16(tiff, TIFFTAG_SAMPLESPERPIXEL, 1);
    layout.separatePlanes = field16(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG) == PLANARCONFIG_SEPARATE;
    if (bits == 16 && !reduceToEightBits) fail(kSixteenBitRefusal);
    layout.sampleBytes = bits / 8;
    if (bits != 8 && bits != 16)
        fail(std::to_string(bits) + "-bit samples are not supported: the filter interface carries 8 bits a sample");
    if (format == SAMPLEFORMAT_IEEEFP) fail("floating-point samples are not supported");
    bool signedLab = layout.photometric == PHOTOMETRIC_CIELAB;  // a and b are signed whatever the format says
    if (format != SAMPLEFORMAT_UINT && !signedLab) fail("signed or complex samples are not supported");

    switch (layout.photometric) {
        case PHOTOMETRIC_MINISBLACK:
        case PHOTOMETRIC_MINISWHITE:
            layout.space = ColourSpace::Grey;
            layout.colourSamples = 1;
            break;
        case PHOTOMETRIC_RGB:
            layout.space = ColourSpace::RGB;
            layout.colourSamples = 3;
            break;
        case PHOTOMETRIC_PALETTE:
            layout.space = ColourSpace::RGB;
            layout.colourSamples = 1;
            break;
        case PHOTOMETRIC_SEPARATED:
            if (field16(tiff, TIFFTAG_INKSET, INKSET_CMYK) != INKSET_CMYK)
                fail("separated inks other than CMYK are not supported");
            layout.space = ColourSpace::CMYK;
            layout.colourSamples = 4;
            break;
        case PHOTOMETRIC_CIELAB:
        case PHOTOMETRIC_ICCLAB:
            layout.space = ColourSpace::Lab;
            layout.colourSamples = 3;
            break;
        case PHOTOMETRIC_YCBCR: {
            uint16_t compression = field16(tiff, TIFFTAG_COMPRESSION, COMPRESSION_NONE);
            if (compression != COMPRESSION_JPEG)
                fail("YCbCr is supported only with JPEG compression (it is then read as RGB)");
            TIFFSetField(tiff, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB);
            layout.space = ColourSpace::RGB;
            layout.colourSamples = 3;
            break;
        }
        default:
            fail("photometric interpretation " + std::to_string(layout.photometric) + " is not supported");
    }
    if (layout.photometric == PHOTOMETRIC_PALETTE && layout.sampleBytes != 1)
        fail("palettes of 16-bit indices are not supported");
    if (layout.samples < layout.colourSamples) fail("too few samples a pixel for its photometric interpretation");
    int extra = layout.samples - layout.colourSamples;
    if (extra > 1 || (extra == 1 && layout.photometric == PHOTOMETRIC_PALETTE))
        fail(std::to_string(extra) + " extra samples a pixel are not supported (one alpha sample is)");
    if (extra == 1) {
        uint16_t count = 0;
        uint16_t* kinds = nullptr;
        layout.hasAlpha = true;
        if (TIFFGetField(tiff, TIFFTAG_EXTRASAMPLES, &count, &kinds) && count == 1)
            layout.associatedAlpha = kinds[0] == EXTRASAMPLE_ASSOCALPHA;
    }
    return layout;
}

// Copies a block of stored rows (a strip or a tile of one plane or of all
// planes) into the pixel buffer of samples-a-pixel interleaved layout.
struct Block {
    const uint8_t* data;
    size_t rowBytes;  // bytes of one row of the block
    uint32_t top, left, rows, columns;
    int plane;  // the plane of a separate-planes block, -1 for all
};

// The block for a message, clipped to the image: "strip 2 (rows 16 to 23)",
// "tile 5 (rows 16 to 31, columns 32 to 47, plane 1)".
std::string blockName(const char* kind, uint32_t index, const Block& block, const StoredLayout& layout) {
    auto span = [](const std::string& unit, uint32_t first, uint32_t end) {
        return first + 1 == end ? unit + " " + std::to_string(first)
                                : unit + "s " + std::to_string(first) + " to " + std::to_string(end - 1);
    };
    std::string name = std::string(kind) + " " + std::to_string(index) + " (" +
                       span("row", block.top, std::min(block.top + block.rows, layout.height));
    if (block.left > 0 || block.columns < layout.width)
        name += ", " + span("column", block.left, std::min(block.left + block.columns, layout.width));
    if (block.plane >= 0) name += ", plane " + std::to_string(block.plane);
    return name + ")";
}

void placeBlock(const Block& block, const StoredLayout& layout, uint8_t* pixels) {
    uint32_t rows = std::min(block.rows, layout.height - block.top);
    uint32_t columns = std::min(block.columns, layout.width - block.left);
    size_t pixelRowBytes = static_cast<size_t>(layout.width) * layout.samples;
    for (uint32_t r = 0; r < rows; ++r) {
        const uint8_t* from = block.data + r * block.rowBytes;
        uint8_t* to = pixels + (block.top + r) * pixelRowBytes + static_cast<size_t>(block.left) * layout.samples;
        if (block.plane < 0) {
            std::memcpy(to, from, static_cast<size_t>(columns) * layout.samples);
        } else {
            for (uint32_t c = 0; c < columns; ++c) to[c * layout.samples + block.plane] = from[c];
        }
    }
}

// 16-bit stored samples (in the machine's byte order) of a block rounded to
// 8 bits, in place at its start: unsigned ones to the nearest of v / 257, the
// signed a and b of CIELAB to the nearest of v / 256. plane: as in Block.
void reduceBlock(uint8_t* data, size_t count, const StoredLayout& layout, int plane) {
    for (size_t i = 0; i < count; ++i) {
        uint16_t value = 0;
        std::memcpy(&value, data + 2 * i, 2);
        size_t sample = plane >= 0 ? static_cast<size_t>(plane) : i % layout.samples;
        bool signedSample = layout.photometric == PHOTOMETRIC_CIELAB && (sample == 1 || sample == 2);
        data[i] = signedSample ? static_cast<uint8_t>(std::min((static_cast<int16_t>(value) + 128) >> 8, 127))
                               : static_cast<uint8_t>((value * 255u + 32767u) / 65535u);
    }
}

// Reads every strip or tile into pixels (width x height x samples, stored values).
void readStoredSamples(TiffHandle& handle, const StoredLayout& layout, uint8_t* pixels) {
    TIFF* tiff = handle.get();
    int planeCount = layout.separatePlanes ? layout.samples : 1;
    size_t samplesInBlock = layout.separatePlanes ? 1 : layout.samples;
    if (TIFFIsTiled(tiff)) {
        uint32_t tileWidth = 0, tileLength = 0;
        if (!TIFFGetField(tiff, TIFFTAG_TILEWIDTH, &tileWidth) ||
            !TIFFGetField(tiff, TIFFTAG_TILELENGTH, &tileLength) || tileWidth == 0 || tileLength == 0)
            handle.failWithMessage("the tiles have no size");
        // A tile is held to the pixel limit of a whole image, so that a damaged
        // tile size cannot claim memory before any data is read.
        if (static_cast<int64_t>(tileWidth) * tileLength > kMaxPixels)
            handle.failWithMessage("tiles of " + std::to_string(tileWidth) + " x " + std::to_string(tileLength) +
                                   " pixels are larger than an image may be (at most " +
                                   std::to_string(kMaxPixels) + " pixels)");
        tmsize_t tileSize = TIFFTileSize(tiff);
        size_t samplesInTile = static_cast<size_t>(tileWidth) * tileLength * samplesInBlock;
        size_t needed = samplesInTile * layout.sampleBytes;
        if (tileSize <= 0 || static_cast<size_t>(tileSize) < needed) handle.failWithMessage("bad tile size");
        std::vector<uint8_t> tile(static_cast<size_t>(tileSize));
        for (int plane = 0; plane < planeCount; ++plane)
            for (uint32_t top = 0; top < layout.height; top += tileLength)
                for (uint32_t left = 0; left < layout.width; left += tileWidth) {
                    ttile_t index = TIFFComputeTile(tiff, left, top, 0, static_cast<uint16_t>(plane));
                    const Block block{tile.data(), tileWidth * samplesInBlock, top, left, tileLength, tileWidth,
                                      layout.separatePlanes ? plane : -1};
                    if (TIFFReadEncodedTile(tiff, index, tile.data(), tileSize) < static_cast<tmsize_t>(needed))
                        handle.failReading(blockName("tile", index, block, layout));
                    if (layout.sampleBytes == 2) reduceBlock(tile.data(), samplesInTile, layout, block.plane);
                    placeBlock(block, layout, pixels);
                }
        return;
    }
    uint32_t rowsPerStrip = layout.height;
    TIFFGetFieldDefaulted(tiff, TIFFTAG_ROWSPERSTRIP, &rowsPerStrip);
    rowsPerStrip = std::clamp<uint32_t>(rowsPerStrip, 1, layout.height);
    tmsize_t stripSize = TIFFStripSize(tiff);
    size_t rowBytes = static_cast<size_t>(layout.width) * samplesInBlock;
    if (stripSize <= 0 || static_cast<size_t>(stripSize) < rowBytes * layout.sampleBytes)
        handle.failWithMessage("bad strip size");
    std::vector<uint8_t> strip(static_cast<size_t>(stripSize));
    uint32_t stripsPerPlane = (layout.height + rowsPerStrip - 1) / rowsPerStrip;
    for (int plane = 0; plane < planeCount; ++plane)
        for (uint32_t s = 0; s < stripsPerPlane; ++s) {
            uint32_t top = s * rowsPerStrip;
            uint32_t rows = std::min(rowsPerStrip, layout.height - top);
            tstrip_t index = static_cast<tstrip_t>(plane) * stripsPerPlane + s;
            const Block block{strip.data(), rowBytes, top, 0, rows, layout.width, layout.separatePlanes ? plane : -1};
            if (TIFFReadEncodedStrip(tiff, index, strip.data(), stripSize) <
                static_cast<tmsize_t>(rows * rowBytes * layout.sampleBytes))
                handle.failReading(blockName("strip", index, block, layout));
            if (layout.sampleBytes == 2) reduceBlock(strip.data(), rows * rowBytes, layout, block.plane);
            placeBlock(block, layout, pixels);
        }
}

void expandPalette(TiffHandle& handle, const std::vector<uint8_t>& indices, Document& document) {
    uint16_t *red = nullptr, *green = nullptr, *blue = nullptr;
    if (!TIFFGetField(handle.get(), TIFFTAG_COLORMAP, &red, &green, &blue))
        handle.failWithMessage("the palette is missing");
    for (size_t i = 0; i < indices.size(); ++i) {
        uint8_t index = indices[i];  // an 8-bit colour map has 256 entries
        document.pixels[i * 3 + 0] = static_cast<uint8_t>(red[index] >> 8);
        document.pixels[i * 3 + 1] = static_cast<uint8_t>(green[index] >> 8);
        document.pixels[i * 3 + 2] = static_cast<uint8_t>(blue[index] >> 8);
    }
}

ImageMetadata readMetadata(TIFF* tiff) {
    ImageMetadata metadata;
    uint32_t count = 0;
    const uint8_t* profile = nullptr;
    if (TIFFGetField(tiff, TIFFTAG_ICCPROFILE, &count, &profile) && profile)
        metadata.iccProfile.assign(profile, profile + count);
    uint16_t orientation = field16(tiff, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
    if (orientation >= 1 && orientation <= 8) metadata.orientation = orientation;
    float x = 0, y = 0;
    if (TIFFGetField(tiff, TIFFTAG_XRESOLUTION, &x) && TIFFGetField(tiff, TIFFTAG_YRESOLUTION, &y) && x > 0 && y > 0 &&
        std::isfinite(x) && std::isfinite(y)) {
        uint16_t unit = field16(tiff, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
        metadata.xResolution = x;
        metadata.yResolution = y;
        metadata.unit = unit == RESUNIT_CENTIMETER ? ImageMetadata::Unit::Centimetre
                        : unit == RESUNIT_NONE     ? ImageMetadata::Unit::AspectOnly
                                                   : ImageMetadata::Unit::Inch;
    }
    return metadata;
}

void writeMetadata(TIFF* tiff, const ImageMetadata& metadata) {
    TIFFSetField(tiff, TIFFTAG_ORIENTATION, metadata.orientation);
    if (!metadata.iccProfile.empty())
        TIFFSetField(tiff, TIFFTAG_ICCPROFILE, static_cast<uint32_t>(metadata.iccProfile.size()),
                     metadata.iccProfile.data());
    // libtiff takes a float, which it stores as a fraction of 32-bit parts: a
    // range that both hold exactly at its ends.
    if (auto resolution = fittedResolution(metadata.xResolution, metadata.yResolution, 1.0 / 65536, 16777216, false)) {
        TIFFSetField(tiff, TIFFTAG_XRESOLUTION, static_cast<float>(resolution->x));
        TIFFSetField(tiff, TIFFTAG_YRESOLUTION, static_cast<float>(resolution->y));
        TIFFSetField(tiff, TIFFTAG_RESOLUTIONUNIT,
                     metadata.unit == ImageMetadata::Unit::Inch         ? RESUNIT_INCH
                     : metadata.unit == ImageMetadata::Unit::Centimetre ? RESUNIT_CENTIMETER
                                                                        : RESUNIT_NONE);
    }
}

// Stored values → the document's conventions, in place.
void toDocumentConventions(const StoredLayout& layout, Document& document) {
    size_t planes = static_cast<size_t>(document.planes);
    size_t colour = static_cast<size_t>(document.colourPlanes());
    bool invert = layout.photometric == PHOTOMETRIC_MINISWHITE || layout.photometric == PHOTOMETRIC_SEPARATED;
    bool signedAB = layout.photometric == PHOTOMETRIC_CIELAB;
    for (size_t at = 0; at < document.pixels.size(); at += planes) {
        uint8_t* pixel = &document.pixels[at];
        if (layout.associatedAlpha) {
            uint8_t alpha = pixel[colour];
            for (size_t p = 0; p < colour; ++p)
                pixel[p] = alpha == 0 ? 0 : static_cast<uint8_t>(std::min(255, (pixel[p] * 255 + alpha / 2) / alpha));
        }
        if (invert)
            for (size_t p = 0; p < colour; ++p) pixel[p] = static_cast<uint8_t>(255 - pixel[p]);
        if (signedAB) {
            pixel[1] ^= 0x80;
            pixel[2] ^= 0x80;
        }
    }
}

// The image through libtiff, into a stream or into memory.
void writeStoredImage(std::FILE* stream, std::vector<uint8_t>* memory, const Document& document) {
    TiffHandle handle(stream, "w", memory);
    TIFF* tiff = handle.get();
    uint16_t photometric = PHOTOMETRIC_RGB;
    switch (document.colourSpace) {
        case ColourSpace::Grey:
            photometric = PHOTOMETRIC_MINISBLACK;
            break;
        case ColourSpace::CMYK:
            photometric = PHOTOMETRIC_SEPARATED;
            break;
        case ColourSpace::Lab:
            photometric = PHOTOMETRIC_CIELAB;
            break;
        case ColourSpace::RGB:
            break;
    }
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, static_cast<uint32_t>(document.width));
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, static_cast<uint32_t>(document.height));
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, static_cast<uint16_t>(document.planes));
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, uint16_t{8});
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, photometric);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    writeMetadata(tiff, document.metadata);
    if (photometric == PHOTOMETRIC_SEPARATED) TIFFSetField(tiff, TIFFTAG_INKSET, INKSET_CMYK);
    if (document.hasTransparency) {
        uint16_t kind = EXTRASAMPLE_UNASSALPHA;
        TIFFSetField(tiff, TIFFTAG_EXTRASAMPLES, uint16_t{1}, &kind);
    }
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_ADOBE_DEFLATE);
    TIFFSetField(tiff, TIFFTAG_ZIPQUALITY, 1);
    TIFFSetField(tiff, TIFFTAG_PREDICTOR, PREDICTOR_HORIZONTAL);
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(tiff, 0));

    size_t planes = static_cast<size_t>(document.planes);
    size_t colour = static_cast<size_t>(document.colourPlanes());
    std::vector<uint8_t> row(document.rowBytes());
    for (int32_t r = 0; r < document.height; ++r) {
        std::memcpy(row.data(), document.row(r), row.size());
        for (size_t at = 0; at < row.size(); at += planes) {
            if (photometric == PHOTOMETRIC_SEPARATED)
                for (size_t p = 0; p < colour; ++p) row[at + p] = static_cast<uint8_t>(255 - row[at + p]);
            if (photometric == PHOTOMETRIC_CIELAB) {
                row[at + 1] ^= 0x80;
                row[at + 2] ^= 0x80;
            }
        }
        if (TIFFWriteScanline(tiff, row.data(), static_cast<uint32_t>(r), 0) < 0)
            handle.failWriting("row " + std::to_string(r) + " cannot be written");
    }
    if (!TIFFWriteDirectory(tiff)) handle.failWriting("the directory cannot be written");
}

}  // namespace

Document readTiff(std::FILE* file, const ReadOptions& options) {
    // Read once: libtiff and libexiv2 both parse these bytes.
    std::vector<uint8_t> bytes = readWholeFile(file, "TIFF");
    TiffHandle handle(nullptr, "rm", &bytes);
    int pages = countPages(handle.get());
    if (pages > 1)
        fail("the file has " + std::to_string(pages) +
             " pages; only single-page files are read (extract one page first)");
    StoredLayout layout = describe(handle, options.reduceToEightBits);
    if (auto why = whyTooLarge(layout.width, layout.height)) fail(*why);

    bool palette = layout.photometric == PHOTOMETRIC_PALETTE;
    int planes = palette ? 3 : layout.samples;
    Document document = makeDocument(static_cast<int32_t>(layout.width), static_cast<int32_t>(layout.height), planes,
                                     layout.space, layout.hasAlpha);
    if (palette) {
        std::vector<uint8_t> indices(static_cast<size_t>(layout.width) * layout.height);
        readStoredSamples(handle, layout, indices.data());
        expandPalette(handle, indices, document);
    } else {
        readStoredSamples(handle, layout, document.pixels.data());
        toDocumentConventions(layout, document);
    }
    document.metadata = readMetadata(handle.get());
    readTiffMetadata(bytes, document.metadata, options.warn);
    return document;
}

void writeTiff(std::FILE* file, const Document& document, const WriteOptions& options) {
    const ImageMetadata& metadata = document.metadata;
    if (metadata.exif.empty() && metadata.iptc.empty() && metadata.xmp.empty()) {
        writeStoredImage(file, nullptr, document);
        return;
    }
    std::vector<uint8_t> image;
    writeStoredImage(nullptr, &image, document);
    image = withTiffMetadata(image, metadata, options.warn);
    if (std::fwrite(image.data(), 1, image.size(), file) != image.size()) {
        char message[256];
        formatWriteError(message, sizeof message, errno);
        fail(message);
    }
}

}  // namespace kivo::filterhost
