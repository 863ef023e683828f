/*
 * Checks how the preview picks a scale, keeps the matching image region and gets it on screen. A
 * PreviewState carries the box, the scale, the visible region in image pixels and the same region
 * in scaled preview pixels; zooming and panning must keep these consistent. The zoom and drag
 * tests look at that state alone, while the later ones pass it on to resampling, to the effects
 * and to painting. A state needs its previewBox set before resetView, and setScale or panBy come
 * after that. Rect16 lists top, left, bottom, right, whereas ImageExtent and ui::Rect put the
 * horizontal value first.
 */
#include "ui/PreviewGeometry.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "kivo/testing/TestImage.h"
#include "kivo/ui/Automation.h"
#include "kivo/ui/Drawing.h"

namespace kivo::filter {
namespace {

// The preview frame's interior as the main dialog measures it: 233 × 220.
constexpr Rect16 kBox{10, 20, 230, 253};
// The factor of one zoom-out step below 1. Tests compare scales with ==, so expected values are
// built from this same double rather than a rounded decimal.
constexpr double kTwoThirds = 2.0 / 3.0;

// Gives a view at scale 1, the starting point the zoom cases count from. The box goes in first
// because resetView works out the visible region from it.
PreviewState viewOf(ImageExtent image) {
    PreviewState state{};
    state.previewBox = kBox;
    resetView(state, image);
    return state;
}

bool sameRect(const Rect16& a, const Rect16& b) {
    return a.top == b.top && a.left == b.left && a.bottom == b.bottom && a.right == b.right;
}

TEST(PreviewZoom, StepsAlongTheLadderWithExactScalesAndTexts) {
    const ImageExtent image{1000, 800};
    PreviewState state = viewOf(image);
    struct Step {
        char button;
        double scale;
        const char* text;
    };
    // Zooming out multiplies by two thirds up to scale 1 and subtracts 1 above it, while zooming
    // in moves to fixed values. The way back therefore differs: 1 goes down to 0.6667 and then
    // 0.4444, but up from there to 0.66. The text truncates, so 0.6667 reads 66%, and it is padded
    // to three digits.
    const Step steps[] = {
        {'-', kTwoThirds, "  66%"},
        {'-', kTwoThirds * kTwoThirds, "  44%"},
        {'+', 0.66, "  66%"},
        {'+', 1, " 100%"},
        {'-', kTwoThirds, "  66%"},
        {'+', 1, " 100%"},
        {'+', 2, " 200%"},
        {'+', 3, " 300%"},
        {'+', 4, " 400%"},
        {'+', 5, " 500%"},
        {'+', 6, " 600%"},
        {'+', 7, " 700%"},
        {'+', 8, " 800%"},
        {'+', 8, " 800%"},
        {'-', 7, " 700%"},
    };
    for (const Step& step : steps) {
        step.button == '+' ? zoomIn(state, image) : zoomOut(state, image);
        EXPECT_EQ(state.previewScale, step.scale) << step.text;
        EXPECT_EQ(zoomText(state), step.text);
    }
    setScale(state, image, 8);
    EXPECT_FALSE(canZoomIn(state, image));
    EXPECT_TRUE(canZoomOut(state, image));
}

TEST(PreviewZoom, ZoomInFromBelowOneTakesTheNextLadderValue) {
    // The next value must be strictly greater than the current scale: 0.01 gives 0.02 instead of
    // staying put, and 0.65 gives 0.66 while 0.66 itself gives 1.
    const ImageExtent image{1000, 800};
    const struct {
        double from, to;
    } cases[] = {{0.0005, 0.01}, {0.01, 0.02}, {0.025, 0.03}, {0.05, 0.08}, {0.1, 0.13}, {0.19, 0.29},
                 {0.3, 0.44},    {0.65, 0.66}, {0.66, 1},     {0.99, 1}};
    for (const auto& c : cases) {
        PreviewState state = viewOf(image);
        setScale(state, image, c.from);
        zoomIn(state, image);
        EXPECT_EQ(state.previewScale, c.to) << c.from;
    }
}

TEST(PreviewZoom, ZoomOutStopsWhereTheImageJustFits) {
    // At two thirds, 300 × 200 becomes 200 × 133, which is inside the 233 × 220 box, so the scale
    // goes back up to the smaller of 233 / 300 and 220 / 200. For 300 × 1000 the height is still
    // 666, so the plain step stands.
    const struct {
        ImageExtent image;
        double expected;  // after one "-" from 1
    } cases[] = {
        {{300, 200}, 233.0 / 300},       // smaller than the box both ways at 2/3: fits its width
        {{200, 300}, 220.0 / 300},       // fits its height
        {{300, 1000}, kTwoThirds},       // still taller than the box: a plain step
    };
    for (const auto& c : cases) {
        PreviewState state = viewOf(c.image);
        ASSERT_TRUE(canZoomOut(state, c.image));
        zoomOut(state, c.image);
        EXPECT_NEAR(state.previewScale, c.expected, 1e-12);
    }
    PreviewState state = viewOf({300, 200});
    zoomOut(state, {300, 200});
    EXPECT_TRUE(sameRect(state.previewVisible, Rect16{0, 0, 200, 300}));
    EXPECT_FALSE(canZoomOut(state, {300, 200}));
}

TEST(PreviewZoom, ImageSmallerThanTheBoxIsShownWholeAndCentred) {
    const ImageExtent image{200, 150};
    PreviewState state = viewOf(image);
    EXPECT_TRUE(sameRect(state.previewVisible, Rect16{0, 0, 150, 200}));
    EXPECT_TRUE(sameRect(state.previewScaled, Rect16{0, 0, 150, 200}));
    const ui::Rect picture = pictureRect(state);
    EXPECT_EQ(picture.left, 36);  // (20 + 253 - 200) / 2
    EXPECT_EQ(picture.top, 45);   // (10 + 230 - 150) / 2
    EXPECT_EQ(picture.width(), 200);
    EXPECT_EQ(picture.height(), 150);
    EXPECT_FALSE(canZoomOut(state, image));
    EXPECT_TRUE(canZoomIn(state, image));
}

// At 8 a side of 4096 pixels would need preview coordinates past 32767.
TEST(PreviewZoom, LargeImagesStopZoomingWhereTheCoordinatesStillFit) {
    const struct {
        ImageExtent image;
        double largest;
    } cases[] = {{{4095, 3000}, 8}, {{3000, 4096}, 7}, {{5000, 3750}, 6}, {{32767, 200}, 1}};
    for (const auto& c : cases) {
        PreviewState state = viewOf(c.image);
        // Seven presses lead from 1 to 8, so ten also prove that presses at the limit change
        // nothing. 4095 * 8 is 32760 and fits in 16 bits, 4096 * 8 is 32768 and does not; 5000
        // stops at 6 because 7 would need 35000.
        for (int i = 0; i < 10; ++i) zoomIn(state, c.image);
        EXPECT_EQ(state.previewScale, c.largest);
        EXPECT_FALSE(canZoomIn(state, c.image));
        // A positive edge plus 32767 no longer fits a Rect16 side, so the sum has to be clamped
        // before it is stored.
        panBy(state, c.image, 32767, 32767);  // to the bottom-right corner
        EXPECT_EQ(state.previewScaled.right, static_cast<int32_t>(c.image.width * c.largest));
        EXPECT_EQ(state.previewScaled.bottom, static_cast<int32_t>(c.image.height * c.largest));
        EXPECT_GT(state.previewScaled.left, 0);
    }
}

TEST(PreviewDrag, StopsAtEveryEdge) {
    const ImageExtent image{1000, 800};
    for (double scale : {1.0, kTwoThirds, 2.0, 8.0}) {
        PreviewState state = viewOf(image);
        setScale(state, image, scale);
        const int32_t width = state.previewScaled.right - state.previewScaled.left;
        const int32_t height = state.previewScaled.bottom - state.previewScaled.top;
        const int32_t scaledWidth = static_cast<int32_t>(image.width * scale);
        const int32_t scaledHeight = static_cast<int32_t>(image.height * scale);

        panBy(state, image, -30000, -30000);
        EXPECT_EQ(state.previewScaled.left, 0);
        EXPECT_EQ(state.previewScaled.top, 0);
        EXPECT_EQ(state.previewVisible.left, 0);
        EXPECT_EQ(state.previewVisible.top, 0);
        panBy(state, image, 30000, 30000);
        EXPECT_EQ(state.previewScaled.right, scaledWidth) << scale;
        EXPECT_EQ(state.previewScaled.bottom, scaledHeight);
        // Only an upper bound, because scaling truncates: at two thirds 1000 columns become 666
        // preview pixels, which map back to about 999 columns.
        EXPECT_LE(state.previewVisible.right, image.width);
        EXPECT_LE(state.previewVisible.bottom, image.height);
        EXPECT_EQ(state.previewScaled.right - state.previewScaled.left, width);
        EXPECT_EQ(state.previewScaled.bottom - state.previewScaled.top, height);
    }
}

TEST(PreviewDrag, MovesThePictureWithTheMouse) {
    const ImageExtent image{1000, 800};
    PreviewState state = viewOf(image);
    setScale(state, image, 2);
    const Rect16 before = state.previewScaled;
    // The first offset is horizontal and the second vertical. Scaled to 2000 × 1600 the image has
    // room both ways, so nothing is clamped and the image region follows at half the distance.
    panBy(state, image, 10, -4);
    EXPECT_TRUE(sameRect(state.previewScaled,
                         Rect16{int16_t(before.top - 4), int16_t(before.left + 10), int16_t(before.bottom - 4),
                                int16_t(before.right + 10)}));
    EXPECT_EQ(state.previewVisible.left, (before.left + 10) / 2);
    EXPECT_EQ(state.previewVisible.bottom, (before.bottom - 4) / 2);
}

// 301 × 2/3 truncates to 200 preview pixels, which map back to only 300
// image columns: a drag that cannot move must not recompute the region.
TEST(PreviewDrag, ChangesNothingWhenAllIsVisible) {
    for (ImageExtent image : {ImageExtent{301, 211}, ImageExtent{200, 150}}) {
        PreviewState state = viewOf(image);
        setScale(state, image, kTwoThirds);
        const PreviewState before = state;
        for (int16_t d : {5, -5, 30000, -30000}) panBy(state, image, d, d);
        // Comparing the raw bytes covers the whole state, so a visible edge recomputed as 300
        // instead of 301 would fail here.
        EXPECT_EQ(std::memcmp(&state, &before, sizeof state), 0) << image.width;
        EXPECT_FALSE(canZoomOut(state, image));
    }
}

// A 7 × 5 RGB image whose bytes name their row, column and plane.
constexpr int32_t kSmallWidth = 7, kSmallHeight = 5;
// Rows are 40 apart and a row uses offsets up to 6 * 4 + 2 = 26, so no two samples share a value.
// The largest is 186, which keeps them distinct from the 0xEE filler.
uint8_t named(int32_t row, int32_t column, int32_t plane) { return uint8_t(row * 40 + column * 4 + plane); }

// Which source rows and columns each picture row and column shows; the rest
// of the buffer is left alone.
void expectResampled(const PreviewState& state, const std::vector<int>& rows, const std::vector<int>& columns) {
    testing::TestImage image(kSmallHeight, kSmallWidth, 3);
    for (int32_t r = 0; r < kSmallHeight; ++r)
        for (int32_t c = 0; c < kSmallWidth; ++c)
            for (int32_t p = 0; p < 3; ++p) image.at(r, c, p) = named(r, c, p);
    testing::TestImage preview(state.previewBox.bottom - state.previewBox.top,
                               state.previewBox.right - state.previewBox.left, 3);
    preview.fill(0xEE);
    PixelMap imageMap = image.map(), previewMap = preview.map();
    resample(state, imageMap, previewMap);
    // The sizes are checked before the loops, which index rows and columns by preview position. A
    // failed ASSERT leaves only this helper, and the calling test carries on.
    ASSERT_EQ(state.previewScaled.bottom - state.previewScaled.top, int(rows.size()));
    ASSERT_EQ(state.previewScaled.right - state.previewScaled.left, int(columns.size()));
    for (int32_t i = 0; i < preview.rows; ++i)
        for (int32_t j = 0; j < preview.columns; ++j)
            for (int32_t p = 0; p < 3; ++p) {
                // The picture starts at the buffer's first row and column; centring is left to
                // painting.
                const bool inPicture = i < int(rows.size()) && j < int(columns.size());
                ASSERT_EQ(preview.at(i, j, p), inPicture ? named(rows[i], columns[j], p) : 0xEE) << i << "," << j;
            }
}

TEST(PreviewResample, PicksTheNearestSourcePixels) {
    const ImageExtent image{kSmallWidth, kSmallHeight};
    PreviewState state{};
    state.previewBox = Rect16{0, 0, 4, 6};
    resetView(state, image);
    expectResampled(state, {0, 1, 2, 3}, {0, 1, 2, 3, 4, 5});

    setScale(state, image, 2);  // columns 1 to 3, rows 1 and 2, each doubled
    expectResampled(state, {1, 1, 2, 2}, {1, 1, 2, 2, 3, 3});

    // The scaled image is 14 × 10 and the box 6 × 4, so the region starts at column 8, row 6.
    // Halving gives columns 8 / 2 = 4 to 13 / 2 = 6 and rows 3 to 4.
    panBy(state, image, 100, 100);  // the bottom-right corner, last row and column included
    expectResampled(state, {3, 3, 4, 4}, {4, 4, 5, 5, 6, 6});

    state.previewBox = Rect16{0, 0, 10, 10};
    // 7 and 5 halve to 3 and 2 after truncation, so the last column and row are not sampled.
    setScale(state, image, 0.5);  // the whole image, every other pixel
    expectResampled(state, {0, 2}, {0, 2, 4});
}

// Records the preview geometry each call hands the effect.
class GeometryProbe : public Effect {
public:
    static constexpr EffectDescription kDescription{"Geometry Probe", 1, 0, nullptr};
    GeometryProbe() : Effect(kDescription, 0) {}
    int16_t process(FilterRecord* record, PixelMap* source, PixelMap* destination, bool preview,
                    const PreviewInfo* info, int32_t) override {
        // The geometry is copied, so it can be checked after runPreview has returned; a null info
        // is recorded as an empty PreviewInfo.
        calls.push_back({record, source, destination, preview, info ? *info : PreviewInfo{}});
        return -1;  // ignored while previewing
    }
    struct Call {
        FilterRecord* record;
        PixelMap* source;
        PixelMap* destination;
        bool preview;
        PreviewInfo info;
    };
    std::vector<Call> calls;

protected:
    // Being protected, it rules out probes on the stack and a plain delete, so the test creates
    // them with new and ends them through destroy.
    ~GeometryProbe() override = default;
};

TEST(PreviewRun, HandsEveryEffectThePreviewGeometryInOrder) {
    const ImageExtent image{1000, 800};
    PreviewState state = viewOf(image);
    setScale(state, image, kTwoThirds);
    panBy(state, image, 7, 3);
    auto* first = new GeometryProbe;
    auto* second = new GeometryProbe;
    FilterRecord record{};
    testing::TestImage buffer(220, 233, 3);
    PixelMap preview = buffer.map();
    runPreview(record, {first, second}, state, image, preview);
    for (GeometryProbe* probe : {first, second}) {
        ASSERT_EQ(probe->calls.size(), 1u);
        const GeometryProbe::Call& call = probe->calls[0];
        EXPECT_EQ(call.record, &record);
        // Source and destination are the same map: effects work in place, each on what the one
        // before it left.
        EXPECT_EQ(call.source, &preview);
        EXPECT_EQ(call.destination, &preview);
        EXPECT_TRUE(call.preview);
        EXPECT_TRUE(sameRect(call.info.imageBounds, Rect16{0, 0, 800, 1000}));
        EXPECT_TRUE(sameRect(call.info.visible, state.previewVisible));
        EXPECT_TRUE(sameRect(call.info.scaled, state.previewScaled));
        EXPECT_EQ(call.info.scale, kTwoThirds);
    }
    first->destroy(1);
    second->destroy(1);
}

struct DisplayCall {
    const PixelMap* source;
    Rect32 sourceRect;
    int32_t row, column;
    void* context;
};
// Global because displayPixels is given a plain function, which cannot capture a test's locals. A
// test using it has to clear it first.
std::vector<DisplayCall> displayCalls;

int16_t recordDisplay(const PixelMap* source, const Rect32* rect, int32_t row, int32_t column, void* context) {
    displayCalls.push_back({source, *rect, row, column, context});
    return 0;
}

uint32_t packed(ui::Colour c) { return uint32_t(c.red) << 16 | uint32_t(c.green) << 8 | c.blue; }

TEST(PreviewPaint, DrawsTheCentredPictureFramedInBlack) {
    ui::automation::resetAll();
    displayCalls.clear();
    ui::WindowHandle window = ui::createFrameWindow("Preview", {0, 0, 400, 300}, ui::kStyleVisible, nullptr, nullptr);
    ui::DrawingContext* context = ui::getDrawingContext(window);
    const ImageExtent image{200, 150};
    PreviewState state = viewOf(image);
    FilterRecord record{};
    record.displayPixels = recordDisplay;
    PixelMap preview{};
    // The box grown by one pixel on each side, leaving room for the black frame around a picture
    // that fills it.
    const ui::Rect frame{19, 9, 254, 231};
    bool erasePending = true;
    paintPreview(record, state, preview, context, frame, erasePending);

    EXPECT_FALSE(erasePending);
    ASSERT_EQ(displayCalls.size(), 1u);
    EXPECT_EQ(displayCalls[0].source, &preview);
    EXPECT_EQ(displayCalls[0].sourceRect.top, 0);
    EXPECT_EQ(displayCalls[0].sourceRect.left, 0);
    EXPECT_EQ(displayCalls[0].sourceRect.bottom, 150);
    EXPECT_EQ(displayCalls[0].sourceRect.right, 200);
    EXPECT_EQ(displayCalls[0].row, 45);
    EXPECT_EQ(displayCalls[0].column, 36);
    EXPECT_EQ(displayCalls[0].context, context);

    // Taken once and read again after the second paint, so the view must show the window's live
    // pixels.
    const ui::CanvasView canvas = ui::windowCanvas(window);
    auto at = [&](int32_t x, int32_t y) { return canvas.pixels[y * canvas.width + x]; };
    const uint32_t menu = packed(ui::systemColour(ui::SystemColour::menu));
    EXPECT_EQ(at(19, 9), menu);    // the erased frame rectangle
    EXPECT_EQ(at(253, 230), menu);
    // The picture covers x 36 to 235 and y 45 to 194, so its one-pixel frame has corners at (35,
    // 44) and (236, 195), and (34, 44) is already background.
    EXPECT_EQ(at(35, 44), 0u);     // the black frame just outside the picture
    EXPECT_EQ(at(236, 195), 0u);
    EXPECT_EQ(at(100, 44), 0u);
    EXPECT_EQ(at(34, 44), menu);

    // Without erase pending, only the picture and its frame are drawn.
    ui::fillRect(context, frame, {9, 9, 9});
    paintPreview(record, state, preview, context, frame, erasePending);
    EXPECT_EQ(at(19, 9), packed({9, 9, 9}));
    EXPECT_EQ(displayCalls.size(), 2u);
    ui::automation::resetAll();
}

}  // namespace
}  // namespace kivo::filter
