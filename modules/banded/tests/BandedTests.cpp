// The module Banded through its boundary: Simplifier Three from the built
// .plug, on a picture whose three regions fall into the three bands.
#include <gtest/gtest.h>

#include "SimplifierThree.h"
#include "kivo/framework/Module.h"
#include "kivo/testing/LoadedModule.h"
#include "kivo/testing/TestHost.h"
#include "kivo/testing/WorkerCap.h"

namespace kivo::testing {
namespace {

constexpr const char* kThree = "Simplifier Three";
constexpr int32_t kSide = 100;

// Three flat regions of a 100 × 100 grey picture: a bright centre (200) over
// the inner box, a ring (120) over the rest of the middle box, and a dark
// surround (40). Each region carries a bright dot of two pixels and one of
// five pixels, 40 above it.
enum Region { kCentre, kRing, kSurround };
constexpr uint8_t kRegionValue[] = {200, 120, 40};
struct Dot {
    int32_t row, column, length;
    Region region;
};
constexpr Dot kDots[] = {{50, 47, 2, kCentre}, {60, 48, 5, kCentre}, {20, 40, 2, kRing},
                         {85, 40, 5, kRing},   {5, 10, 2, kSurround}, {95, 10, 5, kSurround}};

Region regionAt(int32_t r, int32_t c) {
    if (r >= 38 && r <= 73 && c >= 43 && c <= 58) return kCentre;
    if (r >= 15 && r <= 90 && c >= 25 && c <= 75) return kRing;
    return kSurround;
}

// The picture with the dots longer than `removed` pixels kept in each region.
TestImage picture(const int32_t removed[3], int32_t planes = 3) {
    TestImage image(kSide, kSide, planes);
    for (int32_t r = 0; r < kSide; ++r)
        for (int32_t c = 0; c < kSide; ++c)
            for (int32_t p = 0; p < planes; ++p) image.at(r, c, p) = p < 3 ? kRegionValue[regionAt(r, c)] : r + c;
    for (const Dot& dot : kDots)
        if (dot.length > removed[dot.region])
            for (int32_t k = 0; k < dot.length; ++k)
                for (int32_t p = 0; p < std::min(planes, 3); ++p)
                    image.at(dot.row, dot.column + k, p) = kRegionValue[dot.region] + 40;
    return image;
}

constexpr int32_t kNothingRemoved[3] = {0, 0, 0};

class BandedModule : public ::testing::Test {
protected:
    LoadedModule module{BANDED_MODULE};

    int16_t run(Effect& effect, TestImage& image, TestHost& host, int32_t imageMode = kModeRGB,
                const PreviewInfo* preview = nullptr) {
        PixelMap map = image.map(imageMode);
        return effect.process(host.record(), &map, &map, preview != nullptr, preview, 0);
    }
    int16_t run(TestImage& image, TestHost& host, const std::string& settings, int32_t imageMode = kModeRGB) {
        host.setImage(kSide, kSide);
        EffectHandle effect = module.create(kThree, kSide, kSide);
        loadSettings(*effect, settings);
        return run(*effect, image, host, imageMode);
    }
};

TEST_F(BandedModule, RegistrationTemplateDefaultsAndSettingsText) {
    EXPECT_EQ(module.names(), (std::vector<std::string>{kThree}));
    EffectHandle effect = module.create(kThree, 1000, 800);
    EXPECT_EQ(effect->dialogId(), 119);
    EXPECT_EQ(savedSettings(*effect), "108,4,80,800,8000;");
    loadSettings(*effect, "108,6,100,1000,10000;");
    EXPECT_EQ(savedSettings(*effect), "108,6,100,1000,10000;");
}

// Inner area 0 keeps both dots of the centre, middle area 3 removes the
// ring's two-pixel dot, outer area 10 both dots of the surround. The centre
// reaches into both boxes and belongs to the inner band.
TEST_F(BandedModule, EachRegionTakesTheLevelOfItsZone) {
    TestHost host;
    TestImage image = picture(kNothingRemoved);
    ASSERT_EQ(run(image, host, "108,4,0,3,10;"), 0);
    const int32_t removed[3] = {0, 2, 5};
    EXPECT_EQ(image.bytes, picture(removed).bytes);
    EXPECT_EQ(host.outstandingBuffers(), 0);
}

// Equal areas render every band alike, whatever the regions: any
// sensitivity and any placing of the boxes gives the same image.
TEST_F(BandedModule, EqualAreasDoNotDependOnTheSegmentation) {
    const int32_t removed[3] = {2, 2, 2};
    for (const char* settings : {"108,2,3,3,3;", "108,4,3,3,3;", "108,6,3,3,3;", "108,0,3,3,3;", "108,9,3,3,3;"})
        for (int16_t filterTop : {0, 60}) {
            TestHost host;
            TestImage image = picture(kNothingRemoved);
            host.setImage(kSide, kSide);
            EffectHandle effect = module.create(kThree, kSide, kSide);
            loadSettings(*effect, settings);
            host.record()->filterRect.top = filterTop;  // boxes over another part
            ASSERT_EQ(run(*effect, image, host), 0);
            EXPECT_EQ(image.bytes, picture(removed).bytes) << settings << " top " << filterTop;
        }
}

// "Regions" colours the preview: plane 0 of the inner band, plane 1 of the
// middle band, plane 2 of the outer band at 255. The final image shows none
// of it.
TEST_F(BandedModule, RegionsColourThePreviewOnly) {
    EffectHandle effect(createEffect<banded::SimplifierThree>(kSide, kSide, 0));
    auto& three = static_cast<banded::SimplifierThree&>(*effect);
    loadSettings(three, "108,4,0,0,10;");
    TestHost host;
    host.setImage(kSide, kSide);

    TestImage final = picture(kNothingRemoved), plain = final;
    ASSERT_EQ(run(three, plain, host), 0);
    three.showRegions = 1;
    ASSERT_EQ(run(three, final, host), 0);
    EXPECT_EQ(final.bytes, plain.bytes);

    PreviewInfo whole{};
    whole.scale = 1.0;
    whole.scaled = whole.visible = whole.imageBounds = Rect16{0, 0, kSide, kSide};
    TestImage preview = picture(kNothingRemoved);
    ASSERT_EQ(run(three, preview, host, kModeRGB, &whole), 0);
    for (int32_t r = 0; r < kSide; ++r)
        for (int32_t c = 0; c < kSide; ++c) {
            const int32_t shown = regionAt(r, c);  // centre inner, ring middle, surround outer
            for (int32_t p = 0; p < 3; ++p)
                ASSERT_EQ(preview.at(r, c, p), p == shown ? 255 : final.at(r, c, p)) << r << "," << c;
        }

    // A preview of part of the image places the boxes where that part lies.
    PreviewInfo part = whole;
    part.visible = part.scaled = Rect16{30, 30, 70, 70};
    TestImage full = picture(kNothingRemoved), window(40, 40, 3);
    for (int32_t r = 0; r < 40; ++r)
        for (int32_t c = 0; c < 40; ++c)
            for (int32_t p = 0; p < 3; ++p) window.at(r, c, p) = full.at(30 + r, 30 + c, p);
    ASSERT_EQ(run(three, window, host, kModeRGB, &part), 0);
    for (int32_t r = 0; r < 40; ++r)
        for (int32_t c = 0; c < 40; ++c)
            for (int32_t p = 0; p < 3; ++p) ASSERT_EQ(window.at(r, c, p), preview.at(30 + r, 30 + c, p));
}

// One colour plane is processed as the red, green and blue of a grey
// picture; the other planes of the pixel (transparency, the fourth plane of
// CMYK) are left alone.
TEST_F(BandedModule, GreyAndFourPlaneImagesProcessTheirColourPlanesOnly) {
    TestHost host;
    TestImage rgb = picture(kNothingRemoved);
    ASSERT_EQ(run(rgb, host, "108,4,0,3,10;"), 0);
    struct Case {
        int32_t planes, imageMode, processed;
    };
    for (const Case& c : {Case{1, kModeGreyScale, 1}, Case{2, kModeGreyScale, 1}, Case{4, kModeCMYK, 3},
                          Case{4, kModeRGB, 3}}) {
        TestImage image = picture(kNothingRemoved, c.planes), before = image;
        ASSERT_EQ(run(image, host, "108,4,0,3,10;", c.imageMode), 0);
        for (int32_t r = 0; r < kSide; ++r)
            for (int32_t col = 0; col < kSide; ++col)
                for (int32_t p = 0; p < c.planes; ++p)
                    ASSERT_EQ(image.at(r, col, p), p < c.processed ? rgb.at(r, col, p) : before.at(r, col, p))
                        << c.planes << " planes, mode " << c.imageMode;
    }
}

TEST_F(BandedModule, MultichannelIsRefusedUnchanged) {
    TestHost host;
    TestImage image = picture(kNothingRemoved);
    EXPECT_EQ(run(image, host, "108,4,0,3,10;", kModeMultichannel), kResultUnsupportedMode);
    EXPECT_EQ(image.bytes, picture(kNothingRemoved).bytes);
    EXPECT_EQ(host.allocations(), 0);
}

// Cancel at any poll and failure at any allocation: the code comes back,
// the image is untouched and no buffer is left.
TEST_F(BandedModule, CancelAndAllocationFailureLeaveTheImageAndNoBuffer) {
    const WorkerCap sequential(1);  // one worker: the host polled after every step
    int polls = 0, allocations = 0;
    {
        TestHost host;
        TestImage image = picture(kNothingRemoved);
        ASSERT_EQ(run(image, host, "108,4,1,3,10;"), 0);
        polls = host.polls(), allocations = host.allocations();
    }
    ASSERT_GT(polls, 6);
    for (int at = 1; at <= polls; ++at) {
        TestHost host;
        host.abortAtPoll(at);
        TestImage image = picture(kNothingRemoved);
        EXPECT_EQ(run(image, host, "108,4,1,3,10;"), kResultCancelled) << at;
        EXPECT_EQ(image.bytes, picture(kNothingRemoved).bytes) << at;
        EXPECT_EQ(host.outstandingBuffers(), 0) << at;
    }
    for (int at = 1; at <= allocations; ++at) {
        TestHost host;
        host.failAllocation(at, -1234);
        TestImage image = picture(kNothingRemoved);
        EXPECT_EQ(run(image, host, "108,4,1,3,10;"), -1234) << at;
        EXPECT_EQ(image.bytes, picture(kNothingRemoved).bytes) << at;
        EXPECT_EQ(host.outstandingBuffers(), 0) << at;
    }
}

// The memory check budgets 31 bytes per pixel for the effect's own work.
TEST_F(BandedModule, WorkMemoryStaysWithinTheMemoryChecksEstimate) {
    const WorkerCap sequential(1);  // each further worker takes only what free memory holds
    TestHost host;
    TestImage image = picture(kNothingRemoved);
    ASSERT_EQ(run(image, host, "108,4,1,3,10;"), 0);
    EXPECT_LE(host.peakBytes(), 31u * kSide * kSide);
}

}  // namespace
}  // namespace kivo::testing
