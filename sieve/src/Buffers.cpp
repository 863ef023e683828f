// Allocation and release of the sieve's work buffers.
#include <algorithm>
#include <cstring>

#include "kivo/framework/Workers.h"
#include "kivo/sieve/Zones.h"
#include "kivo/system/HugePages.h"

namespace kivo::sieve {

int16_t ExtremumList::allocate(const FilterRecord* record, int32_t firstCapacity, int32_t largestCapacity) {
    host = record;
    limit = std::max(largestCapacity, 1);
    capacity = std::clamp(firstCapacity, 1, limit);
    clear();
    if (int16_t error = allocateWorkBuffer(record, sizeof(int32_t) * static_cast<size_t>(capacity), storage)) {
        capacity = 0;
        return error;
    }
    roots = reinterpret_cast<int32_t*>(storage.data);
    return 0;
}

void ExtremumList::release() {
    releaseWorkBuffers(host, storage, outgrown);
    roots = nullptr;
    count = capacity = 0;
}

int16_t ExtremumList::grow() {
    if (capacity >= limit) return kResultOutOfMemory;  // cannot happen: a list holds at most one entry per zone
    int32_t larger = static_cast<int32_t>(std::min<int64_t>(int64_t(capacity) * 2, limit));
    WorkBuffer bigger;
    if (int16_t error = allocateWorkBuffer(onCallingThread ? host : nullptr,
                                           sizeof(int32_t) * static_cast<size_t>(larger), bigger))
        return error;
    std::memcpy(bigger.data, roots, sizeof(int32_t) * static_cast<size_t>(count));
    if (storage.fromHost && !onCallingThread)
        outgrown = storage;  // only the first storage comes from the host on a worker
    else
        releaseWorkBuffer(host, storage);
    storage = bigger;
    roots = reinterpret_cast<int32_t*>(storage.data);
    capacity = larger;
    return 0;
}

namespace {

int32_t firstListCapacity(size_t pixels) { return static_cast<int32_t>(pixels / 4 + 1); }

}  // namespace

size_t SieveBuffers::bytesFor(int32_t planeColumns, int32_t planeRows, bool twoPass) {
    const size_t n = static_cast<size_t>(planeColumns) * static_cast<size_t>(planeRows);
    const size_t lists = 2 * sizeof(int32_t) * static_cast<size_t>(firstListCapacity(n));
    return n * (1 + ZonePlane::kBytesPerPixel + (twoPass ? 2 : 0)) + lists;
}

int16_t SieveBuffers::allocate(const FilterRecord* record, int32_t planeColumns, int32_t planeRows, bool twoPass) {
    release();
    host = record;
    columns = planeColumns;
    rows = planeRows;
    const size_t n = static_cast<size_t>(columns) * static_cast<size_t>(rows);
    const int32_t listCapacity = firstListCapacity(n);
    int16_t error = allocateWorkBuffer(record, n, plane);
    if (!error) error = allocateWorkBuffer(record, n * ZonePlane::kBytesPerPixel, zones);
    if (!error) system::adviseHugePages(zones.data, zones.size);  // the merges read the nodes at random
    if (!error) error = minima.allocate(record, listCapacity, static_cast<int32_t>(n));
    if (!error) error = maxima.allocate(record, listCapacity, static_cast<int32_t>(n));
    if (!error && twoPass) error = allocateWorkBuffer(record, n, pass0);
    if (!error && twoPass) error = allocateWorkBuffer(record, n, pass1);
    if (error) release();
    return error;
}

void SieveBuffers::release() {
    releaseWorkBuffers(host, plane, zones, pass0, pass1);
    minima.release();
    maxima.release();
}

int16_t SieveWorkers::allocate(const FilterRecord* record, int32_t planes, int32_t columns, int32_t rows,
                               bool twoPass) {
    buffers = std::vector<SieveBuffers>(
        static_cast<size_t>(workerCount(planes, SieveBuffers::bytesFor(columns, rows, twoPass))));
    for (SieveBuffers& worker : buffers)
        if (int16_t error = worker.allocate(record, columns, rows, twoPass)) {
            buffers.clear();
            return error;
        }
    return 0;
}

}  // namespace kivo::sieve
