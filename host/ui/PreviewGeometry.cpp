/*
 * Keeps three fields of PreviewState in step: previewVisible, the shown region in image pixels,
 * previewScaled, the same region in pixels at the current scale, and previewScale. resetView and
 * setScale choose the visible region from the size of previewBox and derive the scaled one, while
 * panBy moves the scaled region and derives the visible one back. For a picture, resample fills
 * the top-left of the buffer from these fields, runPreview lets the effects work on it, and
 * paintPreview draws it where pictureRect says. previewBox is only read here, so it has to be set
 * before the rest is called.
 */
#include "ui/PreviewGeometry.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <limits>
#include <vector>

#include "kivo/framework/PlaneViews.h"

namespace kivo::filter {

namespace {

constexpr int32_t kLargestCoordinate = std::numeric_limits<int16_t>::max();

// Zoom steps below 100 %, in hundredths.
constexpr int32_t kLadderHundredths[] = {1, 2, 3, 5, 8, 13, 19, 29, 44, 66, 100};

// Scales set from the ladder are this same product, so the comparison in scaleAfterZoomIn finds a
// scale of ladderValue(29) exactly equal to its step and goes on to 44.
double ladderValue(int32_t hundredths) { return hundredths * 0.01; }

int32_t truncated(double value) { return static_cast<int32_t>(value); }

bool fitsCoordinates(ImageExtent image, double scale) {
    return truncated(image.width * scale) <= kLargestCoordinate &&
           truncated(image.height * scale) <= kLargestCoordinate;
}

// One axis of setScale: the span [low, high) of an image extent that a box
// of boxLength preview pixels shows at scale, centred where it was.
void centreSpan(int16_t& low, int16_t& high, int32_t extent, double boxLength, double scale) {
    // The whole extent fits the box, so there is nothing to centre. Past this test the box shows
    // less than the extent, which is why the shifts below cannot push the other end out of the
    // image.
    if (extent * scale <= boxLength) {
        low = 0;
        high = static_cast<int16_t>(extent);
        return;
    }
    // Image pixels that the box covers. With extent 1000, span 400 to 600, box 200 and scale 2,
    // shown is 100 and the span becomes 450 to 550, around the same middle of 500.
    const double shown = boxLength / scale;
    int32_t first = truncated(((low + high) - shown) * 0.5);
    int32_t last = first + truncated(shown);
    // A span over an edge is slid back at full length, not cut. Span 0 to 200 widened to 400
    // pixels gives -100 to 300, then 0 to 400. In both branches the far end is adjusted first, as
    // it needs the old value of the end being clamped.
    if (first < 0) {
        last -= first;
        first = 0;
    } else if (last > extent) {
        first += extent - last;
        last = extent;
    }
    low = static_cast<int16_t>(first);
    high = static_cast<int16_t>(last);
}

// One axis of panBy: the scaled span moved by delta and kept inside
// [0, scaledExtent); answers whether it moved.
bool moveSpan(int16_t& low, int16_t& high, int32_t delta, int32_t scaledExtent) {
    // The sums are made in 32 bits, so that a large delta cannot wrap before the limits are
    // applied.
    int32_t first = low + delta, last = high + delta;
    if (first < 0) {
        last -= first;
        first = 0;
    } else if (last > scaledExtent) {
        first -= last - scaledExtent;
        last = scaledExtent;
    }
    // Both ends shift by the same amount in each branch, so the length is kept and comparing low
    // alone is enough. A span that already fills the extent is pushed back to where it was and
    // answers false.
    const bool moved = first != low;
    low = static_cast<int16_t>(first);
    high = static_cast<int16_t>(last);
    return moved;
}

// The narrowing holds only while the product fits 16 bits, which setScale ensures by limiting the
// scale to largestScale first.
int16_t scaledCoordinate(int16_t value, double scale) { return static_cast<int16_t>(truncated(value * scale)); }

Rect16 scaledRect(const Rect16& rect, double scale) {
    // Rect16 is laid out top, left, bottom, right, so the vertical values come first.
    return Rect16{scaledCoordinate(rect.top, scale), scaledCoordinate(rect.left, scale),
                  scaledCoordinate(rect.bottom, scale), scaledCoordinate(rect.right, scale)};
}

int32_t boxWidth(const PreviewState& state) { return state.previewBox.right - state.previewBox.left; }
int32_t boxHeight(const PreviewState& state) { return state.previewBox.bottom - state.previewBox.top; }

// The start of each axis of resetView: the centred span of boxLength, or the whole extent.
void centreAtScaleOne(int16_t& low, int16_t& high, int32_t extent, int32_t boxLength) {
    // An extent of 1000 in a box of 301 gives low 349 and high 650.
    if (extent > boxLength) {
        low = static_cast<int16_t>((extent - boxLength) / 2);
        high = static_cast<int16_t>(low + boxLength);
    } else {
        low = 0;
        high = static_cast<int16_t>(extent);
    }
}

}  // namespace

double largestScale(ImageExtent image) {
    // Goes down in whole steps: an image 10000 wide would need 40000 at scale 4 but 30000 at 3, so
    // the answer is 3. The loop ends at 1 without testing whether the image fits there.
    double scale = kLargestScale;
    while (scale > 1 && !fitsCoordinates(image, scale)) scale -= 1;
    return scale;
}

void resetView(PreviewState& state, ImageExtent image) {
    state.previewScale = 1.0;
    centreAtScaleOne(state.previewVisible.left, state.previewVisible.right, image.width, boxWidth(state));
    centreAtScaleOne(state.previewVisible.top, state.previewVisible.bottom, image.height, boxHeight(state));
    // At scale 1 image pixels and scaled pixels are the same, so one region serves as both.
    state.previewScaled = state.previewVisible;
}

void setScale(PreviewState& state, ImageExtent image, double scale) {
    scale = std::min(scale, largestScale(image));
    centreSpan(state.previewVisible.left, state.previewVisible.right, image.width, boxWidth(state), scale);
    centreSpan(state.previewVisible.top, state.previewVisible.bottom, image.height, boxHeight(state), scale);
    // Taken from the visible region after truncation, so the picture can be a little smaller than
    // the box: 200 pixels at scale 3 show 66 whole image pixels, which scale to 198. pictureRect
    // centres the remainder.
    state.previewScaled = scaledRect(state.previewVisible, scale);
    state.previewScale = scale;
}

double scaleAfterZoomIn(const PreviewState& state, ImageExtent image) {
    const double scale = state.previewScale;
    if (!canZoomIn(state, image)) return scale;
    // From 1 upwards the steps are whole numbers, so the ladder is needed only below 1. A step
    // beyond the limit is cut back by setScale.
    if (scale >= 1) return scale + 1;
    // The step after the largest ladder value not above scale.
    double next = ladderValue(kLadderHundredths[0]);
    // The loop stops one short of the end, as the last value, 100, is only a target. A scale of
    // 0.5 lies above 44 and so gives 0.66, and a scale below the first value keeps the initial
    // 0.01.
    for (size_t i = 0; i + 1 < std::size(kLadderHundredths); ++i)
        if (ladderValue(kLadderHundredths[i]) <= scale) next = ladderValue(kLadderHundredths[i + 1]);
    return next;
}

double scaleAfterZoomOut(const PreviewState& state, ImageExtent image) {
    const double scale = state.previewScale;
    if (scale <= kSmallestScale) return scale;
    if (scale > 1) return scale - 1;
    // Below 1 the steps out are two thirds, not the ladder's. With an image of 900 by 600, a box
    // of 300 by 300 and scale 0.4, next is 0.267, the fits are 1.25 across and 1.875 down, and the
    // smaller one brings the result to 0.333, where 900 columns fill 300.
    const double next = scale * (2.0 / 3.0);
    const double boxW = boxWidth(state), boxH = boxHeight(state);
    const double fitV = image.height * next < boxH ? boxH / (image.height * next) : 1;
    const double fitH = image.width * next < boxW ? boxW / (image.width * next) : 1;
    // Where the step would leave the whole image smaller than the box, stop
    // at the scale at which it just fits.
    return fitV > 1 && fitH > 1 ? next * std::min(fitV, fitH) : next;
}

void zoomIn(PreviewState& state, ImageExtent image) {
    // At the limit setScale is not called at all, because working out the region again could shift
    // it by a truncated pixel.
    if (canZoomIn(state, image)) setScale(state, image, scaleAfterZoomIn(state, image));
}

void zoomOut(PreviewState& state, ImageExtent image) {
    if (state.previewScale > kSmallestScale) setScale(state, image, scaleAfterZoomOut(state, image));
}

double fitScale(const PreviewState& state, ImageExtent image) {
    const double boxW = boxWidth(state), boxH = boxHeight(state);
    // The 1.0 in the list keeps a small image from being magnified. An image of 900 by 600 in a
    // box of 300 by 300 gives 0.333, the tighter of the two axes.
    double scale = std::min({1.0, boxW / image.width, boxH / image.height});
    // The quotient may round up past the box; the next double down fits.
    while (image.width * scale > boxW || image.height * scale > boxH) scale = std::nextafter(scale, 0.0);
    return scale;
}

void scaleAbout(PreviewState& state, ImageExtent image, double scale, ui::Point point) {
    const ui::Rect before = pictureRect(state);
    // The image point has to be worked out before setScale replaces the region and scale it
    // depends on. With the box at 0 to 200, scaled region 400 to 600, scale 1 and point.x 50,
    // imageX is 450.
    const double imageX = (state.previewScaled.left + point.x - before.left) / state.previewScale;
    const double imageY = (state.previewScaled.top + point.y - before.top) / state.previewScale;
    setScale(state, image, scale);
    const ui::Rect after = pictureRect(state);
    // Where that image point is shown after centring. In the same example, scale 2 gives a scaled
    // region of 900 to 1100 and shownX 0, so panBy gets -50, the region becomes 850 to 1050, and
    // image column 450 is under 50 again.
    const int32_t shownX = after.left + truncated(imageX * state.previewScale) - state.previewScaled.left;
    const int32_t shownY = after.top + truncated(imageY * state.previewScale) - state.previewScaled.top;
    panBy(state, image, static_cast<int16_t>(shownX - point.x), static_cast<int16_t>(shownY - point.y));
}

void panBy(PreviewState& state, ImageExtent image, int16_t dx, int16_t dy) {
    const double scale = state.previewScale;
    Rect16& scaled = state.previewScaled;
    Rect16& visible = state.previewVisible;
    const double toImage = 1 / scale;
    // The visible region is derived again only on an axis that moved, since the way back loses
    // pixels: 999 columns at scale 0.13 scale to 129, which would come back as 992 and hide the
    // last columns of a wholly shown image.
    if (moveSpan(scaled.left, scaled.right, dx, truncated(image.width * scale))) {
        visible.left = scaledCoordinate(scaled.left, toImage);
        visible.right = scaledCoordinate(scaled.right, toImage);
    }
    if (moveSpan(scaled.top, scaled.bottom, dy, truncated(image.height * scale))) {
        visible.top = scaledCoordinate(scaled.top, toImage);
        visible.bottom = scaledCoordinate(scaled.bottom, toImage);
    }
}

// Rows and columns are limited to the image's last ones: after a drag the
// visible region is the scaled one truncated back to image pixels, so the
// last picture row can fall one past the visible region's bottom.
void resample(const PreviewState& state, const PixelMap& image, PixelMap& preview) {
    if (image.bottom <= image.top || image.right <= image.left) return;
    const Rect16& visible = state.previewVisible;
    const Rect16& scaled = state.previewScaled;
    const double scale = state.previewScale;
    // Limited by the buffer as well as by the region, so that a region larger than preview is cut
    // off instead of written past its end.
    const int32_t rows = std::min(scaled.bottom - scaled.top, preview.bottom - preview.top);
    const int32_t columns = std::min(scaled.right - scaled.left, preview.right - preview.left);
    // With different pixel strides only the planes that both maps have are copied.
    const int32_t planes = std::min(image.pixelStride, preview.pixelStride);

    // Byte offset in a source row of each output column.
    std::vector<ptrdiff_t> sourceColumn(static_cast<size_t>(std::max(columns, 0)));
    for (int32_t j = 0; j < columns; ++j) {
        // At scale 2 with visible.left 100 the output columns take 100, 100, 101, 101, and at
        // scale 0.5 they take 100, 102, 104. The offset below is measured from image.left, as the
        // map need not begin at column 0.
        const int32_t column = std::min(visible.left + truncated(j / scale), image.right - 1);
        sourceColumn[j] = static_cast<ptrdiff_t>(column - image.left) * image.pixelStride;
    }
    const MapView from(image), to(preview);
    if (image.pixelStride != planes || preview.pixelStride != planes) {
        for (int32_t i = 0; i < rows; ++i) {
            const int32_t row = std::min(visible.top + truncated(i / scale), image.bottom - 1);
            const uint8_t* source = from.rowStart(row - image.top);
            const StridedRow<> target = to.row(i);
            for (int32_t j = 0; j < columns; ++j)
                for (int32_t p = 0; p < planes; ++p) target.pixel(j)[p] = source[sourceColumn[j] + p];
        }
        return;
    }
    // Pixels of one layout in both: the output columns whose source columns
    // follow each other are copied a run at a time.
    struct Run {
        int32_t first, length;
    };
    std::vector<Run> runs;
    for (int32_t j = 0; j < columns; ++j) {
        // Strides are equal here, so neighbouring source pixels lie planes bytes apart. At scale 1
        // a row is a single run, while the columns 100, 100, 101, 101 give runs of 1, 2 and 1. The
        // runs depend on columns alone and so serve all rows.
        if (!runs.empty() && sourceColumn[j] == sourceColumn[runs.back().first] + runs.back().length * planes)
            ++runs.back().length;
        else
            runs.push_back({j, 1});
    }
    for (int32_t i = 0; i < rows; ++i) {
        const int32_t row = std::min(visible.top + truncated(i / scale), image.bottom - 1);
        const uint8_t* source = from.rowStart(row - image.top);
        const StridedRow<> target = to.row(i);
        for (const Run& run : runs)
            std::memcpy(target.pixel(run.first), source + sourceColumn[run.first], static_cast<size_t>(run.length) * planes);
    }
}

void runPreview(FilterRecord& record, const std::vector<Effect*>& effects, const PreviewState& state,
                ImageExtent image, PixelMap& preview) {
    PreviewInfo info{};
    info.imageBounds = Rect16{0, 0, static_cast<int16_t>(image.height), static_cast<int16_t>(image.width)};
    info.visible = state.previewVisible;
    info.scaled = state.previewScaled;
    info.scale = state.previewScale;
    // Source and destination are the same map, so each effect works on what the one before it
    // left, and the order of the vector matters.
    for (Effect* effect : effects) effect->process(&record, &preview, &preview, true, &info, 0);
}

ui::Rect pictureRect(const PreviewState& state) {
    const Rect16& box = state.previewBox;
    const Rect16& scaled = state.previewScaled;
    // The shift between the two centres. A box from 10 to 210 and a scaled region from 900 to 1098
    // give -889, so the picture lies at 11 to 209, with one pixel free on each side.
    const int32_t dx = (box.left + box.right - scaled.left - scaled.right) / 2;
    const int32_t dy = (box.top + box.bottom - scaled.top - scaled.bottom) / 2;
    return ui::Rect{scaled.left + dx, scaled.top + dy, scaled.right + dx, scaled.bottom + dy};
}

void paintPreview(const FilterRecord& record, const PreviewState& state, const PixelMap& preview,
                  ui::DrawingContext* context, const ui::Rect& frame, bool& erasePending) {
    if (erasePending) {
        ui::fillRect(context, frame, ui::systemColour(ui::SystemColour::menu));
        erasePending = false;
    }
    const ui::Rect picture = pictureRect(state);
    // The source begins at 0, 0 because resample writes to the top-left of the buffer, wherever
    // the region lies in the image.
    const Rect32 source{0, 0, picture.height(), picture.width()};
    record.displayPixels(&preview, &source, picture.top, picture.left, context);
    // The frame's rectangle is one pixel larger on each side, to lie around the picture and not
    // over its edge pixels.
    ui::frameRect(context, ui::Rect{picture.left - 1, picture.top - 1, picture.right + 1, picture.bottom + 1},
                  ui::Colour{0, 0, 0});
}

bool canZoomIn(const PreviewState& state, ImageExtent image) { return state.previewScale < largestScale(image); }

bool canZoomOut(const PreviewState& state, ImageExtent image) {
    const Rect16& visible = state.previewVisible;
    // At scale 1 or below, zooming out has a use only while some of the image is hidden. Above 1
    // it is possible even when the whole image is shown.
    const bool partShown = visible.right - visible.left < image.width || visible.bottom - visible.top < image.height;
    return state.previewScale > kSmallestScale && (state.previewScale > 1 || partShown);
}

std::string zoomText(const PreviewState& state) {
    // Large enough for the longest 32-bit number, 11 characters, with the percent sign and the
    // terminator.
    char text[16];
    std::snprintf(text, sizeof text, "%4d%%", truncated(state.previewScale * 100));
    return text;
}

}  // namespace kivo::filter
