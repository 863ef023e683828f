// What advanceState hands the filter: a copy of a rectangle of the document
// with a range of planes, interleaved, rows of (right - left) x planes bytes.
// Parts of the rectangle outside the image are padded as the request asks.
// The output buffer starts as a copy of the image too, and is written back
// over the image where it lies inside it.
#pragma once

#include <cstdint>
#include <vector>

#include "document/Document.h"
#include "kivo/pluginapi/PluginApi.h"

namespace kivo::hostapp {

// Padding requests of the interface: 0..255 fills with that value; these
// negative values ask for edge replication, for no padding (any bytes do:
// this host gives 0), or for an error when the rectangle leaves the image.
inline constexpr int16_t kPaddingEdgeReplication = -1;
inline constexpr int16_t kPaddingNone = -2;
inline constexpr int16_t kPaddingErrorOutOfBounds = -3;

// The interface's code for a request the host cannot serve (the platform's
// bad-parameter code).
inline constexpr int16_t kHostParameterError = -50;

struct Delivery {
    Rect16 rect{};
    int16_t loPlane = 0;
    int16_t hiPlane = -1;
    std::vector<uint8_t> bytes;
    int32_t rowBytes = 0;

    bool empty() const { return bytes.empty(); }
    void* data() { return bytes.empty() ? nullptr : bytes.data(); }
};

bool isEmptyRect(const Rect16& rect);

// Fills delivery with the request; answers 0, or kHostParameterError for a
// rectangle turned inside out, a plane range outside the document's planes,
// or a rectangle outside the image when padding is kPaddingErrorOutOfBounds.
// An empty rectangle gives an empty delivery. May throw std::bad_alloc.
int16_t deliver(const Document& document, const Rect16& rect, int16_t loPlane, int16_t hiPlane, int16_t padding,
                Delivery& delivery);

// Writes the part of the delivery that lies inside the image back into the document.
void commit(const Delivery& delivery, Document& document);

}  // namespace kivo::hostapp
