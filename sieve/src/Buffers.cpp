// Allocation and release of the sieve's work buffers.
#include <algorithm>
#include <cstring>
#include <new>

#include "kivo/framework/Workers.h"
#include "kivo/sieve/Zones.h"
#include "kivo/system/HugePages.h"

namespace kivo::sieve {

// firstCapacity is pulled into the range 1 to limit, and a largestCapacity of 0 counts as 1. On
// failure the capacity goes back to 0.
int16_t ExtremumList::allocate(const FilterRecord* record, int32_t firstCapacity, int32_t largestCapacity) {
    this->record = record;
    limit = std::max(largestCapacity, 1);
    capacity = std::clamp(firstCapacity, 1, limit);
    clear();
    if (int16_t error = storage.allocate(record, sizeof(int32_t) * static_cast<size_t>(capacity))) {
        capacity = 0;
        return error;
    }
    roots = storage.as<int32_t>();
    return 0;
}

void ExtremumList::release() {
    storage.release();
    // Host storage that grow set aside on a worker is given back here.
    outgrown.release();
    roots = nullptr;
    count = capacity = 0;
    byArea = {};
}

void ExtremumList::orderByArea(const ZonePlane& zones) {
    orderedByArea = true;
    byArea.clear();
    // The queue holds entry numbers, not pointers into roots, so it stays valid when grow moves
    // the array.
    for (int32_t entry = 0; entry < count; ++entry) byArea.push(zones.areaOf(roots[entry]), entry);
}

// Brings the entries of the smallest area into bucket 0. A key carries the area in its upper 32
// bits and the entry in its lower 32. With areas 9, 5 and 5 in the lowest filled bucket, last_
// becomes 5 and the keys are spread again, the two 5s going to bucket 0.
void AreaQueue::settle() {
    if (size_ == 0 || !buckets_[0].empty()) return;
    int lowest = 1;
    while (buckets_[lowest].empty()) ++lowest;
    std::vector<uint64_t>& bucket = buckets_[lowest];
    last_ = static_cast<uint32_t>(*std::min_element(bucket.begin(), bucket.end()) >> 32);
    // No key may land in this same bucket again: the push would upset the running loop, and the
    // clear below would drop the key.
    for (uint64_t key : bucket) buckets_[bucketOf(static_cast<uint32_t>(key >> 32))].push_back(key);
    bucket.clear();
}

// Takes out the entries of exactly this area, in ascending entry order; if the smallest area is a
// different one, the result is empty. The answer refers to taken_, which the next call overwrites.
const std::vector<int32_t>& AreaQueue::take(int32_t area) {
    settle();
    taken_.clear();
    if (size_ == 0 || last_ != static_cast<uint32_t>(area)) return taken_;
    std::vector<uint64_t>& bucket = buckets_[0];
    std::sort(bucket.begin(), bucket.end());
    for (uint64_t key : bucket) taken_.push_back(static_cast<int32_t>(key & 0xFFFFFFFFu));
    size_ -= bucket.size();
    bucket.clear();
    return taken_;
}

int16_t ExtremumList::grow() {
    if (capacity >= limit) return kResultOutOfMemory;  // cannot happen: a list holds at most one entry per zone
    // Doubles up to the limit: for 16 pixels the capacities run 5, 10, 16.
    int32_t larger = static_cast<int32_t>(std::min<int64_t>(int64_t(capacity) * 2, limit));
    WorkBuffer bigger;
    // A worker passes no record, so growing there does not draw on the host.
    const FilterRecord* source = onCallingThread ? record : nullptr;
    if (int16_t error = bigger.allocate(source, sizeof(int32_t) * static_cast<size_t>(larger))) return error;
    // roots still points into the old storage, so the copy has to come before the moves below.
    std::memcpy(bigger.data(), roots, sizeof(int32_t) * static_cast<size_t>(count));
    if (storage.fromHost() && !onCallingThread)
        outgrown = std::move(storage);  // only the first storage comes from the host on a worker
    storage = std::move(bigger);
    roots = storage.as<int32_t>();
    capacity = larger;
    return 0;
}

namespace {

// The added 1 keeps the capacity above zero for planes of fewer than four pixels.
int32_t firstListCapacity(size_t pixels) { return static_cast<int32_t>(pixels / 4 + 1); }

}  // namespace

// Has to match what allocate requests, since the worker count is derived from it: one byte per
// pixel for plane, the zone nodes, two more bytes for pass0 and pass1, and both lists at their
// first capacity. Later growth of the lists is not counted.
size_t SieveBuffers::bytesFor(int32_t planeColumns, int32_t planeRows, bool twoPass) {
    const size_t n = static_cast<size_t>(planeColumns) * static_cast<size_t>(planeRows);
    const size_t lists = 2 * sizeof(int32_t) * static_cast<size_t>(firstListCapacity(n));
    return n * (1 + ZonePlane::kBytesPerPixel + (twoPass ? 2 : 0)) + lists;
}

int16_t SieveBuffers::allocate(const FilterRecord* record, int32_t planeColumns, int32_t planeRows, bool twoPass) {
    release();
    columns = planeColumns;
    rows = planeRows;
    const size_t n = static_cast<size_t>(columns) * static_cast<size_t>(rows);
    const int32_t listCapacity = firstListCapacity(n);
    int16_t error = plane.allocate(record, n);
    if (!error) error = zones.allocate(record, n * ZonePlane::kBytesPerPixel);
    if (!error) system::adviseHugePages(zones.data(), zones.size());  // the merges read the nodes at random
    if (!error) error = minima.allocate(record, listCapacity, static_cast<int32_t>(n));
    if (!error) error = maxima.allocate(record, listCapacity, static_cast<int32_t>(n));
    if (!error && twoPass) error = pass0.allocate(record, n);
    if (!error && twoPass) error = pass1.allocate(record, n);
    if (error) release();
    return error;
}

void SieveBuffers::release() {
    plane.release();
    zones.release();
    pass0.release();
    pass1.release();
    minima.release();
    maxima.release();
}

int16_t SieveWorkers::allocate(const FilterRecord* record, int32_t planes, int32_t columns, int32_t rows,
                               bool twoPass) {
    try {
        buffers = std::vector<SieveBuffers>(
            static_cast<size_t>(workerCount(planes, SieveBuffers::bytesFor(columns, rows, twoPass))));
    } catch (const std::bad_alloc&) {
        return kResultOutOfMemory;
    }
    for (SieveBuffers& worker : buffers)
        if (int16_t error = worker.allocate(record, columns, rows, twoPass)) {
            // Also drops the workers whose allocation had already succeeded.
            buffers.clear();
            return error;
        }
    return 0;
}

}  // namespace kivo::sieve
