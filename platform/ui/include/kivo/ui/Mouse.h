// Mouse capture and cursors.
#pragma once

#include <cstdint>

#include "kivo/resources/Resources.h"
#include "kivo/ui/Window.h"

namespace kivo::ui {

// While a window holds the capture, every mouse message goes to it.
// Releasing (or destroying the window) sends it the capture-changed message.
KIVO_UI_API WindowHandle setCapture(WindowHandle window);
KIVO_UI_API void releaseCapture();
KIVO_UI_API WindowHandle getCapture();

// A cursor: a standard shape, or an image from a library's resources.
struct Cursor;
using CursorHandle = const Cursor*;
enum class StandardCursor { arrow, stop, copy, move };
KIVO_UI_API CursorHandle standardCursor(StandardCursor shape);
// The cursor resource (library, id), or null when the library has none.
// A loaded cursor keeps its own copy of the picture and lives as long as the
// process; loading the same picture again answers the same cursor.
KIVO_UI_API CursorHandle loadCursor(void* library, int32_t id);
// Shows cursor; answers the one shown before.
KIVO_UI_API CursorHandle setCursor(CursorHandle cursor);
KIVO_UI_API CursorHandle currentCursor();

// What a cursor is: its resource id (0 for a standard one), its shape, its
// size and hot spot, and the picture of a loaded one (the cursor's copy).
struct CursorInfo {
    int32_t resourceId;
    StandardCursor shape;
    int32_t width, height, hotX, hotY;
    const CursorResource* image;
};
KIVO_UI_API CursorInfo cursorInfo(CursorHandle cursor);

}  // namespace kivo::ui
