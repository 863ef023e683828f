// Operations of the controls: trackbars, up-downs, drop-down combos, list
// boxes and the drag-list service. Setting state from code sends no
// notification; user input (the automation interface, the GTK view) does.
#pragma once

#include <cstdint>
#include <string>

#include "kivo/resources/Resources.h"
#include "kivo/ui/Window.h"

namespace kivo::ui {

// Answer of the combo and list operations for a missing item.
inline constexpr int32_t kNoItem = -1;

// Trackbar: a position within a range; every position set is clamped to it.
KIVO_UI_API void setTrackbarRange(WindowHandle trackbar, int32_t minimum, int32_t maximum, bool redraw);
KIVO_UI_API int32_t trackbarMinimum(WindowHandle trackbar);
KIVO_UI_API int32_t trackbarMaximum(WindowHandle trackbar);
KIVO_UI_API void setTrackbarPosition(WindowHandle trackbar, int32_t position, bool redraw);
KIVO_UI_API int32_t trackbarPosition(WindowHandle trackbar);
// The channel the thumb slides in, in the trackbar's client coordinates:
// the control's width less kTrackbarChannelInset on each side.
inline constexpr int32_t kTrackbarChannelInset = 8;
KIVO_UI_API Rect trackbarChannelRect(WindowHandle trackbar);

// Up-down: a range and a position of its own (nobody need read them), and
// the control it is attached to. The default range runs from 100 down to
// 0, so its up arrow gives a delta of -1.
inline constexpr int32_t kUpDownDefaultLower = 100;
inline constexpr int32_t kUpDownDefaultUpper = 0;
KIVO_UI_API int32_t upDownPosition(WindowHandle upDown);
KIVO_UI_API WindowHandle upDownBuddy(WindowHandle upDown);

// Edit: a digits-only edit (kControlDigitsOnly) refuses typed text other
// than digits, and a minus other than at the start where kControlMinusSign
// allows one. setEditNumeric makes an edit digits-only, with or without the
// minus. editTakesTyping answers whether a keystroke that would leave the
// edit holding text is taken (false for a read-only edit).
KIVO_UI_API void setEditNumeric(WindowHandle edit, bool minusSign);
KIVO_UI_API bool editTakesTyping(WindowHandle edit, const std::string& text);

// Drop-down list combo: items in insertion order and one selection.
KIVO_UI_API int32_t comboAddString(WindowHandle combo, const std::string& text);
KIVO_UI_API void comboResetContent(WindowHandle combo);
// Selects the item; an index that names no item clears the selection and
// answers kNoItem.
KIVO_UI_API int32_t comboSetSelection(WindowHandle combo, int32_t index);
KIVO_UI_API int32_t comboSelection(WindowHandle combo);
KIVO_UI_API int32_t comboCount(WindowHandle combo);
KIVO_UI_API std::string comboItemText(WindowHandle combo, int32_t index);

// List box: items (kept in case-insensitive order when sorted), one
// selection, the first item shown, and a drag list's insertion mark.
// Adding answers the index the item got; inserting at -1 appends.
KIVO_UI_API int32_t listAddString(WindowHandle list, const std::string& text);
KIVO_UI_API int32_t listInsertString(WindowHandle list, int32_t index, const std::string& text);
KIVO_UI_API int32_t listDeleteString(WindowHandle list, int32_t index);  // the count left, or kNoItem
KIVO_UI_API void listResetContent(WindowHandle list);
KIVO_UI_API int32_t listCount(WindowHandle list);
KIVO_UI_API std::string listItemText(WindowHandle list, int32_t index);
// The first item after `after` (-1: from the top) whose text begins with
// prefix, ignoring case; the search wraps around. kNoItem when none.
KIVO_UI_API int32_t listFindString(WindowHandle list, int32_t after, const std::string& prefix);
KIVO_UI_API int32_t listSetSelection(WindowHandle list, int32_t index);  // -1 clears
KIVO_UI_API int32_t listSelection(WindowHandle list);
KIVO_UI_API int32_t listTopIndex(WindowHandle list);
KIVO_UI_API void listSetTopIndex(WindowHandle list, int32_t index);
// Rows fully shown, each kListItemHeight pixels tall.
inline constexpr int32_t kListItemHeight = 13;
KIVO_UI_API int32_t listVisibleRows(WindowHandle list);

// A picture control's bitmap, or null.
KIVO_UI_API const BitmapResource* pictureImage(WindowHandle picture);

// Drag lists. A list box made a drag list turns a press, moves and a
// release of the left button over it into the notifications below, sent to
// its parent as the registered message dragListMessage() with a DragListInfo
// in lParam. The press holds the capture; once the pointer has moved more
// than kDragThreshold pixels from it in either direction, kDragBegin goes
// out with the pressed point, then kDragging with each move, and kDragDropped
// with the release. Released before that, the press is a plain click on the
// list: it selects the item (a double-click notifies as on any list box).
// The answer to kDragBegin allows the drag (non-zero); the answer to
// kDragging names the cursor to show. Losing the capture during a drag
// sends kDragCancelled.
inline constexpr const char* kDragListMessageName = "commctrl_DragListMsg";
inline constexpr int32_t kDragThreshold = 4;
inline constexpr uint32_t kDragBegin = 1157;
inline constexpr uint32_t kDragging = 1158;
inline constexpr uint32_t kDragDropped = 1159;
inline constexpr uint32_t kDragCancelled = 1160;
inline constexpr intptr_t kDragCursorStop = 1;
inline constexpr intptr_t kDragCursorCopy = 2;
inline constexpr intptr_t kDragCursorMove = 3;
struct DragListInfo {
    uint32_t notification;
    WindowHandle list;
    Point cursor;  // screen coordinates
};
KIVO_UI_API bool makeDragList(WindowHandle list);
KIVO_UI_API uint32_t dragListMessage();
// The item under a screen point, or kNoItem. With autoScroll, a point above
// or below the list scrolls it by one item (and answers kNoItem).
KIVO_UI_API int32_t listItemFromPoint(WindowHandle list, Point screenPoint, bool autoScroll);
// Marks the gap before item (kNoItem removes the mark). parent is the
// list's parent, kept for the call's familiar shape.
KIVO_UI_API void drawInsertMark(WindowHandle parent, WindowHandle list, int32_t item);
KIVO_UI_API int32_t listInsertMark(WindowHandle list);

}  // namespace kivo::ui
