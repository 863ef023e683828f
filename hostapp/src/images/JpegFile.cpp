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

#include <cerrno>
#include <csetjmp>
#include <string>
#include <vector>

#include "images/Formats.h"
#include "images/ImageFile.h"
#include "services/Interrupt.h"

namespace kivo::hostapp {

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
};

constexpr int kMaxScans = 500;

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
    jpeg_read_header(&reader.info, TRUE);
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

bool writeRows(JpegWriter& writer, std::FILE* file, JDIMENSION width, JDIMENSION height, int components,
               J_COLOR_SPACE inputSpace, int quality, JSAMPROW* rows) {
    writer.info.err = &installErrors(writer.errors)->manager;
    if (setjmp(writer.errors.jump)) return false;
    jpeg_create_compress(&writer.info);
    jpeg_stdio_dest(&writer.info, file);
    writer.info.image_width = width;
    writer.info.image_height = height;
    writer.info.input_components = components;
    writer.info.in_color_space = inputSpace;
    jpeg_set_defaults(&writer.info);
    jpeg_set_quality(&writer.info, quality, TRUE);
    jpeg_start_compress(&writer.info, TRUE);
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
    JpegWriter writer;
    std::vector<uint8_t*> rows = rowPointers(const_cast<Document&>(document));
    if (!writeRows(writer, file, static_cast<JDIMENSION>(document.width), static_cast<JDIMENSION>(document.height),
                   document.planes, inputSpace, quality, rows.data()))
        fail(writer.errors.message);
}

}  // namespace kivo::hostapp
