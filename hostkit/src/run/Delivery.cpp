#include "run/Delivery.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "kivo/pool/ThreadPool.h"
#include "kivo/system/HugePages.h"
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

void* allocateDeliveryStorage(size_t bytes) {
    void* block = ::operator new(bytes);
    system::adviseHugePages(block, bytes);
    return block;
}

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

int16_t deliver(const Document& document, const Rect16& rect, int16_t loPlane, int16_t hiPlane, int16_t padding,
                Delivery& delivery) {
    delivery.bytes.clear();
    delivery.rect = Rect16{};
    delivery.loPlane = 0;
    delivery.hiPlane = -1;
    delivery.rowBytes = 0;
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
    const size_t size = static_cast<size_t>(rows) * static_cast<size_t>(delivery.rowBytes);
    if (delivery.bytes.capacity() < size)
        if (DeliveryBytes store = takeStore(size); store.capacity() > 0) delivery.bytes = std::move(store);
    delivery.bytes.resize(size);
    // Inside the image every byte is copied; outside, what is not replicated is the fill.
    uint8_t fill = padding >= 0 && padding <= 255 ? static_cast<uint8_t>(padding) : 0;
    if (!inside) std::fill(delivery.bytes.begin(), delivery.bytes.end(), fill);

    const bool replicate = padding == kPaddingEdgeReplication;
    // Copies of image-sized rectangles are bound by memory bandwidth, which
    // one thread does not fill: row bands on the pool's threads.
    pool::shareRows(rows, static_cast<size_t>(delivery.rowBytes) * 2, system::threadsAllowed(),
                    [&](int32_t firstRow, int32_t endRow) {
        for (int32_t r = firstRow; r < endRow; ++r) {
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
                std::memcpy(target + static_cast<size_t>(c) * static_cast<size_t>(planes),
                            source + static_cast<size_t>(x) * static_cast<size_t>(document.planes) + loPlane,
                            static_cast<size_t>(planes));
            }
        }
    });
    return 0;
}

void commit(const Delivery& delivery, Document& document) {
    if (delivery.empty()) return;
    const Rect16& rect = delivery.rect;
    int32_t planes = delivery.hiPlane - delivery.loPlane + 1;
    int32_t top = std::max<int32_t>(rect.top, 0), bottom = std::min<int32_t>(rect.bottom, document.height);
    int32_t left = std::max<int32_t>(rect.left, 0), right = std::min<int32_t>(rect.right, document.width);
    if (left >= right) return;
    pool::shareRows(bottom - top, static_cast<size_t>(delivery.rowBytes) * 2, system::threadsAllowed(),
                    [&](int32_t firstRow, int32_t endRow) {
        for (int32_t y = top + firstRow; y < top + endRow; ++y) {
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
    });
}

}  // namespace kivo::hostkit
