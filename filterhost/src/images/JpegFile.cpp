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
// Metadata: the ICC profile (APP2, in as many markers as it needs, at most
// 255), EXIF and XMP (APP1), IPTC (APP13, inside image resources) and the
// resolution (the JFIF header, which CMYK files go without; written per
// inch). What does not fit its markers is left out of an output with a
// warning (an EXIF block then gives way to the orientation alone); a profile
// whose markers are damaged is left out of the document the same way, and
// the pixels are read.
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

#include "images/Formats.h"
#include "images/ImageFile.h"
#include "images/Metadata.h"
#include "services/Interrupt.h"

namespace kivo::filterhost {

using hostkit::ColourSpace;
using hostkit::Document;
using hostkit::ImageMetadata;
using hostkit::interrupted;
using hostkit::makeUnfilledDocument;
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

constexpr int kExifMarker = JPEG_APP0 + 1, kIccMarker = JPEG_APP0 + 2, kResourcesMarker = JPEG_APP0 + 13;
constexpr size_t kMaxMarkerBytes = 65533;

// A marker's content begins with its kind's name; the sizeof of each counts
// the zero that ends it ("Exif" ends with two).
constexpr char kExifPrefix[] = "Exif\0";
constexpr char kXmpPrefix[] = "http://ns.adobe.com/xap/1.0/";
constexpr char kResourcesPrefix[] = "Photoshop 3.0";
constexpr char kIccPrefix[] = "ICC_PROFILE";
constexpr size_t kIccHeaderBytes = sizeof kIccPrefix + 2;  // the name, then sequence number and count
constexpr size_t kMaxIccMarkers = 255;
constexpr size_t kMaxIccBytes = kMaxIccMarkers * (kMaxMarkerBytes - kIccHeaderBytes);

template <size_t N>
bool begins(jpeg_saved_marker_ptr marker, const char (&prefix)[N]) {
    return marker->data_length >= N && std::memcmp(marker->data, prefix, N) == 0;
}
template <size_t N>
std::vector<uint8_t> after(jpeg_saved_marker_ptr marker, const char (&)[N]) {
    return {marker->data + N, marker->data + marker->data_length};
}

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
    ~JpegReader() { jpeg_destroy_decompress(&info); }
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
    jpeg_save_markers(&reader.info, kResourcesMarker, 0xFFFF);
    jpeg_read_header(&reader.info, TRUE);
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

// The ICC profile from its markers, each numbered 1..count of the same
// count; nothing, with a warning, when one is missing, doubled or numbered
// out of turn.
std::vector<uint8_t> readIccProfile(const jpeg_decompress_struct& info, const Warn& warn) {
    std::vector<jpeg_saved_marker_ptr> chunks;
    std::string damage;
    for (jpeg_saved_marker_ptr marker = info.marker_list; marker && damage.empty(); marker = marker->next) {
        if (marker->marker != kIccMarker || !begins(marker, kIccPrefix)) continue;
        if (marker->data_length < kIccHeaderBytes) {
            damage = "a marker is cut short";
            break;
        }
        const unsigned sequence = marker->data[sizeof kIccPrefix], count = marker->data[sizeof kIccPrefix + 1];
        if (chunks.empty()) chunks.assign(count, nullptr);
        if (count == 0 || count != chunks.size())
            damage = "the markers disagree on their count";
        else if (sequence == 0 || sequence > count)
            damage = "a marker is numbered " + std::to_string(sequence) + " of " + std::to_string(count);
        else if (chunks[sequence - 1])
            damage = "marker " + std::to_string(sequence) + " comes twice";
        else
            chunks[sequence - 1] = marker;
    }
    for (size_t i = 0; i < chunks.size() && damage.empty(); ++i)
        if (!chunks[i]) damage = "marker " + std::to_string(i + 1) + " of " + std::to_string(chunks.size()) + " is missing";
    if (!damage.empty()) {
        if (warn) warn("JPEG: the ICC profile is damaged (" + damage + "); it is left out");
        return {};
    }
    std::vector<uint8_t> profile;
    for (jpeg_saved_marker_ptr chunk : chunks)
        profile.insert(profile.end(), chunk->data + kIccHeaderBytes, chunk->data + chunk->data_length);
    return profile;
}

// The metadata a reader found, each kind from the first marker that holds it.
ImageMetadata readMetadata(const JpegReader& reader, const JpegHeader& header, const Warn& warn) {
    ImageMetadata metadata;
    metadata.iccProfile = readIccProfile(reader.info, warn);
    bool exif = false, xmp = false, iptc = false;
    for (jpeg_saved_marker_ptr marker = reader.info.marker_list; marker; marker = marker->next) {
        if (marker->marker == kExifMarker && !exif && begins(marker, kExifPrefix)) {
            readExif(after(marker, kExifPrefix), metadata, warn);
            exif = true;
        } else if (marker->marker == kExifMarker && !xmp && begins(marker, kXmpPrefix)) {
            metadata.xmp.assign(marker->data + sizeof kXmpPrefix, marker->data + marker->data_length);
            xmp = true;
        } else if (marker->marker == kResourcesMarker && !iptc && begins(marker, kResourcesPrefix)) {
            metadata.iptc = soundIptc(iptcOfResources(marker->data + sizeof kResourcesPrefix,
                                                      marker->data_length - sizeof kResourcesPrefix),
                                      warn);
            iptc = true;
        }
    }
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

// The markers an output carries beside the pixels, each its content (its
// kind's name, then its block), in the order they are written.
struct Marker {
    int code;
    std::vector<uint8_t> content;
};

template <size_t N>
void addMarker(std::vector<Marker>& markers, int code, const char (&prefix)[N], const std::vector<uint8_t>& block) {
    std::vector<uint8_t> content(prefix, prefix + N);
    content.insert(content.end(), block.begin(), block.end());
    markers.push_back({code, std::move(content)});
}

std::vector<Marker> metadataMarkers(const ImageMetadata& metadata, const Warn& warn) {
    auto fits = [&](const char* what, size_t bytes, size_t most) {
        if (bytes <= most) return true;
        if (warn)
            warn("JPEG: the " + std::string(what) + " of " + std::to_string(bytes) + " bytes is larger than JPEG holds (" +
                 std::to_string(most) + "); it is left out");
        return false;
    };
    std::vector<Marker> markers;
    std::vector<uint8_t> exif = exifToWrite(metadata, kMaxMarkerBytes - sizeof kExifPrefix, "a JPEG marker", warn);
    if (!exif.empty()) addMarker(markers, kExifMarker, kExifPrefix, exif);
    if (!metadata.xmp.empty() && fits("XMP packet", metadata.xmp.size(), kMaxMarkerBytes - sizeof kXmpPrefix))
        addMarker(markers, kExifMarker, kXmpPrefix, {metadata.xmp.begin(), metadata.xmp.end()});
    std::vector<uint8_t> resources = resourcesOfIptc(metadata.iptc);
    if (!resources.empty() && fits("IPTC block", resources.size(), kMaxMarkerBytes - sizeof kResourcesPrefix))
        addMarker(markers, kResourcesMarker, kResourcesPrefix, resources);
    return markers;
}

bool writeRows(JpegWriter& writer, std::FILE* file, const Document& document, J_COLOR_SPACE inputSpace, int quality,
               JSAMPROW* rows, const std::vector<Marker>& markers, bool writeProfile) {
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
    // Per inch, which readers understand more widely than per centimetre.
    double scale = metadata.unit == ImageMetadata::Unit::Centimetre ? 2.54 : 1;
    if (auto density = fittedResolution(metadata.xResolution * scale, metadata.yResolution * scale, 1, 65535)) {
        writer.info.density_unit = metadata.unit == ImageMetadata::Unit::AspectOnly ? 0 : 1;
        writer.info.X_density = static_cast<UINT16>(density->x);
        writer.info.Y_density = static_cast<UINT16>(density->y);
    }
    jpeg_start_compress(&writer.info, TRUE);
    for (const Marker& marker : markers)
        jpeg_write_marker(&writer.info, marker.code, marker.content.data(), static_cast<unsigned>(marker.content.size()));
    if (writeProfile)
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
Document readJpeg(std::FILE* file, const ReadOptions& options) {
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
    // Every row is decoded, or the read fails.
    Document document = makeUnfilledDocument(static_cast<int32_t>(header.width), static_cast<int32_t>(header.height),
                                             components, space, false);
    // The saved markers live until the pixels are read.
    document.metadata = readMetadata(reader, header, options.warn);
    std::vector<uint8_t*> rows = rowPointers(document);
    if (!readPixels(reader, outputSpace, components, rows.data())) fail(reader.errors.message);
    if (space == ColourSpace::CMYK && !header.transformMarker)
        for (uint8_t& sample : document.pixels) sample = static_cast<uint8_t>(255 - sample);
    return document;
}

void writeJpeg(std::FILE* file, const Document& document, const WriteOptions& options) {
    J_COLOR_SPACE inputSpace = document.colourSpace == ColourSpace::CMYK ? JCS_CMYK
                               : document.planes == 1                    ? JCS_GRAYSCALE
                                                                         : JCS_RGB;
    std::vector<Marker> markers = metadataMarkers(document.metadata, options.warn);
    // Beyond 255 markers the sequence numbers would wrap, and readers refuse the file.
    const std::vector<uint8_t>& profile = document.metadata.iccProfile;
    bool writeProfile = !profile.empty();
    if (profile.size() > kMaxIccBytes) {
        writeProfile = false;
        if (options.warn)
            options.warn("JPEG: the ICC profile of " + std::to_string(profile.size()) +
                         " bytes is larger than 255 markers hold (" + std::to_string(kMaxIccBytes) +
                         "); it is left out");
    }
    JpegWriter writer;
    std::vector<uint8_t*> rows = rowPointers(const_cast<Document&>(document));
    if (!writeRows(writer, file, document, inputSpace, options.jpegQuality, rows.data(), markers, writeProfile))
        fail(writer.errors.message);
}

}  // namespace kivo::filterhost
