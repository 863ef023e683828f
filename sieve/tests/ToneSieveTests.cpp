// The tone core: toneSieve as the sieve driver on one plane, the three band
// writers, and the preview scaling of the tone areas.
#include <gtest/gtest.h>

#include <limits>

#include "SieveTestSupport.h"
#include "kivo/sieve/Tone.h"

namespace kivo::testing {
namespace {

TestImage patternImage(int32_t rows, int32_t columns, int32_t planes) {
    TestImage image(rows, columns, planes);
    for (size_t i = 0; i < image.bytes.size(); ++i) image.bytes[i] = static_cast<uint8_t>((i * 2654435761u) >> 25);
    return image;
}

// A run that reports to the test host and polls its abort test.
RunHost reportingTo(TestHost& host) { return RunHost{host.record(), true, true}; }

void writeHalfBand(const PixelMap& destination, const uint8_t* pass1, const uint8_t* pass0, int16_t plane) {
    sieve::combineBand(destination, pass1, pass0, plane);
}

// With the plain band combination as its writer, toneSieve gives the plane
// simplifyImage gives, and leaves every other byte of the destination alone.
TEST(ToneSieve, SievesOnePlaneAsSimplifyImageAndTouchesNothingElse) {
    const TestImage source = patternImage(18, 23, 4);
    for (uint8_t mode : {'l', 's', 'b'})
        for (int16_t plane : {0, 1, 2}) {
            TestImage simplified = source;
            PixelMap all = simplified.map();
            ASSERT_EQ(sieve::simplifyImage(all, all, {mode, 'm', 'o', 40, 2}, {}), 0);

            TestImage in = source, out(18, 23, 4);
            out.fill(7);
            TestHost host;
            ASSERT_EQ(sieve::toneSieve(in.map(), out.map(), {mode, 'm', 'o', 40, 2}, reportingTo(host), plane,
                                       &writeHalfBand),
                      0);
            TestImage expected(18, 23, 4);
            expected.fill(7);
            expected.setPlane(plane, simplified.plane(plane));
            EXPECT_EQ(out.bytes, expected.bytes) << mode << " plane " << plane;
            EXPECT_EQ(in.bytes, source.bytes);
            EXPECT_EQ(host.outstandingBuffers(), 0);
        }
}

TEST(ToneSieve, BandModeHandsThePassRenderingsToTheWriter) {
    TestImage image = imageFromRows({{10, 10, 10, 10, 10}, {10, 90, 10, 60, 60}, {10, 10, 10, 10, 10}});
    std::vector<uint8_t> seenPass0, seenPass1;
    auto capture = [&](const PixelMap&, const uint8_t* pass1, const uint8_t* pass0, int16_t) {
        seenPass0.assign(pass0, pass0 + 15);
        seenPass1.assign(pass1, pass1 + 15);
    };
    PixelMap map = image.map();
    ASSERT_EQ(sieve::toneSieve(map, map, {'b', 'm', 'm', 2, 1}, {}, 0, capture), 0);
    // P0: the single-pixel 90 went in the pre-pass; P1: the two 60s followed at area 2.
    EXPECT_EQ(seenPass0, (std::vector<uint8_t>{10, 10, 10, 10, 10, 10, 10, 10, 60, 60, 10, 10, 10, 10, 10}));
    EXPECT_EQ(seenPass1, std::vector<uint8_t>(15, 10));
}

// A plane that is not one of the pixel's colour planes is refused before
// anything is allocated: the plane after a grey image's only plane, the
// transparency plane after RGB, and every plane of a multichannel image.
TEST(ToneSieve, RefusesPlanesOutsideThePixelsColourPlanes) {
    struct Case {
        int32_t planes, imageMode;
        int16_t plane;
    };
    for (const Case& c : {Case{1, kModeGreyScale, 1}, Case{2, kModeGreyScale, 1}, Case{4, kModeRGB, 3},
                          Case{3, kModeMultichannel, 0}, Case{3, kModeRGB, -1}, Case{2, kModeRGB, 2}}) {
        TestHost host;
        TestImage image = patternImage(6, 7, c.planes);
        const auto before = image.bytes;
        PixelMap map = image.map(c.imageMode);
        EXPECT_EQ(sieve::toneSieve(map, map, {'b', 'm', 'm', 10, 0}, reportingTo(host), c.plane,
                                   &sieve::writeBrightBand),
                  kResultUnsupportedMode)
            << c.planes << " planes, plane " << c.plane;
        EXPECT_EQ(image.bytes, before);
        EXPECT_EQ(host.allocations(), 0);
    }
}

TEST(ToneSieve, CancelAtAnyPollReturns128WithNoBufferLeft) {
    int polls = 0;
    {
        TestHost host;
        TestImage image = patternImage(20, 20, 3);
        PixelMap map = image.map();
        ASSERT_EQ(sieve::toneSieve(map, map, {'b', 'm', 'm', 50, 2}, reportingTo(host), 1,
                                   &sieve::writeDarkBand),
                  0);
        polls = host.polls();
    }
    ASSERT_GT(polls, 3);
    for (int at = 1; at <= polls; ++at) {
        TestHost host;
        host.abortAtPoll(at);
        TestImage image = patternImage(20, 20, 3);
        PixelMap map = image.map();
        EXPECT_EQ(sieve::toneSieve(map, map, {'b', 'm', 'm', 50, 2}, reportingTo(host), 1,
                                   &sieve::writeDarkBand),
                  kResultCancelled)
            << at;
        EXPECT_EQ(host.outstandingBuffers(), 0) << at;
    }
}

// ---- Band writers ----

struct BandCase {
    const char* what;
    std::vector<int> pass0, pass1;
    std::vector<int> dark, bright, gain10;
};

std::vector<int> written(void (*writer)(const PixelMap&, const uint8_t*, const uint8_t*, int16_t),
                         const BandCase& c, int32_t gain = 0) {
    const int32_t n = static_cast<int32_t>(c.pass0.size());
    std::vector<uint8_t> p0(c.pass0.begin(), c.pass0.end()), p1(c.pass1.begin(), c.pass1.end());
    TestImage image(1, n, 3, 5);  // plane 1 of three, rows padded
    image.fill(33);
    PixelMap map = image.map();
    if (writer)
        writer(map, p1.data(), p0.data(), 1);
    else
        sieve::writeGainBand(map, p1.data(), p0.data(), 1, gain);
    for (int32_t column = 0; column < n; ++column) {
        EXPECT_EQ(image.at(0, column, 0), 33);
        EXPECT_EQ(image.at(0, column, 2), 33);
    }
    for (int32_t pad = 0; pad < 5; ++pad) EXPECT_EQ(image.bytes[static_cast<size_t>(n) * 3 + pad], 0);
    std::vector<int> out;
    for (uint8_t b : image.plane(1)) out.push_back(b);
    return out;
}

TEST(BandWriters, DarkBrightAndGainOfKnownDifferences) {
    const BandCase cases[] = {
        {"equal passes", {0, 90, 255}, {0, 90, 255}, {255, 255, 255}, {0, 0, 0}, {0, 0, 0}},
        // P0 − P1 = 0, −10, −20, 5: the deepest rise −20 is black, 5 is no rise.
        {"rises and a fall", {50, 40, 30, 55}, {50, 50, 50, 50}, {255, 127, 0, 255}, {0, 0, 0, 255}, {0, 0, 0, 50}},
        // P0 − P1 = 0, 1, 25, 26, −3: the largest fall 26 is white.
        {"falls", {9, 10, 35, 36, 6}, {9, 9, 10, 10, 9}, {255, 255, 255, 255, 0}, {0, 9, 245, 255, 0},
         {0, 10, 250, 255, 0}},
        // P1 rose everywhere (no pixel left as it was): the bytes stay in 0 … 255,
        // the deepest rise black and the others in proportion.
        {"a rise everywhere", {90, 80, 60}, {100, 100, 100}, {191, 127, 0}, {0, 0, 0}, {0, 0, 0}},
    };
    for (const BandCase& c : cases) {
        EXPECT_EQ(written(&sieve::writeDarkBand, c), c.dark) << c.what;
        EXPECT_EQ(written(&sieve::writeBrightBand, c), c.bright) << c.what;
        EXPECT_EQ(written(nullptr, c, 10), c.gain10) << c.what;
    }
}

// The combinations of modes 'b' and 's', on a 2 × 2 image of three planes.
TEST(BandWriters, BandAndSmallDetailsPutBack) {
    TestImage image(2, 2, 3);
    const PixelMap map = image.map();
    const std::vector<uint8_t> a = {7, 0, 255, 100}, b = {7, 255, 0, 101};
    sieve::combineBand(map, a.data(), b.data(), 0);
    EXPECT_EQ(image.plane(0), (std::vector<uint8_t>{128, 255, 1, 128}));
    const std::vector<uint8_t> w = {10, 0, 200, 0};
    sieve::combineAbsolute(map, w.data(), a.data(), b.data(), 1);  // 200 - 0 + 255 = 455 is stored as 255, not wrapped
    EXPECT_EQ(image.plane(1), (std::vector<uint8_t>{10, 255, 255, 1}));
}

TEST(BandWriters, GainScalesAndHoldsTheStrength) {
    const BandCase c{"", {200, 3, 2, 0}, {0, 0, 0, 0}, {}, {}, {}};
    EXPECT_EQ(written(nullptr, c, 1), (std::vector<int>{200, 3, 2, 0}));
    EXPECT_EQ(written(nullptr, c, 100), (std::vector<int>{255, 255, 200, 0}));
    // A negative gain can only come from a hand-edited settings text.
    EXPECT_EQ(written(nullptr, c, -1), (std::vector<int>{0, 0, 0, 0}));
    EXPECT_EQ(written(nullptr, c, std::numeric_limits<int32_t>::min()), (std::vector<int>{0, 0, 0, 0}));
}

// ---- Preview areas ----

TEST(ScalePreviewArea, SameShareOfTheImageTimesTheSquareOfTheScale) {
    struct Case {
        int32_t value, maxArea;
        int16_t imageRows, imageColumns;
        double scale;
        int32_t expected;
    };
    const Case cases[] = {
        {1000, 640 * 480, 480, 640, 0.5, 250},   // filter is the whole image
        {1000, 640 * 480, 480, 640, 2.0, 4000},  // no bound on the scale
        {1000, 320 * 480, 480, 640, 1.0, 2000},  // filter is half the image
        {0, 640 * 480, 480, 640, 0.25, 0},
        {1, 100, 10, 10, 0.9, 0},  // 0.81 truncates
        {std::numeric_limits<int32_t>::max(), 100, 10, 10, 4.0, std::numeric_limits<int32_t>::max()},
        {1000, 0, 10, 10, 1.0, std::numeric_limits<int32_t>::max()},  // an empty filter area does not divide by zero
        {0, 0, 10, 10, 1.0, 0},
    };
    for (const Case& c : cases) {
        TestHost host;
        host.record()->imageSize = Point16{c.imageRows, c.imageColumns};
        PreviewInfo preview{};
        preview.scale = c.scale;
        EXPECT_EQ(sieve::scalePreviewArea(c.value, c.maxArea, host.record(), preview), c.expected)
            << c.value << " of " << c.maxArea << " at " << c.scale;
    }
}

}  // namespace
}  // namespace kivo::testing
