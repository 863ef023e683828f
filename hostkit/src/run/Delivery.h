// What advanceState hands the filter: a copy of a rectangle of the document
// with a range of planes, interleaved, rows of (right - left) x planes bytes.
// Parts of the rectangle outside the image are padded as the request asks.
// The output buffer starts as a copy of the image too, and is written back
// over the image where it lies inside it.
//
// The bytes are image-sized and asked for twice or more a run, so their
// storage is kept: a delivery refills its own, and when it ends it leaves it
// for the next one in the process. Fresh storage is not zeroed: every byte
// delivered is written.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "document/Document.h"
#include "kivo/pluginapi/PluginApi.h"

namespace kivo::hostkit {

// Padding requests of the interface: 0..255 fills with that value; these
// negative values ask for edge replication, for no padding (any bytes do:
// this host gives 0), or for an error when the rectangle leaves the image.
inline constexpr int16_t kPaddingEdgeReplication = -1;
inline constexpr int16_t kPaddingNone = -2;
inline constexpr int16_t kPaddingErrorOutOfBounds = -3;

// The interface's code for a request the host cannot serve (the platform's
// bad-parameter code).
inline constexpr int16_t kHostParameterError = -50;

using DeliveryBytes = PixelBytes;

struct Delivery {
    Rect16 rect{};
    int16_t loPlane = 0;
    int16_t hiPlane = -1;
    DeliveryBytes bytes;
    int32_t rowBytes = 0;
    bool replicate = false;  // rows and columns outside the image repeat its edge

    Delivery() = default;
    Delivery(Delivery&&) = default;
    Delivery& operator=(Delivery&&) = default;
    // Leaves the storage for the next delivery of the process.
    ~Delivery();

    bool empty() const { return bytes.empty(); }
    void* data() { return bytes.empty() ? nullptr : bytes.data(); }
};

bool isEmptyRect(const Rect16& rect);
// Whether the rectangle lies wholly inside the image.
bool insideImage(const Rect16& rect, const Document& document);

// Fills delivery with the request, in its own storage or in storage an
// earlier delivery left; answers 0, or kHostParameterError (the delivery
// then empty) for a rectangle turned inside out, a plane range outside the
// document's planes, or a rectangle outside the image when padding is
// kPaddingErrorOutOfBounds. An empty rectangle gives an empty delivery. May
// throw std::bad_alloc.
int16_t deliver(const Document& document, const Rect16& rect, int16_t loPlane, int16_t hiPlane, int16_t padding,
                Delivery& delivery);

// Writes the part of the delivery that lies inside the image back into the document.
void commit(const Delivery& delivery, Document& document);

// A request of the filter record: rectangle, planes and padding.
struct DeliveryRequest {
    Rect16 rect{};
    int16_t loPlane = 0;
    int16_t hiPlane = -1;
    int16_t padding = 0;
};

// Fills input, then output, as deliver does (the first refusal is the
// answer); when both ask for the same rectangle, each row of the image is
// read once for both.
int16_t deliverBoth(const Document& document, const DeliveryRequest& in, Delivery& input, const DeliveryRequest& out,
                    Delivery& output);

// Commits output, then delivers in as deliver does. When in asks for the
// output's rectangle inside the image, each row is delivered as soon as it
// is written back, in one pass. The output is written back whatever the
// answer, also when the input's storage throws std::bad_alloc.
int16_t commitAndDeliver(const Delivery& output, Document& document, const DeliveryRequest& in, Delivery& input);

}  // namespace kivo::hostkit
