// PNG through libpng. Reading expands palettes, grey below 8 bits and tRNS
// transparency to 8-bit grey, grey+alpha, RGB or RGBA; 16-bit samples are
// refused, or rounded to 8 bits when asked. The file is read into memory;
// libpng reads the chunks before the image data, and PngDecoder the pixels of
// a file like those the writer makes. Writing leaves the image data
// to PngImageData, which deflates it on several cores.
//
// Metadata: the ICC profile (iCCP), EXIF (eXIf, before or after the image
// data), XMP (the iTXt text "XML:com.adobe.xmp"), IPTC (image resources in
// hexadecimal, the zTXt text "Raw profile type iptc", as other editors write
// it) and the resolution (pHYs, pixels per metre, or an aspect ratio only).
//
// libpng reports errors by longjmp: the functions that set a jump hold no
// object with a destructor, and the structures live in a guard outside them.
#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "images/Formats.h"
#include "images/ImageFile.h"
#include "images/Metadata.h"
#include "images/PngDecoder.h"
#include "images/PngImageData.h"

namespace kivo::filterhost {

using hostkit::ColourSpace;
using hostkit::Document;
using hostkit::ImageMetadata;
using hostkit::makeUnfilledDocument;
using hostkit::whyTooLarge;


namespace {

constexpr size_t kMessageSize = 256;

struct PngErrorState {
    std::jmp_buf jump;
    char message[kMessageSize];
};

void onPngError(png_structp png, png_const_charp message) {
    auto* state = static_cast<PngErrorState*>(png_get_error_ptr(png));
    std::snprintf(state->message, kMessageSize, "%s", message);
    std::longjmp(state->jump, 1);
}

// Warnings (an ancillary chunk with a bad CRC, a known incorrect sRGB
// profile) do not affect the pixels.
void onPngWarning(png_structp, png_const_charp) {}

[[noreturn]] void fail(const std::string& message) { throw ImageError("PNG: " + message); }

struct PngHeader {
    png_uint_32 width, height;
    int bitDepth, colourType;
    bool hasTransparencyChunk;
};

struct PngReader {
    PngErrorState errors{};
    png_structp png = nullptr;
    png_infop info = nullptr;
    PngReader() {
        png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &errors, onPngError, onPngWarning);
        if (png) info = png_create_info_struct(png);
        if (!png || !info) fail("out of memory");
    }
    ~PngReader() { png_destroy_read_struct(&png, &info, nullptr); }
    PngReader(const PngReader&) = delete;
    PngReader& operator=(const PngReader&) = delete;
};

// The file in memory as libpng reads it; a read beyond its end is libpng's
// "Read Error", as from a file.
struct MemoryFile {
    const std::vector<uint8_t>& bytes;
    size_t position = 0;
    bool cutShort = false;
};

void readFromMemory(png_structp png, png_bytep data, size_t length) {
    auto* file = static_cast<MemoryFile*>(png_get_io_ptr(png));
    if (length > file->bytes.size() - file->position) {
        file->cutShort = true;
        png_error(png, "Read Error");
    }
    std::memcpy(data, file->bytes.data() + file->position, length);
    file->position += length;
}

bool readHeader(PngReader& reader, MemoryFile* file, PngHeader* header) {
    if (setjmp(reader.errors.jump)) return false;
    png_set_read_fn(reader.png, file, readFromMemory);
    png_read_info(reader.png, reader.info);
    int interlace = 0;
    png_get_IHDR(reader.png, reader.info, &header->width, &header->height, &header->bitDepth, &header->colourType,
                 &interlace, nullptr, nullptr);
    header->hasTransparencyChunk = png_get_valid(reader.png, reader.info, PNG_INFO_tRNS) != 0;
    return true;
}

// Decodes every row into rows (channels bytes a pixel), then the chunks after
// the image, so that a file cut after its pixel data is refused too.
bool readPixels(PngReader& reader, png_bytep* rows, int channels) {
    if (setjmp(reader.errors.jump)) return false;
    png_set_expand(reader.png);
    png_set_scale_16(reader.png);
    png_set_interlace_handling(reader.png);
    png_read_update_info(reader.png, reader.info);
    if (png_get_channels(reader.png, reader.info) != channels || png_get_bit_depth(reader.png, reader.info) != 8)
        png_error(reader.png, "unexpected sample layout after expansion");
    png_read_image(reader.png, rows);
    png_read_end(reader.png, reader.info);
    return true;
}

constexpr char kXmpKey[] = "XML:com.adobe.xmp";
constexpr char kIptcKey[] = "Raw profile type iptc";

// A raw profile's text: a line end, its name, its length in bytes, then the
// bytes in hexadecimal, lines of 72 digits.
std::string rawProfileText(const char* name, const std::vector<uint8_t>& bytes) {
    static const char kDigits[] = "0123456789abcdef";
    char length[24];
    std::snprintf(length, sizeof length, "%8zu", bytes.size());
    std::string text = "\n" + std::string(name) + "\n" + length;
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (i % 36 == 0) text += '\n';
        text += kDigits[bytes[i] >> 4];
        text += kDigits[bytes[i] & 15];
    }
    return text + '\n';
}

// The bytes of a raw profile's text, or nothing when it does not hold as many as it says.
std::vector<uint8_t> rawProfileBytes(const std::string& text) {
    size_t name = text.find_first_not_of('\n');
    size_t lengthAt = name == std::string::npos ? name : text.find('\n', name);
    if (lengthAt == std::string::npos) return {};
    int digitsEnd = 0;
    unsigned long long length = 0;
    if (std::sscanf(text.c_str() + lengthAt, "%llu%n", &length, &digitsEnd) != 1) return {};
    if (length > (text.size() - lengthAt) / 2) return {};
    std::vector<uint8_t> bytes;
    bytes.reserve(static_cast<size_t>(length));
    int high = -1;
    for (size_t i = lengthAt + static_cast<size_t>(digitsEnd); i < text.size() && bytes.size() < length; ++i) {
        const char c = text[i];
        const int digit = c >= '0' && c <= '9'   ? c - '0'
                          : c >= 'a' && c <= 'f' ? c - 'a' + 10
                          : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                 : -1;
        if (digit < 0) continue;
        if (high < 0) {
            high = digit;
        } else {
            bytes.push_back(static_cast<uint8_t>(high << 4 | digit));
            high = -1;
        }
    }
    if (bytes.size() != length) return {};
    return bytes;
}

ImageMetadata readMetadata(const PngReader& reader, const Warn& warn) {
    ImageMetadata metadata;
    png_charp name = nullptr;
    int compression = 0;
    png_bytep bytes = nullptr;
    png_uint_32 length = 0;
    if (png_get_iCCP(reader.png, reader.info, &name, &compression, &bytes, &length))
        metadata.iccProfile.assign(bytes, bytes + length);
    if (png_get_eXIf_1(reader.png, reader.info, &length, &bytes))
        readExif(std::vector<uint8_t>(bytes, bytes + length), metadata, warn);
    png_textp texts = nullptr;
    const int textCount = png_get_text(reader.png, reader.info, &texts, nullptr);
    bool xmp = false, iptc = false;
    for (int i = 0; i < textCount; ++i) {
        const png_text& text = texts[i];
        if (!text.key || !text.text) continue;
        std::string content(text.text, text.compression > 0 ? text.itxt_length : text.text_length);
        if (!xmp && std::strcmp(text.key, kXmpKey) == 0) {
            metadata.xmp = content;
            xmp = true;
        } else if (!iptc && std::strcmp(text.key, kIptcKey) == 0) {
            // Image resources, or the datasets bare.
            std::vector<uint8_t> profile = rawProfileBytes(content);
            std::vector<uint8_t> datasets = iptcOfResources(profile.data(), profile.size());
            metadata.iptc = soundIptc(datasets.empty() ? profile : datasets, warn);
            iptc = true;
        }
    }
    png_uint_32 x = 0, y = 0;
    int unit = 0;
    if (png_get_pHYs(reader.png, reader.info, &x, &y, &unit) && x > 0 && y > 0) {
        bool metres = unit == PNG_RESOLUTION_METER;
        metadata.xResolution = metres ? x / 100.0 : x;
        metadata.yResolution = metres ? y / 100.0 : y;
        metadata.unit = metres ? ImageMetadata::Unit::Centimetre : ImageMetadata::Unit::AspectOnly;
    }
    return metadata;
}

// libpng's words, and when its "Read Error" comes from a file cut short, that too.
[[noreturn]] void failReading(const PngReader& reader, const MemoryFile& file) {
    std::string message = reader.errors.message;
    if (file.cutShort) message += " (the file ends before the image does)";
    fail(message);
}

struct PngWriter {
    PngErrorState errors{};
    png_structp png = nullptr;
    png_infop info = nullptr;
    PngWriter() {
        png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &errors, onPngError, onPngWarning);
        if (png) info = png_create_info_struct(png);
        if (!png || !info) fail("out of memory");
    }
    ~PngWriter() { png_destroy_write_struct(&png, &info); }
    PngWriter(const PngWriter&) = delete;
    PngWriter& operator=(const PngWriter&) = delete;
};

[[noreturn]] void failWriting(png_structp png) {
    char message[kMessageSize];
    formatWriteError(message, sizeof message, errno);
    png_error(png, message);
}
void writeToFile(png_structp png, png_bytep data, size_t length) {
    if (std::fwrite(data, 1, length, static_cast<std::FILE*>(png_get_io_ptr(png))) != length) failWriting(png);
}
void flushFile(png_structp png) {
    if (std::fflush(static_cast<std::FILE*>(png_get_io_ptr(png))) != 0) failWriting(png);
}

// The signature and the chunks before the image data; the image data and the
// end chunk follow through writeChunk.
// A profile that libpng finds unfit for the image (a CMYK one on RGB
// samples) is left out with a warning rather than failing the file.
bool writeHeader(PngWriter& writer, std::FILE* file, png_uint_32 width, png_uint_32 height, int colourType,
                 const ImageMetadata& metadata, std::vector<uint8_t>* exif, std::vector<png_text>* texts) {
    if (setjmp(writer.errors.jump)) return false;
    png_set_write_fn(writer.png, file, writeToFile, flushFile);
    png_set_benign_errors(writer.png, 1);
    png_set_IHDR(writer.png, writer.info, width, height, 8, colourType, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (!metadata.iccProfile.empty())
        png_set_iCCP(writer.png, writer.info, "ICC profile", PNG_COMPRESSION_TYPE_BASE, metadata.iccProfile.data(),
                     static_cast<png_uint_32>(metadata.iccProfile.size()));
    if (!exif->empty()) png_set_eXIf_1(writer.png, writer.info, static_cast<png_uint_32>(exif->size()), exif->data());
    if (!texts->empty()) png_set_text(writer.png, writer.info, texts->data(), static_cast<int>(texts->size()));
    const double perMetre = metadata.unit == ImageMetadata::Unit::Inch         ? 1 / 0.0254
                            : metadata.unit == ImageMetadata::Unit::Centimetre ? 100
                                                                               : 1;
    if (auto resolution = fittedResolution(metadata.xResolution * perMetre, metadata.yResolution * perMetre, 1,
                                           PNG_UINT_31_MAX))
        png_set_pHYs(writer.png, writer.info, static_cast<png_uint_32>(resolution->x),
                     static_cast<png_uint_32>(resolution->y),
                     metadata.unit == ImageMetadata::Unit::AspectOnly ? PNG_RESOLUTION_UNKNOWN : PNG_RESOLUTION_METER);
    png_write_info(writer.png, writer.info);
    return true;
}

void writeChunk(std::FILE* file, const char* type, const std::vector<uint8_t>& data) {
    uint8_t length[4];
    png_save_uint_32(length, static_cast<png_uint_32>(data.size()));
    uLong crc = crc32_z(0, reinterpret_cast<const Bytef*>(type), 4);
    if (!data.empty()) crc = crc32_z(crc, data.data(), data.size());  // zlib answers 0 for no buffer
    uint8_t check[4];
    png_save_uint_32(check, static_cast<png_uint_32>(crc));
    if (std::fwrite(length, 1, 4, file) != 4 || std::fwrite(type, 1, 4, file) != 4 ||
        (!data.empty() && std::fwrite(data.data(), 1, data.size(), file) != data.size()) ||
        std::fwrite(check, 1, 4, file) != 4) {
        char message[kMessageSize];
        formatWriteError(message, sizeof message, errno);
        fail(message);
    }
}

// Chunks after the image data that libpng would read past the first IDAT:
// a file with any but the end chunk there is libpng's to read whole.
bool metadataBeforeImageData(const std::vector<PngChunk>& chunks) {
    bool dataSeen = false;
    for (const PngChunk& chunk : chunks) {
        if (chunk.type == "IDAT") dataSeen = true;
        else if (dataSeen && chunk.type != "IEND") return false;
    }
    return true;
}

}  // namespace

Document readPng(std::FILE* stream, const ReadOptions& options) {
    const std::vector<uint8_t> bytes = readWholeFile(stream, "PNG");
    MemoryFile file{bytes};
    PngReader reader;
    PngHeader header{};
    if (!readHeader(reader, &file, &header)) failReading(reader, file);
    if (header.bitDepth == 16 && !options.reduceToEightBits) fail(kSixteenBitRefusal);
    if (auto why = whyTooLarge(header.width, header.height)) fail(*why);

    // libpng has read the chunks before the image data, and their metadata.
    if (const std::vector<PngChunk> chunks = pngChunks(bytes); metadataBeforeImageData(chunks))
        if (std::optional<Document> document = decodeSimplePng(chunks)) {
            document->metadata = readMetadata(reader, options.warn);
            return std::move(*document);
        }

    bool grey = (header.colourType & PNG_COLOR_MASK_COLOR) == 0;
    bool alpha = (header.colourType & PNG_COLOR_MASK_ALPHA) != 0 || header.hasTransparencyChunk;
    int channels = (grey ? 1 : 3) + (alpha ? 1 : 0);
    // Every row is decoded, or the read fails.
    Document document = makeUnfilledDocument(static_cast<int32_t>(header.width), static_cast<int32_t>(header.height),
                                             channels, grey ? ColourSpace::Grey : ColourSpace::RGB, alpha);
    std::vector<uint8_t*> rows = rowPointers(document);
    if (!readPixels(reader, rows.data(), channels)) failReading(reader, file);
    document.metadata = readMetadata(reader, options.warn);
    return document;
}

void writePng(std::FILE* file, const Document& document, const WriteOptions& options) {
    int colourType = document.colourPlanes() == 1 ? PNG_COLOR_TYPE_GRAY : PNG_COLOR_TYPE_RGB;
    if (document.hasTransparency) colourType |= PNG_COLOR_MASK_ALPHA;
    const ImageMetadata& metadata = document.metadata;
    std::vector<uint8_t> exif = exifToWrite(metadata, PNG_UINT_31_MAX, "a PNG chunk", options.warn);
    // libpng takes the texts through non-const pointers and only reads them.
    std::string xmp = metadata.xmp, xmpKey = kXmpKey, iptcKey = kIptcKey, none;
    std::vector<uint8_t> resources = resourcesOfIptc(metadata.iptc);
    std::string iptc = resources.empty() ? std::string() : rawProfileText("iptc", resources);
    std::vector<png_text> texts;
    if (!xmp.empty()) {
        png_text text{};
        text.compression = PNG_ITXT_COMPRESSION_NONE;
        text.key = xmpKey.data();
        text.text = xmp.data();
        text.itxt_length = xmp.size();
        text.lang = text.lang_key = none.data();
        texts.push_back(text);
    }
    if (!iptc.empty()) {
        png_text text{};
        text.compression = PNG_TEXT_COMPRESSION_zTXt;
        text.key = iptcKey.data();
        text.text = iptc.data();
        text.text_length = iptc.size();
        texts.push_back(text);
    }
    {
        PngWriter writer;
        if (!writeHeader(writer, file, static_cast<png_uint_32>(document.width),
                         static_cast<png_uint_32>(document.height), colourType, metadata, &exif, &texts))
            fail(writer.errors.message);
    }
    deflateImageData(document, options.pngLevel, imageDataWorkers(),
                     [&](const std::vector<uint8_t>& data) { writeChunk(file, "IDAT", data); });
    writeChunk(file, "IEND", {});
}

}  // namespace kivo::filterhost
