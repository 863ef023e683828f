// JPEG through libjpeg(-turbo): grey, RGB (from YCbCr or RGB) and CMYK (from
// CMYK or YCCK). CMYK JPEGs with the APP14 colour-transform marker store
// inverted samples, which is the editor's own convention for CMYK documents;
// a CMYK file without that marker stores plain ink amounts and is inverted on
// reading. Writing CMYK always carries the marker (libjpeg adds it).
//
// Every libjpeg warning counts as an error when reading: they all mean
// damaged data ("Premature end of JPEG file", "Corrupt JPEG data: ..."),
// and a host must not hand a filter half a picture in silence.
//
// Metadata: the ICC profile (APP2, in as many markers as it needs), EXIF
// (APP1; a block larger than one marker holds is left out of an output) and
// the resolution (the JFIF header, which CMYK files go without; written per
// inch).
//
// A progressive file may hold any number of scans, each a pass over the
// whole coefficient buffer: a few hundred kilobytes of empty scans keep the
// reader busy for minutes. Encoders write at most a few dozen, so more than
// kMaxScans are refused; the same progress check acts on Ctrl-C.
//
// libjpeg reports errors by longjmp: the functions that set a jump hold no
// object with a destructor, and the structures live in a guard outside them.
#include <cstdio>
// jpeglib.h needs size_t and FILE declared first.
#include <jerror.h>
#include <jpeglib.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <csetjmp>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "images/Exif.h"
#include "images/Formats.h"
#include "images/ImageFile.h"
#include "services/Interrupt.h"

namespace kivo::filterhost {

using hostkit::ColourSpace;
using hostkit::Document;
using hostkit::ImageMetadata;
using hostkit::interrupted;
using hostkit::makeDocument;
using hostkit::whyTooLarge;


namespace {

struct JpegErrorState {
    jpeg_error_mgr manager;  // first, so that the library's pointer is ours
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

void onJpegError(j_common_ptr info) {
    auto* state = reinterpret_cast<JpegErrorState*>(info->err);
    if (info->err->msg_code == JERR_FILE_WRITE)
        formatWriteError(state->message, JMSG_LENGTH_MAX, errno);
    else
        (*info->err->format_message)(info, state->message);
    std::longjmp(state->jump, 1);
}

// Level -1 is a warning (damaged data); levels 0 and up are trace messages.
void onJpegMessage(j_common_ptr info, int level) {
    if (level < 0) onJpegError(info);
}

JpegErrorState* installErrors(JpegErrorState& errors) {
    jpeg_std_error(&errors.manager);
    errors.manager.error_exit = onJpegError;
    errors.manager.emit_message = onJpegMessage;
    return &errors;
}

[[noreturn]] void fail(const std::string& message) { throw ImageError("JPEG: " + message); }

struct JpegHeader {
    JDIMENSION width, height;
    int components;
    J_COLOR_SPACE colourSpace;
    bool transformMarker;  // APP14: CMYK samples stored inverted
    bool jfif;
    int densityUnit;  // 0: aspect ratio only, 1: per inch, 2: per centimetre
    int xDensity, yDensity;
};

constexpr int kExifMarker = JPEG_APP0 + 1, kIccMarker = JPEG_APP0 + 2;
constexpr unsigned kMaxMarkerBytes = 65533;
constexpr char kExifPrefix[] = "Exif\0";  // with its terminating zero: "Exif", two zeros
constexpr size_t kExifPrefixBytes = sizeof kExifPrefix;

constexpr int kMaxScans = 100;

void onJpegProgress(j_common_ptr info) {
    auto* state = reinterpret_cast<JpegErrorState*>(info->err);
    if (interrupted()) {
        std::snprintf(state->message, JMSG_LENGTH_MAX, "interrupted while reading");
    } else if (reinterpret_cast<j_decompress_ptr>(info)->input_scan_number > kMaxScans) {
        std::snprintf(state->message, JMSG_LENGTH_MAX,
                      "more than %d scans, far more than any encoder writes: refused, as reading them would "
                      "take minutes",
                      kMaxScans);
    } else {
        return;
    }
    std::longjmp(state->jump, 1);
}

struct JpegReader {
    JpegErrorState errors{};
    jpeg_progress_mgr progress{};
    jpeg_decompress_struct info{};
    JOCTET* iccProfile = nullptr;  // the library's allocation
    unsigned iccBytes = 0;
    ~JpegReader() {
        std::free(iccProfile);
        jpeg_destroy_decompress(&info);
    }
};

bool readHeader(JpegReader& reader, std::FILE* file, JpegHeader* header) {
    reader.info.err = &installErrors(reader.errors)->manager;
    if (setjmp(reader.errors.jump)) return false;
    jpeg_create_decompress(&reader.info);
    reader.progress.progress_monitor = onJpegProgress;
    reader.info.progress = &reader.progress;
    jpeg_stdio_src(&reader.info, file);
    jpeg_save_markers(&reader.info, kExifMarker, 0xFFFF);
    jpeg_save_markers(&reader.info, kIccMarker, 0xFFFF);
    jpeg_read_header(&reader.info, TRUE);
    jpeg_read_icc_profile(&reader.info, &reader.iccProfile, &reader.iccBytes);
    header->jfif = reader.info.saw_JFIF_marker != 0;
    header->densityUnit = reader.info.density_unit;
    header->xDensity = reader.info.X_density;
    header->yDensity = reader.info.Y_density;
    header->width = reader.info.image_width;
    header->height = reader.info.image_height;
    header->components = reader.info.num_components;
    header->colourSpace = reader.info.jpeg_color_space;
    header->transformMarker = reader.info.saw_Adobe_marker != 0;
    return true;
}

bool readPixels(JpegReader& reader, J_COLOR_SPACE outputSpace, int components, JSAMPROW* rows) {
    if (setjmp(reader.errors.jump)) return false;
    reader.info.out_color_space = outputSpace;
    jpeg_start_decompress(&reader.info);
    if (reader.info.output_components != components) ERREXIT(&reader.info, JERR_BAD_IN_COLORSPACE);
    while (reader.info.output_scanline < reader.info.output_height)
        jpeg_read_scanlines(&reader.info, rows + reader.info.output_scanline,
                            reader.info.output_height - reader.info.output_scanline);
    jpeg_finish_decompress(&reader.info);
    return true;
}

struct JpegWriter {
    JpegErrorState errors{};
    jpeg_compress_struct info{};
    ~JpegWriter() { jpeg_destroy_compress(&info); }
};

// The metadata a reader found: EXIF from the first APP1 marker that holds it.
ImageMetadata readMetadata(const JpegReader& reader, const JpegHeader& header) {
    ImageMetadata metadata;
    if (reader.iccProfile) metadata.iccProfile.assign(reader.iccProfile, reader.iccProfile + reader.iccBytes);
    for (jpeg_saved_marker_ptr marker = reader.info.marker_list; marker; marker = marker->next)
        if (marker->marker == kExifMarker && marker->data_length >= kExifPrefixBytes &&
            std::memcmp(marker->data, kExifPrefix, kExifPrefixBytes) == 0) {
            metadata.exif.assign(marker->data + kExifPrefixBytes, marker->data + marker->data_length);
            break;
        }
    metadata.orientation = exifOrientation(metadata.exif).value_or(1);
    // A JFIF header's 1:1 without a unit is its way of saying nothing.
    bool unitless = header.densityUnit == 0 && header.xDensity == header.yDensity;
    if (header.jfif && header.xDensity > 0 && header.yDensity > 0 && !unitless) {
        metadata.xResolution = header.xDensity;
        metadata.yResolution = header.yDensity;
        metadata.unit = header.densityUnit == 1   ? ImageMetadata::Unit::Inch
                        : header.densityUnit == 2 ? ImageMetadata::Unit::Centimetre
                                                  : ImageMetadata::Unit::AspectOnly;
    }
    return metadata;
}

UINT16 density(double resolution) { return static_cast<UINT16>(std::clamp(std::lround(resolution), 1L, 65535L)); }

// exifMarker: the APP1 content ("Exif", two zeros, the block), or empty.
bool writeRows(JpegWriter& writer, std::FILE* file, const Document& document, J_COLOR_SPACE inputSpace, int quality,
               JSAMPROW* rows, const std::vector<uint8_t>& exifMarker) {
    const ImageMetadata& metadata = document.metadata;
    writer.info.err = &installErrors(writer.errors)->manager;
    if (setjmp(writer.errors.jump)) return false;
    jpeg_create_compress(&writer.info);
    jpeg_stdio_dest(&writer.info, file);
    writer.info.image_width = static_cast<JDIMENSION>(document.width);
    writer.info.image_height = static_cast<JDIMENSION>(document.height);
    writer.info.input_components = document.planes;
    writer.info.in_color_space = inputSpace;
    jpeg_set_defaults(&writer.info);
    jpeg_set_quality(&writer.info, quality, TRUE);
    if (metadata.xResolution > 0) {
        // Per inch, which readers understand more widely than per centimetre.
        bool aspectOnly = metadata.unit == ImageMetadata::Unit::AspectOnly;
        double scale = metadata.unit == ImageMetadata::Unit::Centimetre ? 2.54 : 1;
        writer.info.density_unit = aspectOnly ? 0 : 1;
        writer.info.X_density = density(metadata.xResolution * scale);
        writer.info.Y_density = density(metadata.yResolution * scale);
    }
    jpeg_start_compress(&writer.info, TRUE);
    if (!exifMarker.empty())
        jpeg_write_marker(&writer.info, kExifMarker, exifMarker.data(), static_cast<unsigned>(exifMarker.size()));
    if (!metadata.iccProfile.empty())
        jpeg_write_icc_profile(&writer.info, metadata.iccProfile.data(),
                               static_cast<unsigned>(metadata.iccProfile.size()));
    while (writer.info.next_scanline < writer.info.image_height)
        jpeg_write_scanlines(&writer.info, rows + writer.info.next_scanline,
                             writer.info.image_height - writer.info.next_scanline);
    jpeg_finish_compress(&writer.info);
    return true;
}

}  // namespace

// libjpeg here reads 8-bit samples alone: there is nothing to reduce.
Document readJpeg(std::FILE* file, const ReadOptions&) {
    JpegReader reader;
    JpegHeader header{};
    if (!readHeader(reader, file, &header)) fail(reader.errors.message);
    if (auto why = whyTooLarge(header.width, header.height)) fail(*why);

    ColourSpace space;
    J_COLOR_SPACE outputSpace;
    if (header.colourSpace == JCS_GRAYSCALE && header.components == 1) {
        space = ColourSpace::Grey;
        outputSpace = JCS_GRAYSCALE;
    } else if ((header.colourSpace == JCS_YCbCr || header.colourSpace == JCS_RGB) && header.components == 3) {
        space = ColourSpace::RGB;
        outputSpace = JCS_RGB;
    } else if ((header.colourSpace == JCS_CMYK || header.colourSpace == JCS_YCCK) && header.components == 4) {
        space = ColourSpace::CMYK;
        outputSpace = JCS_CMYK;
    } else {
        fail("colour space " + std::to_string(header.colourSpace) + " with " + std::to_string(header.components) +
             " components is not supported (grey, RGB and CMYK are)");
    }
    int components = space == ColourSpace::Grey ? 1 : space == ColourSpace::RGB ? 3 : 4;
    Document document =
        makeDocument(static_cast<int32_t>(header.width), static_cast<int32_t>(header.height), components, space, false);
    // The saved markers live until the pixels are read.
    document.metadata = readMetadata(reader, header);
    std::vector<uint8_t*> rows = rowPointers(document);
    if (!readPixels(reader, outputSpace, components, rows.data())) fail(reader.errors.message);
    if (space == ColourSpace::CMYK && !header.transformMarker)
        for (uint8_t& sample : document.pixels) sample = static_cast<uint8_t>(255 - sample);
    return document;
}

void writeJpeg(std::FILE* file, const Document& document, int quality) {
    J_COLOR_SPACE inputSpace = document.colourSpace == ColourSpace::CMYK ? JCS_CMYK
                               : document.planes == 1                    ? JCS_GRAYSCALE
                                                                         : JCS_RGB;
    std::vector<uint8_t> exif = exifToWrite(document.metadata.exif, document.metadata.orientation);
    std::vector<uint8_t> exifMarker;
    if (!exif.empty() && exif.size() <= kMaxMarkerBytes - kExifPrefixBytes) {
        exifMarker.assign(kExifPrefix, kExifPrefix + kExifPrefixBytes);
        exifMarker.insert(exifMarker.end(), exif.begin(), exif.end());
    }
    JpegWriter writer;
    std::vector<uint8_t*> rows = rowPointers(const_cast<Document&>(document));
    if (!writeRows(writer, file, document, inputSpace, quality, rows.data(), exifMarker)) fail(writer.errors.message);
}

}  // namespace kivo::filterhost
