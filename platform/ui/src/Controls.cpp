// Control state: trackbars, up-downs, combos, list boxes and drag lists.
#include "kivo/ui/Controls.h"

#include <algorithm>
#include <cctype>
#include <strings.h>

#include "Core.h"
#include "kivo/ui/Dialog.h"
#include "kivo/ui/Messages.h"

namespace kivo::ui {

namespace {

bool validIndex(const Window& window, int32_t index) {
    return index >= 0 && static_cast<size_t>(index) < window.items.size();
}

// Keeps a list's selection, top item and mark on the same items when one
// is inserted (+1) or removed (-1) at index.
void shiftListMarks(Window& list, int32_t index, int32_t step) {
    // With the mark on item 3, an insertion at 3 moves it to 4, a removal at 1 moves it to 2, and
    // a removal of item 3 itself clears it. A negative mark means none and stays so.
    auto shift = [&](int32_t& mark) {
        if (mark < 0) return;
        if (step < 0 && mark == index)
            mark = -1;
        else if (mark >= index)
            mark += step;
    };
    shift(list.selection);
    shift(list.insertMark);
    // Only a removal above the top row shifts it. When the top item itself is removed, the next
    // one takes its place at the same index.
    if (list.topIndex > index && step < 0) --list.topIndex;
    // The count is read here, so callers must change items before calling. Removing the last of
    // three items while it is the top one moves the top from 2 to 1; an empty list gets 0.
    int32_t count = static_cast<int32_t>(list.items.size());
    list.topIndex = std::clamp(list.topIndex, 0, std::max(0, count - 1));
}

bool lessIgnoringCase(const std::string& a, const std::string& b) { return strcasecmp(a.c_str(), b.c_str()) < 0; }

Window* comboOf(WindowHandle handle) { return liveOfKind(handle, WindowKind::comboBox); }
Window* listOf(WindowHandle handle) { return liveOfKind(handle, WindowKind::listBox); }

// What combos and list boxes share: items and one selection.
int32_t selectItem(Window* window, int32_t index) {
    // Null is accepted here and in the three helpers below, so the public functions can pass on
    // the result of comboOf or listOf unchecked.
    if (!window) return kNoItem;
    // An index out of range clears the selection, which is also how a caller deselects.
    // notifyParent is not called here; the automation calls do that for user input.
    window->selection = validIndex(*window, index) ? index : kNoItem;
    notifyChanged(window, Change::state);
    return window->selection;
}
int32_t selectionOf(const Window* window) { return window ? window->selection : kNoItem; }
int32_t countOf(const Window* window) { return window ? static_cast<int32_t>(window->items.size()) : 0; }
std::string itemTextOf(const Window* window, int32_t index) {
    return window && validIndex(*window, index) ? window->items[index] : std::string();
}

}  // namespace

void setTrackbarRange(WindowHandle handle, int32_t minimum, int32_t maximum, bool) {
    Window* trackbar = liveOfKind(handle, WindowKind::trackbar);
    if (!trackbar) return;
    trackbar->rangeMinimum = minimum;
    // A maximum below the minimum is raised to it, so a range of 10 to 5 becomes 10 to 10. The
    // clamps here and in setTrackbarPosition depend on this order.
    trackbar->rangeMaximum = std::max(minimum, maximum);
    trackbar->position = std::clamp(trackbar->position, trackbar->rangeMinimum, trackbar->rangeMaximum);
    notifyChanged(trackbar, Change::state);
}

int32_t trackbarMinimum(WindowHandle handle) {
    Window* trackbar = liveOfKind(handle, WindowKind::trackbar);
    return trackbar ? trackbar->rangeMinimum : 0;
}

int32_t trackbarMaximum(WindowHandle handle) {
    Window* trackbar = liveOfKind(handle, WindowKind::trackbar);
    return trackbar ? trackbar->rangeMaximum : 0;
}

void setTrackbarPosition(WindowHandle handle, int32_t position, bool) {
    Window* trackbar = liveOfKind(handle, WindowKind::trackbar);
    if (!trackbar) return;
    trackbar->position = std::clamp(position, trackbar->rangeMinimum, trackbar->rangeMaximum);
    // Runs whatever the unnamed flag says, as it does in setTrackbarRange.
    notifyChanged(trackbar, Change::state);
}

int32_t trackbarPosition(WindowHandle handle) {
    Window* trackbar = liveOfKind(handle, WindowKind::trackbar);
    return trackbar ? trackbar->position : 0;
}

Rect trackbarChannelRect(WindowHandle handle) {
    Window* trackbar = liveOfKind(handle, WindowKind::trackbar);
    if (!trackbar) return {};
    int32_t width = trackbar->rect.width();
    int32_t middle = trackbar->rect.height() / 2;
    // The channel is 4 pixels high around the middle: a height of 30 gives 13 to 17, the bottom
    // being exclusive. On a trackbar narrower than two insets, the maximum keeps right from
    // falling below left and the width is 0.
    return {kTrackbarChannelInset, middle - 2, std::max(kTrackbarChannelInset, width - kTrackbarChannelInset), middle + 2};
}

int32_t upDownPosition(WindowHandle handle) {
    Window* upDown = liveOfKind(handle, WindowKind::upDown);
    return upDown ? upDown->position : 0;
}

WindowHandle upDownBuddy(WindowHandle handle) {
    Window* upDown = liveOfKind(handle, WindowKind::upDown);
    // The buddy may have been destroyed since it was attached, so the stored handle is checked and
    // a dead one answers null.
    return upDown ? live(upDown->buddy) : nullptr;
}

void setEditNumeric(WindowHandle handle, bool minusSign) {
    Window* edit = liveOfKind(handle, WindowKind::edit);
    if (!edit) return;
    // The minus bit is cleared first and set again only on request, so a later call with false
    // withdraws an earlier permission. Text already in the edit is not checked.
    edit->style = (edit->style & ~kControlMinusSign) | kControlDigitsOnly | (minusSign ? uint32_t{kControlMinusSign} : 0u);
}

// Expects the whole text as it would stand after the keystroke, not just the new character,
// because a minus sign depends on its place.
bool editTakesTyping(WindowHandle handle, const std::string& text) {
    const Window* edit = liveOfKind(handle, WindowKind::edit);
    if (!edit || (edit->style & kControlReadOnly)) return false;
    if (!(edit->style & kControlDigitsOnly)) return true;
    // Searching backwards from position 0 looks at the first character only. "-5" passes, "5-" and
    // "--5" do not. A lone "-" and an empty text pass as well, so a negative number can be typed
    // one character at a time.
    const size_t digitsFrom = (edit->style & kControlMinusSign) && text.rfind('-', 0) == 0 ? 1 : 0;
    return std::all_of(text.begin() + digitsFrom, text.end(),
                       [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; });
}

int32_t comboAddString(WindowHandle handle, const std::string& text) {
    Window* combo = comboOf(handle);
    if (!combo) return kNoItem;
    // Items are appended in the order of the calls; the sorted style is looked at only for list
    // boxes, in listAddString.
    combo->items.push_back(text);
    notifyChanged(combo, Change::items);
    return static_cast<int32_t>(combo->items.size() - 1);
}

void comboResetContent(WindowHandle handle) {
    Window* combo = comboOf(handle);
    if (!combo) return;
    combo->items.clear();
    // The selection is an index into items and would point past the end once they are gone.
    combo->selection = kNoItem;
    notifyChanged(combo, Change::items);
}

int32_t comboSetSelection(WindowHandle handle, int32_t index) { return selectItem(comboOf(handle), index); }
int32_t comboSelection(WindowHandle handle) { return selectionOf(comboOf(handle)); }
int32_t comboCount(WindowHandle handle) { return countOf(comboOf(handle)); }
std::string comboItemText(WindowHandle handle, int32_t index) { return itemTextOf(comboOf(handle), index); }

int32_t listAddString(WindowHandle handle, const std::string& text) {
    Window* list = listOf(handle);
    if (!list) return kNoItem;
    int32_t index = static_cast<int32_t>(list->items.size());
    // The upper bound puts a new item behind those equal to it: "PEAR" added to "apple", "Pear"
    // gets index 2. The search needs the items to be in case-insensitive order already, while
    // listInsertString puts an item wherever it is told.
    if (list->style & kControlSorted)
        index = static_cast<int32_t>(
            std::upper_bound(list->items.begin(), list->items.end(), text, lessIgnoringCase) - list->items.begin());
    return listInsertString(list, index, text);
}

int32_t listInsertString(WindowHandle handle, int32_t index, const std::string& text) {
    Window* list = listOf(handle);
    if (!list) return kNoItem;
    int32_t count = static_cast<int32_t>(list->items.size());
    // A negative index appends. An index equal to the count does too, and anything larger is
    // refused.
    if (index < 0) index = count;
    if (index > count) return kNoItem;
    list->items.insert(list->items.begin() + index, text);
    // Has to follow the insertion, since shiftListMarks limits the top index by the new count.
    shiftListMarks(*list, index, 1);
    notifyChanged(list, Change::items);
    return index;
}

int32_t listDeleteString(WindowHandle handle, int32_t index) {
    Window* list = listOf(handle);
    if (!list || !validIndex(*list, index)) return kNoItem;
    list->items.erase(list->items.begin() + index);
    shiftListMarks(*list, index, -1);
    notifyChanged(list, Change::items);
    // The answer is the number of items left, not an index, so 0 means the list is now empty.
    return static_cast<int32_t>(list->items.size());
}

void listResetContent(WindowHandle handle) {
    Window* list = listOf(handle);
    if (!list) return;
    list->items.clear();
    list->selection = kNoItem;
    list->insertMark = kNoItem;
    list->topIndex = 0;
    notifyChanged(list, Change::items);
}

int32_t listCount(WindowHandle handle) { return countOf(listOf(handle)); }
std::string listItemText(WindowHandle handle, int32_t index) { return itemTextOf(listOf(handle), index); }

int32_t listFindString(WindowHandle handle, int32_t after, const std::string& prefix) {
    Window* list = listOf(handle);
    if (!list || list->items.empty()) return kNoItem;
    int32_t count = static_cast<int32_t>(list->items.size());
    // The search starts behind the given item, wraps round and tries that item last: with four
    // items and after at 2, the order is 3, 0, 1, 2. An invalid index starts at the first item.
    int32_t start = validIndex(*list, after) ? after + 1 : 0;
    for (int32_t step = 0; step < count; ++step) {
        int32_t index = (start + step) % count;
        // Only the prefix's length is compared, ignoring case, so an empty prefix matches the
        // first item tried.
        if (strncasecmp(list->items[index].c_str(), prefix.c_str(), prefix.size()) == 0) return index;
    }
    return kNoItem;
}

int32_t listSetSelection(WindowHandle handle, int32_t index) { return selectItem(listOf(handle), index); }
int32_t listSelection(WindowHandle handle) { return selectionOf(listOf(handle)); }

int32_t listTopIndex(WindowHandle handle) {
    Window* list = listOf(handle);
    return list ? list->topIndex : 0;
}

void listSetTopIndex(WindowHandle handle, int32_t index) {
    Window* list = listOf(handle);
    if (!list) return;
    int32_t count = static_cast<int32_t>(list->items.size());
    // The limit is the last item, not the last full page, so a list can be scrolled until empty
    // rows show below its items.
    list->topIndex = std::clamp(index, 0, std::max(0, count - 1));
    notifyChanged(list, Change::state);
}

int32_t listVisibleRows(WindowHandle handle) {
    Window* list = listOf(handle);
    if (!list) return 0;
    // Counts the top and the bottom border line together.
    int32_t border = list->style & kControlBorder ? 2 : 0;
    // Only whole rows count. The minimum of 1 keeps callers that scroll by rows, such as
    // itemCentre, working for a list lower than one row.
    return std::max(1, (list->rect.height() - border) / kListItemHeight);
}

const BitmapResource* pictureImage(WindowHandle handle) {
    Window* picture = liveOfKind(handle, WindowKind::picture);
    // The pointer leads into the window itself and is valid only while the picture lives.
    return picture && !picture->imagePixels.empty() ? &picture->image : nullptr;
}

bool makeDragList(WindowHandle handle) {
    Window* list = listOf(handle);
    if (!list) return false;
    list->dragList = true;
    return true;
}

uint32_t dragListMessage() { return registerMessage(kDragListMessageName); }

int32_t listItemFromPoint(WindowHandle handle, Point screenPoint, bool autoScroll) {
    Window* list = listOf(handle);
    if (!list) return kNoItem;
    Point point = screenToClient(list, screenPoint);
    Rect client = clientRect(*list);
    int32_t count = static_cast<int32_t>(list->items.size());
    int32_t rows = listVisibleRows(list);
    // Above and below are tested before the sides, so a drag that has strayed sideways still
    // scrolls. Each call scrolls by one row at most, and the caller has to call repeatedly to go
    // on.
    if (point.y < 0) {
        if (autoScroll && list->topIndex > 0) listSetTopIndex(list, list->topIndex - 1);
        return kNoItem;
    }
    if (point.y >= client.height()) {
        // Scrolls only while items remain below the last whole row: with 8 items, 5 rows and the
        // top at 2, the top goes to 3 and then stays.
        if (autoScroll && list->topIndex + rows < count) listSetTopIndex(list, list->topIndex + 1);
        return kNoItem;
    }
    if (point.x < 0 || point.x >= client.width()) return kNoItem;
    int32_t index = list->topIndex + point.y / kListItemHeight;
    // The empty area below the last item belongs to no item.
    return index < count ? index : kNoItem;
}

void drawInsertMark(WindowHandle, WindowHandle handle, int32_t item) {
    Window* list = listOf(handle);
    if (!list) return;
    // An invalid index removes the mark, so passing kNoItem clears it when a drag ends.
    list->insertMark = validIndex(*list, item) ? item : kNoItem;
    notifyChanged(list, Change::state);
}

int32_t listInsertMark(WindowHandle handle) {
    Window* list = listOf(handle);
    return list ? list->insertMark : kNoItem;
}

}  // namespace kivo::ui
