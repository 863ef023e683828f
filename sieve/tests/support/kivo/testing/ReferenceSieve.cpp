/*
 * Removes small light and dark areas from an 8-bit plane. build groups equal pixels that touch
 * along a side into zones, classify lists the zones whose neighbours are all higher or all lower,
 * and areaLoop merges the listed ones into their neighbours of nearest value, smallest area first.
 * All of them change one shared Plane in place, so the order is fixed: build, classify, areaLoop,
 * with render reading the values out after a loop. A later areaLoop goes on from the zones and
 * lists the earlier one left.
 */
#include "kivo/testing/ReferenceSieve.h"

#include <algorithm>
#include <cstdlib>
#include <set>

namespace kivo::testing {

namespace {

// A zone is known by its root pixel, where both chains begin; -1 ends a chain. After build, link
// holds the root's index in each member, the root included. classify turns the root's link into
// minus the zone's area, so a negative link marks a root.
struct Node {
    int value = 0;
    // Bit d is set where the neighbour at offsets[d] lies in another zone. classify and merge
    // clear the bits that lead to a zone they have already met.
    int edges = 0;
    int link = 0;
    int nextMember = -1;
    int nextBoundary = -1;
};

struct Entry {
    int root;
    int next;
};

struct List {
    std::vector<Entry> entries;
    // 0 when nothing is listed. Otherwise a lower bound, since a listed zone may have grown
    // through a merge begun from the other list.
    int minArea = 0;
};

struct Plane {
    int columns, rows, n;
    std::vector<Node> nodes;
    // Left and right are 0 and 1, up and down 2 and 3, so d ^ 1 is the opposite direction.
    int offsets[4];
    std::set<int> set;
    std::vector<int> boundaryEnd;  // the last pixel of each root's boundary list

    Plane(int c, int r)
        : columns(c), rows(r), n(c * r), nodes(static_cast<size_t>(c) * r), offsets{-1, 1, -c, c},
          boundaryEnd(static_cast<size_t>(c) * r) {}

    // Ask this before adding offsets[d]: in a plane 4 wide, pixel 3 plus 1 is pixel 4, which
    // starts the next row and is no neighbour.
    bool inside(int pixel, int d) const {
        int row = pixel / columns, column = pixel % columns;
        switch (d) {
            case 0: return column > 0;
            case 1: return column + 1 < columns;
            case 2: return row > 0;
            default: return row + 1 < rows;
        }
    }
    // One step is enough, because join points each member it moves straight at the new root.
    int root(int pixel) const { return nodes[pixel].link < 0 ? pixel : nodes[pixel].link; }
    bool inSet(int zone) const { return set.count(zone) != 0; }
};

// Works in place, so a pixel is compared with the new values to its left and above and the old
// ones to its right and below. Among 10, 20 and 30, a 90 becomes 30 unless kind is 'c', and a 5
// becomes 10 unless kind is 'o'.
void prePass(std::vector<uint8_t>& p, int columns, int rows, uint8_t kind) {
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) {
            std::vector<int> around;
            if (c > 0) around.push_back(p[r * columns + c - 1]);
            if (c + 1 < columns) around.push_back(p[r * columns + c + 1]);
            if (r > 0) around.push_back(p[(r - 1) * columns + c]);
            if (r + 1 < rows) around.push_back(p[(r + 1) * columns + c]);
            if (around.empty()) continue;
            int v = p[r * columns + c];
            int hi = *std::max_element(around.begin(), around.end());
            int lo = *std::min_element(around.begin(), around.end());
            if (v > hi && kind != 'c')
                p[r * columns + c] = static_cast<uint8_t>(hi);
            else if (!(v > hi) && v < lo && kind != 'o')
                p[r * columns + c] = static_cast<uint8_t>(lo);
        }
}

void build(Plane& z, const std::vector<uint8_t>& p) {
    std::vector<bool> visited(z.n, false);
    std::vector<int> from(z.n, -1);
    for (int i = 0; i < z.n; ++i) z.nodes[i].value = p[i];
    for (int i = 0; i < z.n; ++i) {
        if (visited[i]) continue;
        visited[i] = true;
        z.nodes[i].link = i;
        int tail = i;
        // The member list is also the queue of the flood fill: pixels appended at tail are reached
        // later by this same loop.
        for (int q = i; q != -1; q = z.nodes[q].nextMember) {
            for (int d = 0; d < 4; ++d) {
                if (!z.inside(q, d) || d == from[q]) continue;
                int nb = q + z.offsets[d];
                // The root is the first pixel of its zone in scan order; an equal pixel to its
                // left or above would already have claimed it.
                bool forMembers = q != i || d == 1 || d == 3;
                if (p[nb] == p[q]) {
                    if (forMembers && !visited[nb]) {
                        visited[nb] = true;
                        from[nb] = d ^ 1;  // the way back
                        z.nodes[nb].link = i;
                        z.nodes[tail].nextMember = nb;
                        tail = nb;
                    }
                } else {
                    z.nodes[q].edges |= 1 << d;
                }
            }
        }
    }
}

void classify(Plane& z, List& minima, List& maxima, uint8_t kind) {
    minima = List{};
    maxima = List{};
    for (int i = 0; i < z.n; ++i) {
        if (z.nodes[i].link != i) continue;
        int area = 0;
        for (int q = i; q != -1; q = z.nodes[q].nextMember) ++area;
        // Kind 'm' keeps one-pixel zones off both lists. They can still be merged into as
        // neighbours, so area and boundary list must be set here too.
        if (kind == 'm' && area == 1) {
            z.nodes[i].link = -1;
            z.nodes[i].nextBoundary = -1;
            z.boundaryEnd[i] = i;
            continue;
        }
        z.set.clear();
        bool higher = false, lower = false;
        int last = i;
        z.nodes[i].nextBoundary = -1;
        for (int q = i; q != -1; q = z.nodes[q].nextMember) {
            for (int d = 0; d < 4; ++d) {
                if (!(z.nodes[q].edges & (1 << d))) continue;
                int r = z.root(q + z.offsets[d]);
                if (z.inSet(r)) {
                    z.nodes[q].edges &= ~(1 << d);
                    continue;
                }
                z.set.insert(r);
                if (z.nodes[r].value > z.nodes[i].value)
                    higher = true;
                else
                    lower = true;
            }
            // The root heads the boundary list even with no edge of its own; other members need an
            // edge that is still set.
            if (q != i && z.nodes[q].edges) {
                z.nodes[last].nextBoundary = q;
                z.nodes[q].nextBoundary = -1;
                last = q;
            }
        }
        z.nodes[i].link = -area;
        z.boundaryEnd[i] = last;
        // A zone with both higher and lower neighbours is not listed, nor is one that fills the
        // plane and has none.
        List* list = higher && !lower ? &minima : lower && !higher ? &maxima : nullptr;
        if (!list) continue;
        if (!list->entries.empty()) list->entries.back().next = static_cast<int>(list->entries.size());
        list->entries.push_back(Entry{i, -1});
        if (list->minArea == 0 || area < list->minArea) list->minArea = area;
    }
}

// Moves all of other into root, whose value stands. Links add up as negative areas: -5 and -3 give
// -8. This must come first, as the walk then overwrites other's link with the root's index.
void join(Plane& z, int root, int other) {
    z.nodes[root].link += z.nodes[other].link;
    int lastMember = other;
    for (int q = other; q != -1; q = z.nodes[q].nextMember) {
        z.nodes[q].link = root;
        lastMember = q;
    }
    z.nodes[lastMember].nextMember = z.nodes[root].nextMember;
    z.nodes[root].nextMember = other;
    // Edges between the two zones stay set here; the next merge of the joined zone clears them,
    // because its set starts with the zone itself.
    z.nodes[z.boundaryEnd[root]].nextBoundary = other;
    z.boundaryEnd[root] = z.boundaryEnd[other];
}

// Gives the zone the value of its nearest neighbours and joins them, returning the new area, or 0
// when it is no longer an extremum or has no neighbours. A zone of 10 beside 40, 25 and 25 becomes
// 25 and takes in both zones of 25.
int merge(Plane& z, int zone) {
    const int v = z.nodes[zone].value;
    z.set = {zone};
    std::vector<int> lower, higher;
    int maxLow = -1, minHigh = 256;
    int previous = -1;
    for (int b = zone; b != -1;) {
        int next = z.nodes[b].nextBoundary;
        for (int d = 0; d < 4; ++d) {
            if (!(z.nodes[b].edges & (1 << d))) continue;
            int r = z.root(b + z.offsets[d]);
            if (z.inSet(r)) {
                z.nodes[b].edges &= ~(1 << d);
                continue;
            }
            z.set.insert(r);
            int w = z.nodes[r].value;
            if (w > v) {
                if (w < minHigh) {
                    minHigh = w;
                    // A nearer value starts the targets afresh; at most 256 zones of that value
                    // are joined in one call.
                    higher.assign(1, r);
                } else if (w == minHigh && higher.size() < 256) {
                    higher.push_back(r);
                }
            } else {
                if (w > maxLow) {
                    maxLow = w;
                    lower.assign(1, r);
                } else if (w == maxLow && lower.size() < 256) {
                    lower.push_back(r);
                }
            }
        }
        // Members without edges leave the boundary list, but the root must stay as its head.
        if (b != zone && z.nodes[b].edges == 0)
            z.nodes[previous].nextBoundary = next;
        else
            previous = b;
        b = next;
    }
    z.boundaryEnd[zone] = previous;
    if (maxLow == -1 && minHigh == 256) return 0;
    // An equal neighbour can be left over when an earlier merge reached the 256 limit. maxLow is
    // then v, and the two are joined even with higher neighbours around.
    if (maxLow != -1 && minHigh != 256 && maxLow != v) return 0;
    int value = maxLow == -1 ? minHigh : maxLow;
    const std::vector<int>& targets = maxLow == -1 ? higher : lower;
    z.nodes[zone].value = value;
    int g = zone;
    for (int t : targets) {
        // The larger zone stays the root, so join relabels the smaller one. From area 2 with
        // targets of 5 and 3, the 5 becomes root with 7, then takes the 3 and makes 10.
        if (-z.nodes[t].link > -z.nodes[g].link) {
            join(z, t, g);
            g = t;
        } else {
            join(z, g, t);
        }
    }
    return -z.nodes[g].link;
}

// Merges the listed zones of area a and works out minArea again from the entries that stay. Both
// lists may be due at once; they are then walked in turns, one entry from each, and a merge from
// one can absorb a zone of the other.
void step(Plane& z, List& minima, List& maxima, int a, uint8_t k) {
    bool useMin = k != 'o' && minima.minArea == a;
    bool useMax = k != 'c' && maxima.minArea == a;
    if (useMin) minima.minArea = 0;
    if (useMax) maxima.minArea = 0;
    struct Walk {
        List& list;
        bool active;
        int current = -1, previous = -1;
        void start() {
            if (!active || list.entries.empty()) {
                current = -1;
                return;
            }
            current = 0;
            if (list.entries[0].root == -1) {
                previous = 0;
                current = list.entries[0].next;
            }
        }
    };
    Walk walks[2] = {{minima, useMin}, {maxima, useMax}};
    for (Walk& w : walks) w.start();
    for (;;) {
        bool any = false;
        for (Walk& w : walks) {
            if (w.current == -1) continue;
            any = true;
            Entry& e = w.list.entries[w.current];
            int next = e.next;
            // A link that is not negative means the zone was absorbed since it was listed, so its
            // entry goes.
            int s = z.nodes[e.root].link < 0 ? -z.nodes[e.root].link : 0;
            bool remove = false;
            if (s == 0) {
                remove = true;
            } else if (s <= a) {
                int r = merge(z, e.root);
                if (r > 0) {
                    e.root = z.root(e.root);
                    s = r;
                } else {
                    remove = true;
                }
            }
            if (remove) {
                // Entry 0 is where each walk begins, so it is only marked dead and keeps its next;
                // later entries are unlinked.
                if (w.current == 0)
                    e.root = -1;
                else
                    w.list.entries[w.previous].next = next;
            } else {
                if (w.list.minArea == 0 || s < w.list.minArea) w.list.minArea = s;
                w.previous = w.current;
            }
            if (w.current == 0 && remove) w.previous = 0;
            w.current = next;
        }
        if (!any) break;
    }
}

void areaLoop(Plane& z, List& minima, List& maxima, int limit, uint8_t k) {
    for (;;) {
        // 0 stands for an empty list, so it must not win the minimum: areas 0 and 5 give 5, areas
        // 3 and 5 give 3.
        int a;
        if (k == 'o')
            a = maxima.minArea;
        else if (k == 'c')
            a = minima.minArea;
        else if (minima.minArea == 0 || maxima.minArea == 0)
            a = std::max(minima.minArea, maxima.minArea);
        else
            a = std::min(minima.minArea, maxima.minArea);
        // An extremum as large as the plane has no neighbours left to merge with.
        if (a <= 0 || a > limit || a >= z.n) break;
        if (k == 'M') {
            step(z, minima, maxima, a, 'o');
            step(z, minima, maxima, a, 'c');
        } else if (k == 'N') {
            step(z, minima, maxima, a, 'c');
            step(z, minima, maxima, a, 'o');
        } else {
            step(z, minima, maxima, a, k);
        }
    }
}

std::vector<uint8_t> render(const Plane& z) {
    std::vector<uint8_t> out(z.n);
    for (int i = 0; i < z.n; ++i) out[i] = static_cast<uint8_t>(z.nodes[z.root(i)].value);
    return out;
}

}  // namespace

std::vector<uint8_t> referenceSieve(std::vector<uint8_t> plane, int32_t columns, int32_t rows,
                                    const ReferenceSettings& s) {
    Plane z(columns, rows);
    List minima, maxima;
    if (s.smallArea >= 1) prePass(plane, columns, rows, s.smallKind);
    build(z, plane);
    // Without the pre-pass 'c' is passed, which lists one-pixel zones like any others.
    classify(z, minima, maxima, s.smallArea >= 1 ? s.smallKind : 'c');
    if (s.mode != 's' && s.mode != 'b') {
        areaLoop(z, minima, maxima, s.area, s.kind);
        return render(z);
    }
    areaLoop(z, minima, maxima, s.smallArea, s.smallKind);
    std::vector<uint8_t> p0 = render(z);
    areaLoop(z, minima, maxima, s.area, s.kind);
    std::vector<uint8_t> p1 = render(z);
    std::vector<uint8_t> out(z.n);
    for (int i = 0; i < z.n; ++i) {
        // Mode 's' puts the detail lost by the first loop back on the second result: 200, 180 and
        // 90 give 110. Otherwise the difference of the two results is halved around 128: 180 and
        // 90 give 173, and the range is 1 to 255.
        int v = s.mode == 's' ? std::min(std::abs(plane[i] - p0[i] + p1[i]), 255) : 128 + (p0[i] - p1[i]) / 2;
        out[i] = static_cast<uint8_t>(v);
    }
    return out;
}

}  // namespace kivo::testing
