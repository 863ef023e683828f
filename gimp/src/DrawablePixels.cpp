#include "DrawablePixels.h"

// The tile interface of libgimp-2.0 is marked deprecated in favour of GEGL
// buffers, which would start babl and GEGL in this process: most of the
// plug-in's time on a large image with a light Stack.
#define GIMP_DISABLE_DEPRECATION_WARNINGS
#include <libgimp/gimp.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

namespace kivo::gimp {

using hostkit::ColourSpace;
using hostkit::Document;

namespace {

// The drawable through the tile interface: for a plug-in that has not asked
// for its drawables' own precision, GIMP serves and takes tiles of 8-bit
// gamma-encoded samples in the drawable's colour space, converting from and
// to every other precision itself.
struct Tiles {
    GimpDrawable* drawable;
    explicit Tiles(int32_t id) : drawable(gimp_drawable_get(id)) {}
    ~Tiles() { gimp_drawable_detach(drawable); }
    Tiles(const Tiles&) = delete;
    Tiles& operator=(const Tiles&) = delete;

    // visit(tile, x, y) for every tile (of the shadow, or of the drawable)
    // that meets the rectangle at (left, top) of width x height, x and y the
    // tile's top left corner in the drawable.
    template <typename Visit>
    void each(bool shadow, int32_t left, int32_t top, int32_t width, int32_t height, Visit visit) {
        const int32_t across = static_cast<int32_t>(gimp_tile_width()), down = static_cast<int32_t>(gimp_tile_height());
        for (int32_t y = top / down * down; y < top + height; y += down)
            for (int32_t x = left / across * across; x < left + width; x += across)
                visit(gimp_drawable_get_tile2(drawable, shadow, x, y), x, y);
    }
};

// 8-bit sRGB samples to linear light, and the linear values halfway between
// neighbouring samples, which round linear light back to the nearest sample.
struct SrgbTables {
    std::array<double, 256> linear;
    std::array<double, 255> halfway;
    static double toLinear(double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); }
    SrgbTables() {
        for (int v = 0; v < 256; ++v) linear[v] = toLinear(v / 255.0);
        for (int v = 0; v < 255; ++v) halfway[v] = toLinear((v + 0.5) / 255.0);
    }
};

// The grey of a colour: its luminance in linear light (the sRGB primaries
// adapted to D50, as GIMP weighs them), encoded again. A neutral colour keeps
// its value.
uint8_t greyOf(const uint8_t* rgb) {
    if (rgb[0] == rgb[1] && rgb[1] == rgb[2]) return rgb[0];
    static const SrgbTables tables;
    const double y =
        0.2225045 * tables.linear[rgb[0]] + 0.7168786 * tables.linear[rgb[1]] + 0.0606169 * tables.linear[rgb[2]];
    return static_cast<uint8_t>(std::upper_bound(tables.halfway.begin(), tables.halfway.end(), y) -
                                tables.halfway.begin());
}

}  // namespace

std::optional<std::string> readDrawable(int32_t drawable, Document& document) {
    const int32_t width = gimp_drawable_width(drawable), height = gimp_drawable_height(drawable);
    if (auto why = hostkit::whyTooLarge(width, height)) return why;
    const bool alpha = gimp_drawable_has_alpha(drawable);
    const bool grey = gimp_drawable_is_gray(drawable);
    Document read = hostkit::makeDocument(width, height, (grey ? 1 : 3) + (alpha ? 1 : 0),
                                          grey ? ColourSpace::Grey : ColourSpace::RGB, alpha);
    Tiles tiles(drawable);
    if (static_cast<int32_t>(tiles.drawable->bpp) != read.planes)
        return "GIMP gives " + std::to_string(tiles.drawable->bpp) + " bytes a pixel for a layer of " +
               std::to_string(read.planes) + " 8-bit channels";
    const size_t bpp = static_cast<size_t>(read.planes);
    tiles.each(false, 0, 0, width, height, [&](GimpTile* tile, int32_t x, int32_t y) {
        gimp_tile_ref(tile);
        const size_t rowBytes = tile->ewidth * bpp;
        for (guint r = 0; r < tile->eheight; ++r)
            std::memcpy(read.row(y + static_cast<int32_t>(r)) + static_cast<size_t>(x) * bpp,
                        tile->data + r * rowBytes, rowBytes);
        gimp_tile_unref(tile, FALSE);
    });
    document = grey ? hostkit::greyAsRgb(read) : std::move(read);
    return std::nullopt;
}

void writeShadow(int32_t drawable, const Document& document, const Rect16& rect) {
    Tiles tiles(drawable);
    const size_t bpp = tiles.drawable->bpp, planes = static_cast<size_t>(document.planes);
    const bool grey = bpp + 2 == planes;
    tiles.each(true, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top,
               [&](GimpTile* shadow, int32_t x, int32_t y) {
                   // Not fetched: the shadow's pixels outside the rectangle are not merged.
                   gimp_tile_ref_zero(shadow);
                   const int32_t top = std::max<int32_t>(y, rect.top);
                   const int32_t bottom = std::min<int32_t>(y + static_cast<int32_t>(shadow->eheight), rect.bottom);
                   const int32_t left = std::max<int32_t>(x, rect.left);
                   const int32_t right = std::min<int32_t>(x + static_cast<int32_t>(shadow->ewidth), rect.right);
                   for (int32_t r = top; r < bottom; ++r) {
                       const uint8_t* from = document.row(r) + static_cast<size_t>(left) * planes;
                       uint8_t* to = shadow->data + (static_cast<size_t>(r - y) * shadow->ewidth +
                                                     static_cast<size_t>(left - x)) * bpp;
                       if (!grey) {
                           std::memcpy(to, from, static_cast<size_t>(right - left) * bpp);
                           continue;
                       }
                       for (int32_t c = left; c < right; ++c, from += planes, to += bpp) {
                           to[0] = greyOf(from);
                           if (bpp == 2) to[1] = from[3];
                       }
                   }
                   gimp_tile_unref(shadow, TRUE);
               });
}

}  // namespace kivo::gimp
