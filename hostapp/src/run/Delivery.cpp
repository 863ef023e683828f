/*
 * Copies a rectangle and plane range of a document into a packed buffer, and writes such a buffer
 * back. deliver stores the rectangle and planes beside the bytes, and commit relies on them to
 * find where each byte belongs, so they must not change in between. Rows are copied whole where
 * planes and bounds allow it, and pixel by pixel otherwise.
 */
#include "run/Delivery.h"

#include <algorithm>
#include <cstring>

namespace kivo::hostapp {

bool isEmptyRect(const Rect16& rect) { return rect.bottom <= rect.top || rect.right <= rect.left; }

int16_t deliver(const Document& document, const Rect16& rect, int16_t loPlane, int16_t hiPlane, int16_t padding,
                Delivery& delivery) {
    delivery = Delivery{};
    // An inside-out rectangle also counts as empty, so it is refused before the empty test; that
    // test precedes the plane check, so an empty rectangle succeeds whatever its planes.
    if (rect.bottom < rect.top || rect.right < rect.left) return kHostParameterError;
    if (isEmptyRect(rect)) return 0;
    if (loPlane < 0 || hiPlane < loPlane || hiPlane >= document.planes) return kHostParameterError;
    bool inside = rect.top >= 0 && rect.left >= 0 && rect.bottom <= document.height && rect.right <= document.width;
    if (!inside && padding == kPaddingErrorOutOfBounds) return kHostParameterError;

    int32_t rows = rect.bottom - rect.top;
    int32_t columns = rect.right - rect.left;
    int32_t planes = hiPlane - loPlane + 1;
    delivery.rect = rect;
    delivery.loPlane = loPlane;
    delivery.hiPlane = hiPlane;
    delivery.rowBytes = columns * planes;
    // The whole buffer starts as padding and the loops overwrite what they can take from the
    // image; negative requests and values above 255 start as 0.
    uint8_t fill = padding >= 0 && padding <= 255 ? static_cast<uint8_t>(padding) : 0;
    delivery.bytes.assign(static_cast<size_t>(rows) * static_cast<size_t>(delivery.rowBytes), fill);

    bool replicate = padding == kPaddingEdgeReplication;
    for (int32_t r = 0; r < rows; ++r) {
        int32_t y = rect.top + r;
        if (y < 0 || y >= document.height) {
            if (!replicate) continue;
            y = std::clamp(y, 0, document.height - 1);
        }
        const uint8_t* source = document.row(y);
        uint8_t* target = delivery.bytes.data() + static_cast<size_t>(r) * static_cast<size_t>(delivery.rowBytes);
        if (inside && planes == document.planes) {
            std::memcpy(target, source + static_cast<size_t>(rect.left) * static_cast<size_t>(planes),
                        static_cast<size_t>(delivery.rowBytes));
            continue;
        }
        for (int32_t c = 0; c < columns; ++c) {
            int32_t x = rect.left + c;
            if (x < 0 || x >= document.width) {
                if (!replicate) continue;
                x = std::clamp(x, 0, document.width - 1);
            }
            // For planes 1 to 2 of a 4-plane document, the pixel at x = 5 comes from source bytes
            // 21 and 22, as 5 x 4 + 1 = 21.
            std::memcpy(target + static_cast<size_t>(c) * static_cast<size_t>(planes),
                        source + static_cast<size_t>(x) * static_cast<size_t>(document.planes) + loPlane,
                        static_cast<size_t>(planes));
        }
    }
    return 0;
}

void commit(const Delivery& delivery, Document& document) {
    if (delivery.empty()) return;
    const Rect16& rect = delivery.rect;
    int32_t planes = delivery.hiPlane - delivery.loPlane + 1;
    int32_t top = std::max<int32_t>(rect.top, 0), bottom = std::min<int32_t>(rect.bottom, document.height);
    int32_t left = std::max<int32_t>(rect.left, 0), right = std::min<int32_t>(rect.right, document.width);
    // A rectangle wholly beside the image can make right - left negative, a huge size once cast
    // for memcpy. Top and bottom need no such test, because the loop then does not run.
    if (left >= right) return;
    for (int32_t y = top; y < bottom; ++y) {
        // Buffer rows count from the unclipped top: with rect.top = -3, image row 0 is buffer row
        // 3.
        const uint8_t* source =
            delivery.bytes.data() + static_cast<size_t>(y - rect.top) * static_cast<size_t>(delivery.rowBytes);
        uint8_t* target = document.row(y);
        if (planes == document.planes) {
            std::memcpy(target + static_cast<size_t>(left) * static_cast<size_t>(planes),
                        source + static_cast<size_t>(left - rect.left) * static_cast<size_t>(planes),
                        static_cast<size_t>(right - left) * static_cast<size_t>(planes));
            continue;
        }
        for (int32_t x = left; x < right; ++x)
            std::memcpy(target + static_cast<size_t>(x) * static_cast<size_t>(document.planes) + delivery.loPlane,
                        source + static_cast<size_t>(x - rect.left) * static_cast<size_t>(planes),
                        static_cast<size_t>(planes));
    }
}

}  // namespace kivo::hostapp
