// Controls anchored to the edges of a window that the user resizes: each
// keeps its distance to the edges it is anchored to as the window grows
// beyond its smallest size.
#pragma once

#include <cstdint>

#include "kivo/ui/Window.h"

namespace kivo::ui {

// On each axis: anchored to both edges, the control stretches with the
// growth; to the far edge only (right, bottom), it moves by the growth; to
// the near edge only, it stays; to neither, it moves by half the growth
// (it keeps its place at the middle).
enum Anchor : uint32_t {
    kAnchorLeft = 1u << 0,
    kAnchorTop = 1u << 1,
    kAnchorRight = 1u << 2,
    kAnchorBottom = 1u << 3,
};

// base: the control's rectangle at the window's smallest size.
KIVO_UI_API Rect anchoredRect(const Rect& base, uint32_t anchors, Size growth);

}  // namespace kivo::ui
