// The sieve benchmark's peer: area opening and area closing of one 8-bit
// plane through a max-tree built by flooding, 4-connectivity.
//
// The max-tree (Salembier, Oliveras and Garrido, "Antiextensive connected
// operators for image and sequence processing", IEEE TIP 7(4), 1998) holds
// the connected components of every upper level set {f ≥ h}, each nested in
// the one of the next lower level. It is built here by flooding with a
// hierarchical queue of 256 levels and a stack of the components still open,
// in the non-recursive form of Nistér and Stewénius ("Linear time maximally
// stable extremal regions", ECCV 2008), which Carlinet and Géraud compare
// with the other tree algorithms ("A comparative review of component tree
// computation algorithms", IEEE TIP 23(9), 2014). The area opening is then
// the direct rule of scikit-image's area_opening and of Pylene's
// area_filter: a node of fewer than `threshold` pixels takes the level of
// its nearest ancestor that has at least that many; the root always stays.
// The area closing is the opening of the negated plane (a min-tree).
//
// Work and memory do not depend on the threshold: one flood, one pass over
// the nodes, one over the pixels; 16 bytes a pixel beside the planes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace kivo::bench {

class MaxTreeAreaFilter {
public:
    // out = the area opening (removeLight) or closing of plane, columns × rows:
    // every bright (or dark) connected component of fewer than `threshold`
    // pixels flattened to its surroundings.
    void filter(const uint8_t* plane, uint8_t* out, int32_t columns, int32_t rows, int32_t threshold,
                bool removeLight) {
        const int32_t n = columns * rows;
        if (n == 0) return;
        flip_ = removeLight ? 255 : 0;  // the flood visits low g = flip ^ f first: the leaves
        prepare(n);
        flood(plane, columns, rows);
        filterNodes(plane, out, n, threshold);
    }

private:
    static constexpr int32_t kNone = -1;
    static constexpr int kLevels = 256;

    struct Component {
        int32_t canonical;  // its first pixel, which names it in parent_
        int32_t area;
        int level;  // in g = flip ^ f; kLevels for the sentinel below every component
    };

    void prepare(int32_t n) {
        parent_.assign(static_cast<size_t>(n), kNone);  // kNone: not yet reached
        queueNext_.resize(static_cast<size_t>(n));
        area_.resize(static_cast<size_t>(n));
        order_.clear();
        order_.reserve(static_cast<size_t>(n));
        for (int32_t& head : queueHead_) head = kNone;
        for (uint64_t& word : queueLevels_) word = 0;
        stack_.clear();
    }

    int levelOf(const uint8_t* plane, int32_t pixel) const { return flip_ ^ plane[pixel]; }

    void push(int32_t pixel, int level) {
        queueNext_[static_cast<size_t>(pixel)] = queueHead_[level];
        queueHead_[level] = pixel;
        queueLevels_[level >> 6] |= uint64_t(1) << (level & 63);
    }
    // The lowest level waiting, and one pixel of it; false when the queue is empty.
    bool pop(int32_t& pixel, int& level) {
        for (int word = 0; word < kLevels / 64; ++word)
            if (queueLevels_[word]) {
                level = word * 64 + __builtin_ctzll(queueLevels_[word]);
                pixel = queueHead_[level];
                queueHead_[level] = queueNext_[static_cast<size_t>(pixel)];
                if (queueHead_[level] == kNone) queueLevels_[word] &= ~(uint64_t(1) << (level & 63));
                return true;
            }
        return false;
    }

    // The component on top is finished: it becomes a node whose parent is
    // the component below, or a new one at `level` (first pixel `next`)
    // when the one below lies higher.
    void closeTop(int level, int32_t next) {
        const Component top = stack_.back();
        stack_.pop_back();
        order_.push_back(top.canonical);
        area_[static_cast<size_t>(top.canonical)] = top.area;
        if (level < stack_.back().level) {
            parent_[static_cast<size_t>(top.canonical)] = next;
            stack_.push_back({next, top.area, level});
        } else {
            parent_[static_cast<size_t>(top.canonical)] = stack_.back().canonical;
            stack_.back().area += top.area;
        }
    }

    void flood(const uint8_t* plane, int32_t columns, int32_t rows) {
        stack_.push_back({kNone, 0, kLevels});
        int32_t current = 0;
        int level = levelOf(plane, current);
        parent_[0] = 0;  // reached; the real parent is written when the pixel joins its component
        stack_.push_back({current, 0, level});
        for (;;) {
            // Explore the current pixel's neighbours; descend into the first lower one.
            const int32_t row = current / columns, column = current - row * columns;
            const int32_t neighbours[4] = {column > 0 ? current - 1 : kNone,
                                           column + 1 < columns ? current + 1 : kNone,
                                           row > 0 ? current - columns : kNone,
                                           row + 1 < rows ? current + columns : kNone};
            bool descended = false;
            for (int32_t neighbour : neighbours) {
                if (neighbour == kNone || parent_[static_cast<size_t>(neighbour)] != kNone) continue;
                parent_[static_cast<size_t>(neighbour)] = neighbour;
                const int neighbourLevel = levelOf(plane, neighbour);
                if (neighbourLevel >= level) {
                    push(neighbour, neighbourLevel);
                    continue;
                }
                push(current, level);
                current = neighbour;
                level = neighbourLevel;
                stack_.push_back({current, 0, level});
                descended = true;
                break;
            }
            if (descended) continue;
            // The pixel joins the component of its level.
            Component& top = stack_.back();
            if (current != top.canonical) parent_[static_cast<size_t>(current)] = top.canonical;
            ++top.area;
            int32_t next;
            int nextLevel;
            if (!pop(next, nextLevel)) break;
            // A pixel pushed back on the way down comes again: its neighbours
            // not yet reached are explored, then it joins.
            while (nextLevel > stack_.back().level) closeTop(nextLevel, next);
            current = next;
            level = nextLevel;
        }
        while (stack_.size() > 2) closeTop(kLevels, kNone);
        const Component root = stack_.back();
        parent_[static_cast<size_t>(root.canonical)] = root.canonical;
        area_[static_cast<size_t>(root.canonical)] = root.area;
        order_.push_back(root.canonical);
    }

    void filterNodes(const uint8_t* plane, uint8_t* out, int32_t n, int32_t threshold) {
        // Nodes from the root down: each ancestor is settled before its children.
        for (auto node = order_.rbegin(); node != order_.rend(); ++node) {
            const size_t c = static_cast<size_t>(*node);
            const size_t up = static_cast<size_t>(parent_[c]);
            out[c] = (up == c || area_[c] >= threshold) ? plane[c] : out[up];
        }
        for (int32_t p = 0; p < n; ++p) {
            const size_t c = static_cast<size_t>(parent_[static_cast<size_t>(p)]);
            if (plane[c] == plane[p] && c != static_cast<size_t>(p)) out[p] = out[c];
        }
    }

    int flip_ = 0;
    std::vector<int32_t> parent_;
    std::vector<int32_t> queueNext_;
    std::vector<int32_t> area_;
    std::vector<int32_t> order_;
    std::vector<Component> stack_;
    int32_t queueHead_[kLevels];
    uint64_t queueLevels_[kLevels / 64];
};

}  // namespace kivo::bench
