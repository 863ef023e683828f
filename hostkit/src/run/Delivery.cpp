#include "run/Delivery.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "kivo/pool/ThreadPool.h"
#include "kivo/system/Processors.h"

namespace kivo::hostkit {

namespace {

// Storage deliveries have left: one for the input and one for the output
// of the next request.
constexpr size_t kStoresKept = 2;

std::vector<DeliveryBytes>& storesLeft() {
    static std::vector<DeliveryBytes> stores;
    return stores;
}

// The largest storage left when it holds size bytes; else none.
DeliveryBytes takeStore(size_t size) {
    std::vector<DeliveryBytes>& stores = storesLeft();
    auto largest = std::max_element(stores.begin(), stores.end(),
                                    [](const auto& a, const auto& b) { return a.capacity() < b.capacity(); });
    if (largest == stores.end() || largest->capacity() < size) return {};
    DeliveryBytes store = std::move(*largest);
    stores.erase(largest);
    return store;
}

}  // namespace

Delivery::~Delivery() {
    if (bytes.capacity() == 0) return;
    std::vector<DeliveryBytes>& stores = storesLeft();
    bytes.clear();
    try {
        if (stores.size() < kStoresKept) stores.push_back(std::move(bytes));
    } catch (const std::bad_alloc&) {
        // The storage goes with the delivery.
    }
}

bool isEmptyRect(const Rect16& rect) { return rect.bottom <= rect.top || rect.right <= rect.left; }

bool insideImage(const Rect16& rect, const Document& document) {
    return rect.top >= 0 && rect.left >= 0 && rect.bottom <= document.height && rect.right <= document.width;
}

namespace {

// Checks a request and sizes the delivery for it, filled with the padding
// where it leaves the image; the rows are copied by copyRow.
int16_t prepare(const Document& document, const Rect16& rect, int16_t loPlane, int16_t hiPlane, int16_t padding,
                Delivery& delivery) {
    delivery.bytes.clear();
    delivery.rect = Rect16{};
    delivery.loPlane = 0;
    delivery.hiPlane = -1;
    delivery.rowBytes = 0;
    delivery.replicate = false;
    if (rect.bottom < rect.top || rect.right < rect.left) return kHostParameterError;
    if (isEmptyRect(rect)) return 0;
    if (loPlane < 0 || hiPlane < loPlane || hiPlane >= document.planes) return kHostParameterError;
    const bool inside = insideImage(rect, document);
    if (!inside && padding == kPaddingErrorOutOfBounds) return kHostParameterError;

    delivery.rect = rect;
    delivery.loPlane = loPlane;
    delivery.hiPlane = hiPlane;
    delivery.rowBytes = (rect.right - rect.left) * (hiPlane - loPlane + 1);
    delivery.replicate = padding == kPaddingEdgeReplication;
    const size_t size = static_cast<size_t>(rect.bottom - rect.top) * static_cast<size_t>(delivery.rowBytes);
    if (delivery.bytes.capacity() < size)
        if (DeliveryBytes store = takeStore(size); store.capacity() > 0) delivery.bytes = std::move(store);
    delivery.bytes.resize(size);
    // Inside the image every byte is copied; outside, what is not replicated is the fill.
    const uint8_t fill = padding >= 0 && padding <= 255 ? static_cast<uint8_t>(padding) : 0;
    if (!inside) std::fill(delivery.bytes.begin(), delivery.bytes.end(), fill);
    return 0;
}

// Copies row r of the delivery's rectangle from the document.
void copyRow(const Document& document, Delivery& delivery, int32_t r) {
    const Rect16& rect = delivery.rect;
    const int32_t columns = rect.right - rect.left, planes = delivery.hiPlane - delivery.loPlane + 1;
    const bool inside = insideImage(rect, document);
    int32_t y = rect.top + r;
    if (y < 0 || y >= document.height) {
        if (!delivery.replicate) return;
        y = std::clamp(y, 0, document.height - 1);
    }
    const uint8_t* source = document.row(y);
    uint8_t* target = delivery.bytes.data() + static_cast<size_t>(r) * static_cast<size_t>(delivery.rowBytes);
    if (inside && planes == document.planes) {
        std::memcpy(target, source + static_cast<size_t>(rect.left) * static_cast<size_t>(planes),
                    static_cast<size_t>(delivery.rowBytes));
        return;
    }
    for (int32_t c = 0; c < columns; ++c) {
        int32_t x = rect.left + c;
        if (x < 0 || x >= document.width) {
            if (!delivery.replicate) continue;
            x = std::clamp(x, 0, document.width - 1);
        }
        std::memcpy(target + static_cast<size_t>(c) * static_cast<size_t>(planes),
                    source + static_cast<size_t>(x) * static_cast<size_t>(document.planes) + delivery.loPlane,
                    static_cast<size_t>(planes));
    }
}

// Writes image row y back from the delivery, when the delivery holds it.
void commitRow(const Delivery& delivery, Document& document, int32_t y) {
    const Rect16& rect = delivery.rect;
    const int32_t planes = delivery.hiPlane - delivery.loPlane + 1;
    const int32_t left = std::max<int32_t>(rect.left, 0), right = std::min<int32_t>(rect.right, document.width);
    if (y < rect.top || y >= rect.bottom || y < 0 || y >= document.height || left >= right) return;
    const uint8_t* source =
        delivery.bytes.data() + static_cast<size_t>(y - rect.top) * static_cast<size_t>(delivery.rowBytes);
    uint8_t* target = document.row(y);
    if (planes == document.planes) {
        std::memcpy(target + static_cast<size_t>(left) * static_cast<size_t>(planes),
                    source + static_cast<size_t>(left - rect.left) * static_cast<size_t>(planes),
                    static_cast<size_t>(right - left) * static_cast<size_t>(planes));
        return;
    }
    for (int32_t x = left; x < right; ++x)
        std::memcpy(target + static_cast<size_t>(x) * static_cast<size_t>(document.planes) + delivery.loPlane,
                    source + static_cast<size_t>(x - rect.left) * static_cast<size_t>(planes),
                    static_cast<size_t>(planes));
}

// Runs rowWork(r) for rows [0, rows) of a rectangle whose rows are bytes
// wide. Copies of image-sized rectangles are bound by memory bandwidth,
// which one thread does not fill: row bands on the pool's threads.
template <class RowWork>
void forEachRow(int32_t rows, int32_t bytes, const RowWork& rowWork) {
    pool::shareRows(rows, static_cast<size_t>(bytes) * 2, system::threadsAllowed(), [&](int32_t first, int32_t end) {
        for (int32_t r = first; r < end; ++r) rowWork(r);
    });
}

// Copies every row of a prepared delivery from the document.
void copyRows(const Document& document, Delivery& delivery) {
    if (delivery.empty()) return;
    forEachRow(delivery.rect.bottom - delivery.rect.top, delivery.rowBytes,
               [&](int32_t r) { copyRow(document, delivery, r); });
}

bool sameArea(const Delivery& a, const Delivery& b) {
    return a.rect.top == b.rect.top && a.rect.left == b.rect.left && a.rect.bottom == b.rect.bottom &&
           a.rect.right == b.rect.right;
}

}  // namespace

int16_t deliver(const Document& document, const Rect16& rect, int16_t loPlane, int16_t hiPlane, int16_t padding,
                Delivery& delivery) {
    const int16_t result = prepare(document, rect, loPlane, hiPlane, padding, delivery);
    if (result == 0) copyRows(document, delivery);
    return result;
}

int16_t deliverBoth(const Document& document, const DeliveryRequest& in, Delivery& input, const DeliveryRequest& out,
                    Delivery& output) {
    int16_t result = prepare(document, in.rect, in.loPlane, in.hiPlane, in.padding, input);
    if (result == 0) result = prepare(document, out.rect, out.loPlane, out.hiPlane, out.padding, output);
    if (result != 0) return result;
    // The same rows: each read once from the image, while it is in the cache.
    if (!input.empty() && sameArea(input, output)) {
        forEachRow(in.rect.bottom - in.rect.top, input.rowBytes + output.rowBytes, [&](int32_t r) {
            copyRow(document, input, r);
            copyRow(document, output, r);
        });
        return 0;
    }
    copyRows(document, input);
    copyRows(document, output);
    return 0;
}

void commit(const Delivery& delivery, Document& document) {
    if (delivery.empty()) return;
    forEachRow(delivery.rect.bottom - delivery.rect.top, delivery.rowBytes,
               [&](int32_t r) { commitRow(delivery, document, delivery.rect.top + r); });
}

int16_t commitAndDeliver(const Delivery& output, Document& document, const DeliveryRequest& in, Delivery& input) {
    int16_t result = 0;
    try {
        result = prepare(document, in.rect, in.loPlane, in.hiPlane, in.padding, input);
    } catch (const std::bad_alloc&) {
        commit(output, document);
        throw;
    }
    if (result != 0 || input.empty() || output.empty() || !insideImage(in.rect, document) ||
        !sameArea(input, output)) {
        commit(output, document);
        if (result == 0) copyRows(document, input);
        return result;
    }
    // Each row written back is delivered again while it is in the cache.
    forEachRow(in.rect.bottom - in.rect.top, input.rowBytes + output.rowBytes, [&](int32_t r) {
        commitRow(output, document, in.rect.top + r);
        copyRow(document, input, r);
    });
    return 0;
}

}  // namespace kivo::hostkit
