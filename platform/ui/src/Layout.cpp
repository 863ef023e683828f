/*
 * Moves or stretches a rectangle by a growth in size, according to its anchored edges, with the
 * same rule for both axes.
 */
#include "kivo/ui/Layout.h"

namespace kivo::ui {

namespace {

// One axis: the span [low, high) after growth.
void anchorSpan(int32_t& low, int32_t& high, bool nearEdge, bool farEdge, int32_t growth) {
    // For [10, 30) and growth 9: both edges give [10, 39), near alone [10, 30), far alone [19,
    // 39), neither [14, 34).
    if (farEdge) high += growth;
    if (nearEdge) return;
    low += farEdge ? growth : growth / 2;
    if (!farEdge) high += growth / 2;
}

}  // namespace

Rect anchoredRect(const Rect& base, uint32_t anchors, Size growth) {
    Rect rect = base;
    anchorSpan(rect.left, rect.right, anchors & kAnchorLeft, anchors & kAnchorRight, growth.width);
    anchorSpan(rect.top, rect.bottom, anchors & kAnchorTop, anchors & kAnchorBottom, growth.height);
    return rect;
}

}  // namespace kivo::ui
