// The display service: every mode shown as RGB, the source rectangle kept.
#include <gtest/gtest.h>

#include "kivo/framework/MapLayout.h"
#include "kivo/ui/Automation.h"
#include "kivo/ui/Drawing.h"
#include "services/Display.h"

namespace kivo::filterhost::test {
using namespace kivo::hostkit;
namespace {

// One colour case: samples holds a single pixel in the sample order of mode, and rgb the three
// bytes it must be shown as. The length of samples matters, because the test passes it on as the
// plane count.
struct ModeColour {
    const char* name;
    int32_t mode;
    std::vector<uint8_t> samples;
    std::vector<uint8_t> rgb;
};

class ModeColourTest : public ::testing::TestWithParam<ModeColour> {};

TEST_P(ModeColourTest, IsShownAsRgb) {
    const ModeColour& c = GetParam();
    uint8_t rgb[3] = {};
    // The count goes along with the samples because a multichannel pixel is shown by how many it
    // has: four give their first three as RGB, while {9, 2} is shown as its first sample three
    // times.
    pixelToRgb(c.mode, c.samples.data(), static_cast<int32_t>(c.samples.size()), rgb);
    EXPECT_EQ(std::vector<uint8_t>(rgb, rgb + 3), c.rgb);
}

// CMYK samples count down from 255 for no ink, so a black sample of 0 gives {0, 0, 0}. Hue spans a
// full turn over 0 to 255, so 85 is 120 degrees, green. HSL lightness 128 lies just above one
// half, which is why red comes out as {255, 1, 1}.
INSTANTIATE_TEST_SUITE_P(
    Modes, ModeColourTest,
    ::testing::Values(ModeColour{"Rgb", kModeRGB, {10, 20, 30, 255}, {10, 20, 30}},
                      ModeColour{"CmykNoInk", kModeCMYK, {255, 255, 255, 255}, {255, 255, 255}},
                      ModeColour{"CmykFullBlack", kModeCMYK, {255, 255, 255, 0}, {0, 0, 0}},
                      ModeColour{"CmykCyan", kModeCMYK, {0, 255, 255, 255}, {0, 255, 255}},
                      ModeColour{"LabWhite", kModeLab, {255, 128, 128}, {255, 255, 255}},
                      ModeColour{"LabBlack", kModeLab, {0, 128, 128}, {0, 0, 0}},
                      ModeColour{"LabMidGrey", kModeLab, {136, 128, 128}, {127, 127, 127}},
                      ModeColour{"HslRed", kModeHSL, {0, 255, 128}, {255, 1, 1}},
                      ModeColour{"HsbGreen", kModeHSB, {85, 255, 255}, {0, 255, 0}},
                      ModeColour{"HsbGrey", kModeHSB, {200, 0, 100}, {100, 100, 100}},
                      ModeColour{"MultichannelThree", kModeMultichannel, {1, 2, 3, 4}, {1, 2, 3}},
                      ModeColour{"MultichannelTwo", kModeMultichannel, {9, 2}, {9, 9, 9}},
                      ModeColour{"Duotone", kModeDuotone, {77}, {77, 77, 77}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Display, DrawsTheSourceRectangleAtTheDestination) {
    ui::automation::resetAll();
    ui::WindowHandle window = ui::createFrameWindow("canvas", {0, 0, 40, 40}, 0, nullptr, nullptr);
    // A 4 x 3 grey map whose sample at (r, c) is 10 r + c, placed at (2, 1).
    std::vector<uint8_t> samples(12);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c) samples[static_cast<size_t>(r * 4 + c)] = static_cast<uint8_t>(10 * r + c);
    // With top 2 and left 1 the map covers rows 2 to 4 and columns 1 to 4, so column 5 is the
    // first one past its edge.
    PixelMap map = pixelMapOver(samples.data(), MapLayout{.rows = 3, .columns = 4, .imageMode = kModeDuotone,
                                                          .pixelStride = 1, .rowStride = 4, .top = 2, .left = 1});
    // Rows 3..5 and columns 2..7 of the map: the columns past its right edge are left out.
    Rect32 area{3, 2, 5, 7};
    ASSERT_EQ(hostDisplayPixels(&map, &area, 20, 10, ui::getDrawingContext(window)), 0);
    ui::CanvasView canvas = ui::windowCanvas(window);
    // The lowest byte alone is enough, since a one-plane map is shown with equal red, green and
    // blue.
    auto at = [&](int x, int y) { return canvas.pixels[y * canvas.width + x] & 0xFF; };
    // Map position (3, 2) less the origin (2, 1) is sample (1, 1), which is 11.
    EXPECT_EQ(at(10, 20), 11u);  // map row 3, column 2
    EXPECT_EQ(at(12, 21), 23u);  // map row 4, column 4
    EXPECT_EQ(at(13, 20), at(39, 39));  // past the map's right edge: nothing drawn
    EXPECT_EQ(hostDisplayPixels(&map, &area, 0, 0, nullptr), kHostDisplayError);
    ui::automation::resetAll();
}

}  // namespace
}  // namespace kivo::filterhost::test
