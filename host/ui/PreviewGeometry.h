// The main dialog's preview as plain arithmetic on PreviewState: which part
// of the image is shown at which scale, the nearest-neighbour resampling of
// that part into the preview buffer, the Stack run on the buffer in preview
// mode, and where the picture is painted. No window is needed for any of it
// but the drawing context that paintPreview draws into.
#pragma once

#include <string>
#include <vector>

#include "state/FilterGlobals.h"
#include "kivo/framework/Effect.h"
#include "kivo/ui/Drawing.h"

namespace kivo::filter {

// The image's columns and rows (the host's imageSize).
struct ImageExtent {
    int32_t width = 0;
    int32_t height = 0;
};
inline ImageExtent imageExtent(const FilterRecord& record) { return {record.imageSize.h, record.imageSize.v}; }

// The highest and lowest scales the zoom buttons reach.
inline constexpr double kLargestScale = 8.0;
inline constexpr double kSmallestScale = 0.001;

// The highest scale for image: kLargestScale, or the largest whole scale at
// which the scaled image still fits 16-bit preview coordinates (an image
// wider or taller than 4095 pixels cannot be shown at 8).
double largestScale(ImageExtent image);

// Scale 1, the visible region centred in the image.
void resetView(PreviewState& state, ImageExtent image);
// The visible region for scale (at most largestScale), keeping its centre;
// previewScaled follows.
void setScale(PreviewState& state, ImageExtent image, double scale);
// One step up or down the zoom ladder (zoomOut stops where the image just fits).
void zoomIn(PreviewState& state, ImageExtent image);
void zoomOut(PreviewState& state, ImageExtent image);
// The scales those steps give; the current scale where they do nothing.
double scaleAfterZoomIn(const PreviewState& state, ImageExtent image);
double scaleAfterZoomOut(const PreviewState& state, ImageExtent image);
// The largest scale up to 1 at which the whole image fits the box.
double fitScale(const PreviewState& state, ImageExtent image);
// setScale, then panBy so that the image point under point (a preview-box
// point in the dialog's client coordinates) stays under it as far as the
// image's edges allow.
void scaleAbout(PreviewState& state, ImageExtent image, double scale, ui::Point point);
// Moves the shown region by (dx, dy) preview pixels, stopping at the image's
// edges; an axis on which the picture cannot move keeps its visible region.
void panBy(PreviewState& state, ImageExtent image, int16_t dx, int16_t dy);

// Copies the visible region of image (the whole image, all planes) into the
// top-left of preview, nearest neighbour.
void resample(const PreviewState& state, const PixelMap& image, PixelMap& preview);
// Runs every effect on preview (the map of the host's output buffer, see
// outputPixelMap) in place, in preview mode; their results are not used (the
// next preview tries again).
void runPreview(FilterRecord& record, const std::vector<Effect*>& effects, const PreviewState& state,
                ImageExtent image, PixelMap& preview);
// The rectangle the picture is painted in: previewScaled centred in previewBox.
ui::Rect pictureRect(const PreviewState& state);
// Paints the picture through the host's displayPixels and frames it in black;
// first fills frame with the menu colour when erasePending (then clears it).
void paintPreview(const FilterRecord& record, const PreviewState& state, const PixelMap& preview,
                  ui::DrawingContext* context, const ui::Rect& frame, bool& erasePending);

// The zoom buttons' states and the zoom text ("%4d%%" of the truncated percentage).
bool canZoomIn(const PreviewState& state, ImageExtent image);
bool canZoomOut(const PreviewState& state, ImageExtent image);
std::string zoomText(const PreviewState& state);

}  // namespace kivo::filter
