// libpng's own writer at a zlib level, with its default filters and
// strategy: what the host's PNG writer is held to (no larger) in the tests
// and measured against in bench/png_bench; and libpng's own reading of a
// file, which the host's decoder is held to (the same pixels).
#pragma once

#include <png.h>

#include <optional>
#include <stdexcept>
#include <vector>

#include "document/Document.h"

namespace kivo::filterhost::test {
using namespace kivo::hostkit;

// filters: the PNG_FILTER_ flags libpng may choose among, where not its default.
inline std::vector<uint8_t> encodeWithLibpng(const hostkit::Document& document, int level,
                                             std::optional<int> filters = std::nullopt) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) throw std::runtime_error("libpng: out of memory");
    std::vector<uint8_t> file;
    png_set_write_fn(
        png, &file,
        [](png_structp p, png_bytep data, size_t length) {
            auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(p));
            out->insert(out->end(), data, data + length);
        },
        nullptr);
    int colourType = document.colourPlanes() == 1 ? PNG_COLOR_TYPE_GRAY : PNG_COLOR_TYPE_RGB;
    if (document.hasTransparency) colourType |= PNG_COLOR_MASK_ALPHA;
    png_set_IHDR(png, info, static_cast<png_uint_32>(document.width), static_cast<png_uint_32>(document.height), 8,
                 colourType, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_compression_level(png, level);
    if (filters) png_set_filter(png, PNG_FILTER_TYPE_BASE, *filters);
    png_write_info(png, info);
    for (int32_t r = 0; r < document.height; ++r) png_write_row(png, document.row(r));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return file;
}

// The samples of a PNG file in memory as libpng's simplified reader gives
// them for planes (1 to 4: grey, grey and alpha, RGB, RGBA); empty when
// libpng refuses the file.
inline hostkit::PixelBytes decodeWithLibpng(const std::vector<uint8_t>& file, int planes) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, file.data(), file.size())) return {};
    const png_uint_32 formats[] = {PNG_FORMAT_GRAY, PNG_FORMAT_GA, PNG_FORMAT_RGB, PNG_FORMAT_RGBA};
    image.format = formats[planes - 1];
    hostkit::PixelBytes samples(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, samples.data(), 0, nullptr)) samples.clear();
    png_image_free(&image);
    return samples;
}

}  // namespace kivo::filterhost::test
