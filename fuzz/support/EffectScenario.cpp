/*
 * Turns the header bytes of a fuzz input into a consistent scenario, then derives from it all that
 * an effect run needs. The fields set by read drive the rest: pixels and selectionMask make the
 * buffers, map and describe present those same buffers as the effect's pixel map and as the host's
 * record, and previewInfo adds the geometry of a preview. Nothing but the fields and arguments
 * enters the results, so an input replays identically.
 */
#include "EffectScenario.h"

#include <algorithm>
#include <cmath>

#include "kivo/framework/MapLayout.h"
#include "kivo/testing/LoadedModule.h"

namespace kivo::fuzz {

namespace {

// The modes an effect may meet, those without colour planes among them.
constexpr int32_t kScenarioModes[] = {kModeRGB,     kModeCMYK,      kModeLab,          kModeHSL,
                                      kModeHSB,     kModeDuotone,   kModeGreyScale,    kModeBitmap,
                                      kModeIndexedColour, kModeRGB48, kModeMultichannel, 12};
// Scales the preview reaches, from its smallest to its largest zoom.
constexpr double kScenarioScales[] = {0.001, 0.01, 0.13, 0.5, 0.66, 1.0, 2.0, 8.0};

constexpr int32_t kLargestMapSide = 48;
// The largest signed 16-bit value, since sizes and rectangles are stored as int16_t.
constexpr int32_t kLargestImageSide = 32767;

// The visible part of a side of length whole in a box side of length box at
// the scale, placed at offset where it does not show all of it.
void visibleSide(int32_t whole, int32_t box, double scale, int32_t offset, int16_t& low, int16_t& high) {
    // A side that fits is shown whole and the offset is ignored.
    if (whole * scale <= box) {
        low = 0;
        high = static_cast<int16_t>(whole);
        return;
    }
    // At a large scale box / scale can truncate to 0, so at least one pixel stays visible. The
    // extent cannot exceed whole here, which keeps the divisor below at 1 or more and high within
    // the image. With whole 1000, box 48, scale 0.5 and offset 200, the extent is 96 and the range
    // 200 to 296.
    const int32_t extent = std::max<int32_t>(1, static_cast<int32_t>(box / scale));
    low = static_cast<int16_t>(offset % (whole - extent + 1));
    high = static_cast<int16_t>(low + extent);
}

}  // namespace

EffectScenario EffectScenario::read(const uint8_t* data, size_t size) {
    // The zeroed array supplies the bytes a short input lacks; bytes past the header are not read
    // here.
    uint8_t b[kHeaderBytes] = {};
    std::copy_n(data, std::min(size, kHeaderBytes), b);
    EffectScenario s;
    s.inputBytes = size;
    s.rows = 1 + b[0] % kLargestMapSide;
    s.columns = 1 + b[1] % kLargestMapSide;
    s.imageMode = kScenarioModes[b[2] % std::size(kScenarioModes)];
    // Two bits give 0 to 3, and the remainder folds 3 back to 0.
    s.extraPlanes = (b[3] & 3) % 3;
    s.preview = b[3] & 32;
    // Needs preview and extraPlanes set above: the mask is the last extra plane, so without one a
    // colour plane would be taken for it.
    s.transparency = !s.preview && s.extraPlanes > 0 && (b[3] & 4);
    s.floatingSelection = !s.preview && (b[3] & 8);
    s.hostBuffers = b[3] & 16;
    s.padding = b[4] & 7;
    s.scale = s.preview ? kScenarioScales[(b[4] >> 3) & 7] : 1.0;
    s.pattern = b[5];
    s.seed = b[6];
    s.abortAtPoll = b[7];
    s.failAllocation = b[8];
    s.offsetLeft = b[13];
    s.offsetTop = b[14];

    // The whole image holds the filter area at its offset; in the preview the
    // scaled image must stay within 16-bit coordinates.
    const int32_t largest =
        std::min(kLargestImageSide, static_cast<int32_t>(kLargestImageSide / std::max(1.0, s.scale)));
    // The modulus bounds the side by largest, so at scale 8 it is at most 4095 and scales to
    // 32760. Bytes 0x10 and 0x27 make 10000, which gives 1 + 10000 % 4095 = 1811.
    const int32_t width = 1 + (b[9] | b[10] << 8) % largest;
    const int32_t height = 1 + (b[11] | b[12] << 8) % largest;
    if (s.preview) {
        s.imageWidth = width;
        s.imageHeight = height;
    } else {
        // The image grows where needed to contain the filter area. The lower bound is at most 255
        // + 48 = 303, so it never passes the upper bound, as std::clamp requires.
        s.imageWidth = std::clamp(width, s.offsetLeft + s.columns, kLargestImageSide);
        s.imageHeight = std::clamp(height, s.offsetTop + s.rows, kLargestImageSide);
    }
    return s;
}

int32_t EffectScenario::colourPlanes() const { return colourPlaneCount(imageMode, 0); }

// A mode without colour planes still gets three, so its pixels and strides stay usable while
// colourPlanes reports 0.
int32_t EffectScenario::pixelPlanes() const { return (colourPlanes() > 0 ? colourPlanes() : 3) + extraPlanes; }

// In the preview the filter covers the whole image, while rows and columns are only the box it is
// shown in.
int32_t EffectScenario::filterWidth() const { return preview ? imageWidth : columns; }
int32_t EffectScenario::filterHeight() const { return preview ? imageHeight : rows; }

std::vector<uint8_t> EffectScenario::pixels() const {
    std::vector<uint8_t> bytes(imageBytes());
    // The seed changes only the low eight bits, so the state starts nonzero; a xorshift generator
    // started at zero would yield nothing but zeros.
    uint32_t state = 0x9E3779B9u ^ seed;
    auto noise = [&state] {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return static_cast<uint8_t>(state >> 24);
    };
    // Walks every byte, row padding included; in the padding c can reach columns or more. Except
    // in the two noise patterns, all planes of a pixel get the same value.
    for (size_t i = 0; i < bytes.size(); ++i) {
        const int32_t r = static_cast<int32_t>(i / rowStride());
        const int32_t c = static_cast<int32_t>(i % rowStride()) / pixelPlanes();
        switch (pattern % 6) {
        case 0: bytes[i] = seed; break;                                          // flat
        case 1: bytes[i] = noise(); break;                                       // noise
        case 2: bytes[i] = (r + c) % 2 ? 255 : 0; break;                         // checkerboard
        // The sum wraps at 256: row 30, column 20 and seed 10 give 280, stored as 24.
        case 3: bytes[i] = static_cast<uint8_t>(r * 7 + c * 3 + seed); break;   // gradient
        case 4: bytes[i] = static_cast<uint8_t>(noise() % 4 * 85); break;       // plateaus
        // The period is 1 to 5 columns: seed 2 makes every third column 220, and seed 0 makes all
        // of them 220.
        default: bytes[i] = c % (1 + seed % 5) ? 40 : 220; break;               // stripes
        }
    }
    return bytes;
}

std::vector<uint8_t> EffectScenario::selectionMask() const {
    std::vector<uint8_t> mask(static_cast<size_t>(rows) * columns);
    // As 37 is odd, any 256 consecutive entries take every value once. Rows are packed without
    // padding, which is why the mask's row stride is columns.
    for (size_t i = 0; i < mask.size(); ++i) mask[i] = static_cast<uint8_t>(i * 37 + seed);
    return mask;
}

PixelMap EffectScenario::map(uint8_t* bytes, uint8_t* selection, PixelMask& mask) const {
    PixelMap m = pixelMapOver(bytes, MapLayout{.rows = rows, .columns = columns, .imageMode = imageMode,
                                               .pixelStride = pixelPlanes(), .rowStride = rowStride(),
                                               .top = preview ? 0 : offsetTop, .left = preview ? 0 : offsetLeft});
    // Resetting clears what an earlier call left. The returned map points at the caller's mask,
    // which must therefore outlive it. When both kinds are set, the floating selection wins.
    mask = PixelMask{};
    if (floatingSelection) {
        mask.data = selection;
        mask.rowStride = columns;
        mask.pixelStride = 1;
        m.mask = &mask;
    } else if (transparency) {
        // Starts at the last plane of the first pixel and steps by whole pixels: with four planes,
        // bytes 3, 7, 11 and so on.
        mask.data = bytes + pixelPlanes() - 1;
        mask.rowStride = rowStride();
        mask.pixelStride = pixelPlanes();
        m.mask = &mask;
    }
    return m;
}

void EffectScenario::describe(FilterRecord& record, uint8_t* bytes, uint8_t* selection) const {
    record.imageMode = static_cast<int16_t>(imageMode);
    record.planes = static_cast<int16_t>(pixelPlanes());
    record.imageSize = Point16{static_cast<int16_t>(imageHeight), static_cast<int16_t>(imageWidth)};
    record.filterRect = preview ? Rect16{0, 0, static_cast<int16_t>(imageHeight), static_cast<int16_t>(imageWidth)}
                                : Rect16{static_cast<int16_t>(offsetTop), static_cast<int16_t>(offsetLeft),
                                         static_cast<int16_t>(offsetTop + rows),
                                         static_cast<int16_t>(offsetLeft + columns)};
    record.inRect = record.outRect = record.filterRect;
    record.inLoPlane = record.outLoPlane = 0;
    record.inHiPlane = record.outHiPlane = static_cast<int16_t>(pixelPlanes() - 1);
    record.inData = record.outData = bytes;
    record.inRowBytes = record.outRowBytes = rowStride();
    // The layer planes and the one transparency plane add up to record.planes. Unlike in map, this
    // and the floating selection can both be recorded. Fields of a case that does not apply are
    // left as the caller set them.
    if (transparency) {
        record.inLayerPlanes = record.outLayerPlanes = static_cast<int16_t>(pixelPlanes() - 1);
        record.inTransparencyMask = record.outTransparencyMask = 1;
    }
    if (floatingSelection) {
        record.isFloating = 1;
        record.haveMask = 1;
        record.maskData = selection;
        record.maskRowBytes = columns;
    }
}

PreviewInfo EffectScenario::previewInfo() const {
    PreviewInfo info = testing::previewAt(scale);
    info.imageBounds = Rect16{0, 0, static_cast<int16_t>(imageHeight), static_cast<int16_t>(imageWidth)};
    visibleSide(imageWidth, columns, scale, offsetLeft, info.visible.left, info.visible.right);
    visibleSide(imageHeight, rows, scale, offsetTop, info.visible.top, info.visible.bottom);
    // Each edge is scaled and truncated by itself, so the scaled size can fall short of the box.
    // At scale 0.13, edges 77 and 446 become 10 and 57, which is 47 columns in a box of 48.
    auto scaled = [this](int16_t v) { return static_cast<int16_t>(std::trunc(v * scale)); };
    info.scaled = Rect16{scaled(info.visible.top), scaled(info.visible.left), scaled(info.visible.bottom),
                         scaled(info.visible.right)};
    return info;
}

}  // namespace kivo::fuzz
