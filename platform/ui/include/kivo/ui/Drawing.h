// Painting. Every dialog and frame window has a canvas the size of its
// client area on which its procedure paints when it receives the paint
// message; the controls are drawn over it. Invalidating a part of the canvas
// asks for a paint message, sent once the current input has been handled.
#pragma once

#include <cstdint>

#include "kivo/ui/Window.h"

namespace kivo::ui {

struct Colour {
    uint8_t red = 0, green = 0, blue = 0;
};

enum class SystemColour { face, menu, window, text, highlight, highlightText, shadow, light };
KIVO_UI_API Colour systemColour(SystemColour which);

// Asks for a paint message; erase fills the area with the face colour first.
// A null rect stands for the whole client area.
KIVO_UI_API void invalidateRect(WindowHandle window, const Rect* rect, bool erase);
// Sends the paint message now when something is invalid.
KIVO_UI_API void updateWindow(WindowHandle window);

// A drawing context: the canvas of a window, clipped to its client area.
struct DrawingContext;
// Inside the paint message: the context, and the invalid area to repaint.
KIVO_UI_API DrawingContext* beginPaint(WindowHandle window, Rect* invalidArea);
KIVO_UI_API void endPaint(WindowHandle window);
// Outside the paint message.
KIVO_UI_API DrawingContext* getDrawingContext(WindowHandle window);
KIVO_UI_API WindowHandle drawingContextWindow(const DrawingContext* context);

KIVO_UI_API void fillRect(DrawingContext* context, const Rect& rect, Colour colour);
// A one-pixel frame just inside rect.
KIVO_UI_API void frameRect(DrawingContext* context, const Rect& rect, Colour colour);
// Draws width × height pixels whose top-left is at (x, y). Pixel (c, r) is
// at data + r × rowStride + c × pixelStride: one grey byte when pixelStride
// is 1 or 2, else red, green and blue.
KIVO_UI_API void drawPixels(DrawingContext* context, int32_t x, int32_t y, int32_t width, int32_t height,
                            const uint8_t* data, int32_t rowStride, int32_t pixelStride);

// The canvas itself: width × height pixels, each 0x00RRGGBB, row after row.
struct CanvasView {
    int32_t width = 0, height = 0;
    const uint32_t* pixels = nullptr;
};
KIVO_UI_API CanvasView windowCanvas(WindowHandle window);

}  // namespace kivo::ui
