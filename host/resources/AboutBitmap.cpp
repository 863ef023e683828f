// The about box's picture: three cards of one small landscape fanned out
// over a dark ground, each a stage of a Stack (as drawn, in mosaic, in flat
// tones). Drawn once when the library is loaded, at the size of the about
// box's picture control.
#include <array>
#include <cstdint>

#include "resources/ResourceRecords.h"

namespace kivo::filter {

namespace {

constexpr int32_t kWidth = 300, kHeight = 175;
constexpr int32_t kCardWidth = 130, kCardHeight = 100, kCardRadius = 8;

struct Rgb {
    int32_t red, green, blue;
};

// a + (b - a) × t / n, t clamped to [0, n].
Rgb mix(Rgb a, Rgb b, int32_t t, int32_t n) {
    t = t < 0 ? 0 : t > n ? n : t;
    return {a.red + (b.red - a.red) * t / n, a.green + (b.green - a.green) * t / n,
            a.blue + (b.blue - a.blue) * t / n};
}

// The landscape at (u, v) of a card: an evening sky with a low sun, two
// ranges of hills and a lake.
Rgb landscape(int32_t u, int32_t v) {
    const int32_t farRidge = 50 + (u - 40) * (u - 40) / 110;
    const int32_t nearRidge = 64 + (u - 105) * (u - 105) / 150;
    if (v >= 84) return mix({92, 136, 170}, {40, 70, 104}, v - 84, kCardHeight - 84);
    if (v >= nearRidge) return mix({62, 112, 84}, {30, 64, 50}, v - nearRidge, 84 - nearRidge);
    if (v >= farRidge) return mix({120, 118, 162}, {86, 92, 136}, v - farRidge, 30);
    const int32_t du = u - 92, dv = v - 36;
    if (du * du + dv * dv <= 12 * 12) return {255, 236, 178};
    if (du * du + dv * dv <= 17 * 17) return {252, 206, 140};
    return mix({64, 98, 164}, {246, 172, 118}, v, 60);
}

Rgb mosaic(int32_t u, int32_t v) {
    constexpr int32_t kTile = 8;
    return landscape(u / kTile * kTile + kTile / 2, v / kTile * kTile + kTile / 2);
}

int32_t flatTone(int32_t value) { return value * 5 / 256 * 255 / 4; }

Rgb flatTones(int32_t u, int32_t v) {
    const Rgb c = landscape(u, v);
    return {flatTone(c.red), flatTone(c.green), flatTone(c.blue)};
}

struct Card {
    int32_t left, top;
    Rgb (*picture)(int32_t u, int32_t v);
};
// Back to front.
constexpr Card kCards[] = {{22, 16, landscape}, {86, 36, mosaic}, {150, 56, flatTones}};

// How far t lies inside a rounded corner of a side of length n, 0 along the straight part.
int32_t intoCorner(int32_t t, int32_t n) {
    return t < kCardRadius ? kCardRadius - t : t >= n - kCardRadius ? t - (n - kCardRadius - 1) : 0;
}

// Whether (u, v) lies on a card of rounded corners, and on its one-pixel rim.
bool onCard(int32_t u, int32_t v) {
    if (u < 0 || v < 0 || u >= kCardWidth || v >= kCardHeight) return false;
    const int32_t cu = intoCorner(u, kCardWidth), cv = intoCorner(v, kCardHeight);
    return cu * cu + cv * cv <= kCardRadius * kCardRadius;
}
bool onRim(int32_t u, int32_t v) {
    return !onCard(u - 1, v) || !onCard(u + 1, v) || !onCard(u, v - 1) || !onCard(u, v + 1);
}

Rgb pixelAt(int32_t x, int32_t y) {
    Rgb colour = mix({26, 32, 46}, {52, 70, 94}, y, kHeight);
    for (const Card& card : kCards) {
        const int32_t u = x - card.left, v = y - card.top;
        if (onCard(u - 4, v - 5)) colour = {colour.red * 3 / 5, colour.green * 3 / 5, colour.blue * 3 / 5};
        if (onCard(u, v)) colour = onRim(u, v) ? Rgb{236, 236, 232} : card.picture(u, v);
    }
    return colour;
}

std::array<uint32_t, kWidth * kHeight> drawPicture() {
    std::array<uint32_t, kWidth * kHeight> pixels{};
    for (int32_t y = 0; y < kHeight; ++y)
        for (int32_t x = 0; x < kWidth; ++x) {
            const Rgb c = pixelAt(x, y);
            pixels[y * kWidth + x] = 0xFF000000u | uint32_t(c.red) << 16 | uint32_t(c.green) << 8 | uint32_t(c.blue);
        }
    return pixels;
}

const std::array<uint32_t, kWidth * kHeight> kPixels = drawPicture();

}  // namespace

const BitmapResource kAboutBitmap = {kWidth, kHeight, kPixels.data()};

}  // namespace kivo::filter
