#include "DrawablePixels.h"

#include <libgimp/gimp.h>

namespace kivo::gimp {

using hostkit::ColourSpace;
using hostkit::Document;

namespace {

// 8-bit gamma-encoded samples in the drawable's colour space.
const Babl* eightBitFormat(int32_t drawable, const char* encoding) {
    return babl_format_with_space(encoding, babl_format_get_space(gimp_drawable_get_format(drawable)));
}

}  // namespace

std::optional<std::string> readDrawable(int32_t drawable, Document& document) {
    const int32_t width = gimp_drawable_width(drawable), height = gimp_drawable_height(drawable);
    if (auto why = hostkit::whyTooLarge(width, height)) return why;
    const bool alpha = gimp_drawable_has_alpha(drawable);
    const bool grey = gimp_drawable_is_gray(drawable);
    const char* encoding = grey ? (alpha ? "Y'A u8" : "Y' u8") : (alpha ? "R'G'B'A u8" : "R'G'B' u8");
    Document read = hostkit::makeDocument(width, height, (grey ? 1 : 3) + (alpha ? 1 : 0),
                                          grey ? ColourSpace::Grey : ColourSpace::RGB, alpha);
    GeglBuffer* buffer = gimp_drawable_get_buffer(drawable);
    gegl_buffer_get(buffer, GEGL_RECTANGLE(0, 0, width, height), 1.0, eightBitFormat(drawable, encoding),
                    read.pixels.data(), static_cast<gint>(read.rowBytes()), GEGL_ABYSS_NONE);
    g_object_unref(buffer);
    document = grey ? hostkit::greyAsRgb(read) : std::move(read);
    return std::nullopt;
}

void writeShadow(int32_t drawable, const Document& document, const Rect16& rect) {
    const char* encoding = document.hasTransparency ? "R'G'B'A u8" : "R'G'B' u8";
    GeglBuffer* shadow = gimp_drawable_get_shadow_buffer(drawable);
    const size_t offset = static_cast<size_t>(rect.left) * static_cast<size_t>(document.planes);
    gegl_buffer_set(shadow, GEGL_RECTANGLE(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top), 0,
                    eightBitFormat(drawable, encoding), document.row(rect.top) + offset,
                    static_cast<gint>(document.rowBytes()));
    gegl_buffer_flush(shadow);
    g_object_unref(shadow);
}

}  // namespace kivo::gimp
