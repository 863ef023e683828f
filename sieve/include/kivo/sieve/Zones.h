// The data of the sieve: one zone node per pixel, the two extremum lists and
// the neighbour set, and the buffers that hold them for one plane.
//
// A zone is a 4-connected set of pixels that render with one grey level. Its
// root is one of its pixels, found from any other pixel through the links.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <utility>
#include <vector>

#include "kivo/framework/ImageHelpers.h"
#include "kivo/framework/Workers.h"
#include "kivo/pluginapi/PluginApi.h"

namespace kivo::sieve {

// Edge bits of a node: directions in which the pixel touches another zone.
enum EdgeBit : uint8_t { kEdgeLeft = 1, kEdgeRight = 2, kEdgeUp = 4, kEdgeDown = 8 };
inline constexpr uint8_t kEdgeBits = 0x0F;
// Bit 6 of a root's edges: the zone may touch a zone of its own value.
inline constexpr uint8_t kMayTouchEqual = 0x40;
// Bit 5 of a root's edges: the zone's neighbours are kept in a neighbour list
// (NeighbourLists), and its next names the list's last chunk.
inline constexpr uint8_t kHasList = 0x20;
inline constexpr int kDirections = 4;

// The zone data of one plane: one node of 12 bytes per pixel, indexed by
// pixel (index = row × columns + column). The scans are bound by memory
// latency, so everything a scan reads of a pixel sits in one node: the pixel's
// ring successor beside its edge bits, and at a root the area beside the
// value and the neighbour-set mark. Pixels left and right of a node usually
// share its cache line.
//
//   link    at a root, minus the zone's area; elsewhere a pixel of the same
//           zone nearer its root (a union-find forest: zones are joined by
//           linking one root under the other, and lookups halve the paths
//           they follow).
//   next    while zones are built and classified: the next member of the
//           zone, −1 at the end, the list starting at the root. Classification
//           turns it zone by zone into the zone's boundary list: the root,
//           then the pixels that carry edge bits, in list order. That
//           list is kept as a ring so that two lists join in constant time:
//           the root holds the ring's last pixel (−1 when the root is alone),
//           each other pixel the next one, and the last pixel the first one
//           after the root. A zone with a neighbour list (kHasList) leaves
//           its boundary list behind: its root holds the list's last chunk.
//   value   the grey level; meaningful at a zone's root.
//   edges   low four bits the EdgeBit directions to another zone; while a
//           merge runs, bit 7 of a root marks its zone as a member of the
//           neighbour set, bit 5 (kHasList) a zone with a neighbour list.
//           Bit 6 of a root (kMayTouchEqual) marks a zone that
//           may have a neighbour of its own value. Zone building makes zones
//           maximal, and a merge joins every neighbour of the value it moves
//           to, so neighbouring zones differ in value except where a merge
//           stopped at its limit of targets: that merge marks the union and
//           the equal zones it left behind, and a union carries the mark of
//           every zone it joins, so that a zone without it has no neighbour
//           of its own value.
struct ZoneNode {
    int32_t link;
    int32_t next;
    uint8_t value;
    uint8_t edges;
};

struct ZonePlane {
    ZoneNode* nodes = nullptr;
    int32_t columns = 0;
    int32_t rows = 0;
    int32_t offsets[kDirections] = {};  // in edge-bit order: left, right, up, down
    static constexpr size_t kBytesPerPixel = sizeof(ZoneNode);

    ZonePlane() = default;
    // Lays the nodes out in storage of kBytesPerPixel × columns × rows bytes.
    ZonePlane(void* storage, int32_t planeColumns, int32_t planeRows)
        : nodes(static_cast<ZoneNode*>(storage)), columns(planeColumns), rows(planeRows),
          offsets{-1, 1, -planeColumns, planeColumns} {}
    int32_t pixels() const { return columns * rows; }
    bool isRoot(int32_t pixel) const { return nodes[pixel].link < 0; }
    // Follows the links to the root and halves the path on the way: every
    // lookup rewrites the links it passes, so that later ones are shorter.
    int32_t findRoot(int32_t pixel) {
        while (nodes[pixel].link >= 0) {
            const int32_t parent = nodes[pixel].link;
            const int32_t grandparent = nodes[parent].link;
            if (grandparent < 0) return parent;
            nodes[pixel].link = grandparent;
            pixel = grandparent;
        }
        return pixel;
    }
    int32_t areaOf(int32_t root) const { return -nodes[root].link; }
    bool mayTouchEqual(int32_t root) const { return nodes[root].edges & kMayTouchEqual; }
    void markMayTouchEqual(int32_t root) { nodes[root].edges |= kMayTouchEqual; }
    // Starts loading what the neighbour scan of pixel reads first: its node
    // and the nodes above and below it (left and right share the cache line).
    void prefetchScan(int32_t pixel) const {
        __builtin_prefetch(nodes + pixel);
        if (pixel >= columns) __builtin_prefetch(nodes + (pixel - columns));
        if (pixel < pixels() - columns) __builtin_prefetch(nodes + (pixel + columns));
    }
};

// The zones that are regional minima (or maxima), in the order the sieve
// visits them, with the smallest area among them (0 when not known or empty).
// Entries are never added once classified, only dropped or renamed, so the
// list is an array compacted as it is walked.
//
// A list that is only ever walked on its own (never alternately with the
// other, as kind 'm' walks them) may be ordered by area instead: a step at
// area a then visits just the entries last seen with area a, in list order,
// and leaves the rest alone (byArea holds each entry's index in roots under
// the area it was last seen with). A step merges exactly the
// entries the whole walk would, in the same order: an entry's area only
// grows, so no entry of area a hides behind a larger key; an entry that
// has grown since is moved to its new area, one whose zone was swallowed is
// dropped when its key comes up. Its minArea may then be below every live
// area; the step at such an area merges nothing.
//
// The storage grows when the classification needs more than its first
// capacity of n / 4 + 1 entries: through the host's buffer services on the
// thread the host called, from the heap on a worker, which keeps the host's
// buffer it outgrew for the calling thread to release. byArea takes its
// storage from the process heap and keeps it from plane to plane.
// The entries of a list ordered by area, as a radix heap: the areas taken
// out never shrink, so an entry waits in the bucket of the highest bit in
// which its area differs from the last area taken, and moves down only when
// its bucket is the lowest left. A move is a sequential copy, where a binary
// heap of millions of entries misses the cache at each of its levels.
class AreaQueue {
public:
    void clear() {
        for (std::vector<uint64_t>& bucket : buckets_) bucket.clear();
        last_ = 0;
        size_ = 0;
    }
    // An entry of the given area, at least the last area taken.
    void push(int32_t area, int32_t entry) {
        buckets_[bucketOf(static_cast<uint32_t>(area))].push_back(uint64_t(uint32_t(area)) << 32 | uint32_t(entry));
        ++size_;
    }
    // The smallest area held, 0 when empty.
    int32_t minArea() {
        settle();
        return size_ ? static_cast<int32_t>(last_) : 0;
    }
    // Takes out the entries of the given area when it is the smallest held,
    // in entry order; they stay readable until the next take.
    const std::vector<int32_t>& take(int32_t area);

private:
    static constexpr int kBuckets = 33;
    int bucketOf(uint32_t area) const { return area == last_ ? 0 : 32 - __builtin_clz(area ^ last_); }
    // Brings the smallest area into bucket 0.
    void settle();

    std::vector<uint64_t> buckets_[kBuckets];
    std::vector<int32_t> taken_;
    uint32_t last_ = 0;
    size_t size_ = 0;
};

struct ExtremumList {
    const FilterRecord* record = nullptr;
    WorkBuffer storage;
    WorkBuffer outgrown;
    bool onCallingThread = true;
    int32_t* roots = nullptr;
    int32_t count = 0;
    int32_t capacity = 0;
    int32_t limit = 0;  // no list needs more entries than the plane has pixels
    int32_t minArea = 0;
    bool orderedByArea = false;
    AreaQueue byArea;

    int16_t allocate(const FilterRecord* record, int32_t firstCapacity, int32_t largestCapacity);
    void release();
    void clear() { count = 0, minArea = 0, orderedByArea = false; }
    // Orders the classified entries by area, their areas read from zones.
    void orderByArea(const ZonePlane& zones);
    // Appends a root, growing the storage when full; 0 or the allocation's error.
    int16_t append(int32_t root) {
        if (count == capacity) {
            if (int16_t error = grow()) return error;
        }
        roots[count++] = root;
        return 0;
    }
    void lowerMinArea(int32_t area) {
        if (minArea == 0 || area < minArea) minArea = area;
    }

private:
    int16_t grow();
};

// The neighbours of the zones that have outgrown their boundary lists: one
// list per zone of references to pixels of its neighbouring zones, in the
// order its boundary meets them, kept through merges as the boundary lists
// are (the union's list is the root's followed by the other's). A merge scan
// reads the references one after another and loads their roots ahead, where
// a boundary walk waits on each pixel in turn. The references sit in chunks
// of one cache line, joined in a ring like the boundary list: the root holds
// the last chunk, whose next is the first. The chunks come from one array that
// grows and is kept from plane to plane; a scan gives back the chunks it
// empties, which later lists reuse.
class NeighbourLists {
public:
    static constexpr int kReferences = 14;
    struct Chunk {
        int32_t next;
        int32_t count;
        int32_t references[kReferences];
    };

    void clear() {
        chunks_.clear();
        free_ = -1;
    }
    Chunk& operator[](int32_t chunk) { return chunks_[static_cast<size_t>(chunk)]; }
    // An empty list: one chunk in a ring of its own.
    int32_t create() {
        int32_t chunk = free_;
        if (chunk >= 0) {
            free_ = (*this)[chunk].next;
        } else {
            if (chunks_.size() >= static_cast<size_t>(INT32_MAX)) throw std::bad_alloc();
            chunk = static_cast<int32_t>(chunks_.size());
            chunks_.emplace_back();
        }
        (*this)[chunk].next = chunk;
        (*this)[chunk].count = 0;
        return chunk;
    }
    // Appends a reference to the list whose last chunk is tail; answers the
    // last chunk.
    int32_t append(int32_t tail, int32_t reference) {
        if ((*this)[tail].count == kReferences) {
            const int32_t chunk = create();
            (*this)[chunk].next = (*this)[tail].next;
            (*this)[tail].next = chunk;
            tail = chunk;
        }
        Chunk& last = (*this)[tail];
        last.references[last.count++] = reference;
        return tail;
    }
    // Joins list b after list a (given by their last chunks); answers the
    // last chunk of the whole.
    int32_t join(int32_t aTail, int32_t bTail) {
        std::swap((*this)[aTail].next, (*this)[bTail].next);
        return bTail;
    }
    // Gives back the chunks first … last, a chain.
    void release(int32_t first, int32_t last) {
        (*this)[last].next = free_;
        free_ = first;
    }

private:
    std::vector<Chunk> chunks_;
    int32_t free_ = -1;
};

// The set of zones already met during one merge. A member's root carries the
// mark bit, so membership is one read; the roots marked are remembered, in
// the order met, so that the reset clears exactly them. Its storage grows with
// the largest set met and is reused, so merges do not allocate (std::bad_alloc
// reaches the driver, which answers −108). It carries the plane's neighbour
// lists, which the merges keep.
class NeighbourSet {
public:
    static constexpr uint8_t kMark = 0x80;

    bool contains(const ZoneNode* nodes, int32_t root) const { return nodes[root].edges & kMark; }
    void insert(ZoneNode* nodes, int32_t root) {
        nodes[root].edges |= kMark;
        marked_.push_back(root);
    }
    void reset(ZoneNode* nodes) {
        for (int32_t root : marked_) nodes[root].edges &= static_cast<uint8_t>(~kMark);
        marked_.clear();
    }
    const std::vector<int32_t>& met() const { return marked_; }

    NeighbourLists lists;  // emptied when a plane's zones are built

private:
    std::vector<int32_t> marked_;
};

// Everything the sieve of one plane needs, allocated once per run and reused
// plane after plane: the working plane, the zone arrays, both extremum lists, and
// for the two-pass modes the renderings of pass 0 and pass 1. Buffers come
// from the host's buffer services when offered, else from the heap, and go
// back when the buffers are released or dropped.
struct SieveBuffers {
    int32_t columns = 0;
    int32_t rows = 0;
    WorkBuffer plane;
    WorkBuffer zones;
    WorkBuffer pass0;
    WorkBuffer pass1;
    ExtremumList minima;
    ExtremumList maxima;
    NeighbourSet neighbours;

    // The bytes allocate obtains at first (the extremum lists may grow).
    static size_t bytesFor(int32_t planeColumns, int32_t planeRows, bool twoPass);
    // Answers 0, −108 or the host's allocate error; on failure nothing is held.
    int16_t allocate(const FilterRecord* record, int32_t planeColumns, int32_t planeRows, bool twoPass);
    void release();

    ZonePlane zonePlane() { return ZonePlane(zones.data(), columns, rows); }
    uint8_t* workingPlane() { return plane.data(); }
    // Where the lists may grow: the thread that runs the next plane.
    void runOn(const RunHost& host) { minima.onCallingThread = maxima.onCallingThread = !host.meeting; }
};

// The buffers of the workers that sieve the planes of one run, one
// SieveBuffers each, obtained on the calling thread before they start.
struct SieveWorkers {
    std::vector<SieveBuffers> buffers;

    // As many workers as workerCount allows for `planes` planes of
    // columns × rows. Answers 0, −108 or the host's allocate error; on
    // failure nothing is held.
    int16_t allocate(const FilterRecord* record, int32_t planes, int32_t columns, int32_t rows, bool twoPass);
    int32_t count() const { return static_cast<int32_t>(buffers.size()); }
};

}  // namespace kivo::sieve
