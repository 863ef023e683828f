// Control state: trackbars, up-downs, combos, list boxes and drag lists.
#include "kivo/ui/Controls.h"

#include <algorithm>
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
    auto shift = [&](int32_t& mark) {
        if (mark < 0) return;
        if (step < 0 && mark == index)
            mark = -1;
        else if (mark >= index)
            mark += step;
    };
    shift(list.selection);
    shift(list.insertMark);
    if (list.topIndex > index && step < 0) --list.topIndex;
    int32_t count = static_cast<int32_t>(list.items.size());
    list.topIndex = std::clamp(list.topIndex, 0, std::max(0, count - 1));
}

bool lessIgnoringCase(const std::string& a, const std::string& b) { return strcasecmp(a.c_str(), b.c_str()) < 0; }

}  // namespace

void setTrackbarRange(WindowHandle handle, int32_t minimum, int32_t maximum, bool) {
    Window* trackbar = liveOfKind(handle, WindowKind::trackbar);
    if (!trackbar) return;
    trackbar->rangeMinimum = minimum;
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
    return {kTrackbarChannelInset, middle - 2, std::max(kTrackbarChannelInset, width - kTrackbarChannelInset), middle + 2};
}

int32_t upDownPosition(WindowHandle handle) {
    Window* upDown = liveOfKind(handle, WindowKind::upDown);
    return upDown ? upDown->position : 0;
}

WindowHandle upDownBuddy(WindowHandle handle) {
    Window* upDown = liveOfKind(handle, WindowKind::upDown);
    return upDown ? live(upDown->buddy) : nullptr;
}

int32_t comboAddString(WindowHandle handle, const std::string& text) {
    Window* combo = liveOfKind(handle, WindowKind::comboBox);
    if (!combo) return kNoItem;
    combo->items.push_back(text);
    notifyChanged(combo, Change::items);
    return static_cast<int32_t>(combo->items.size() - 1);
}

void comboResetContent(WindowHandle handle) {
    Window* combo = liveOfKind(handle, WindowKind::comboBox);
    if (!combo) return;
    combo->items.clear();
    combo->selection = kNoItem;
    notifyChanged(combo, Change::items);
}

int32_t comboSetSelection(WindowHandle handle, int32_t index) {
    Window* combo = liveOfKind(handle, WindowKind::comboBox);
    if (!combo) return kNoItem;
    combo->selection = validIndex(*combo, index) ? index : kNoItem;
    notifyChanged(combo, Change::state);
    return combo->selection;
}

int32_t comboSelection(WindowHandle handle) {
    Window* combo = liveOfKind(handle, WindowKind::comboBox);
    return combo ? combo->selection : kNoItem;
}

int32_t comboCount(WindowHandle handle) {
    Window* combo = liveOfKind(handle, WindowKind::comboBox);
    return combo ? static_cast<int32_t>(combo->items.size()) : 0;
}

std::string comboItemText(WindowHandle handle, int32_t index) {
    Window* combo = liveOfKind(handle, WindowKind::comboBox);
    return combo && validIndex(*combo, index) ? combo->items[index] : std::string();
}

int32_t listAddString(WindowHandle handle, const std::string& text) {
    Window* list = liveOfKind(handle, WindowKind::listBox);
    if (!list) return kNoItem;
    int32_t index = static_cast<int32_t>(list->items.size());
    if (list->style & kControlSorted)
        index = static_cast<int32_t>(
            std::upper_bound(list->items.begin(), list->items.end(), text, lessIgnoringCase) - list->items.begin());
    return listInsertString(list, index, text);
}

int32_t listInsertString(WindowHandle handle, int32_t index, const std::string& text) {
    Window* list = liveOfKind(handle, WindowKind::listBox);
    if (!list) return kNoItem;
    int32_t count = static_cast<int32_t>(list->items.size());
    if (index < 0) index = count;
    if (index > count) return kNoItem;
    list->items.insert(list->items.begin() + index, text);
    shiftListMarks(*list, index, 1);
    notifyChanged(list, Change::items);
    return index;
}

int32_t listDeleteString(WindowHandle handle, int32_t index) {
    Window* list = liveOfKind(handle, WindowKind::listBox);
    if (!list || !validIndex(*list, index)) return kNoItem;
    list->items.erase(list->items.begin() + index);
    shiftListMarks(*list, index, -1);
    notifyChanged(list, Change::items);
    return static_cast<int32_t>(list->items.size());
}

void listResetContent(WindowHandle handle) {
    Window* list = liveOfKind(handle, WindowKind::listBox);
    if (!list) return;
    list->items.clear();
    list->selection = kNoItem;
    list->insertMark = kNoItem;
    list->topIndex = 0;
    notifyChanged(list, Change::items);
}

int32_t listCount(WindowHandle handle) {
    Window* list = liveOfKind(handle, WindowKind::listBox);
    return list ? static_cast<int32_t>(list->items.size()) : 0;
}

std::string listItemText(WindowHandle handle, int32_t index) {
    Window* list = liveOfKind(handle, WindowKind::listBox);
    return list && validIndex(*list, index) ? list->items[index] : std::string();
}

int32_t listFindString(WindowHandle handle, int32_t after, const std::string& prefix) {
    Window* list = liveOfKind(handle, WindowKind::listBox);
    if (!list || list->items.empty()) return kNoItem;
    int32_t count = static_cast<int32_t>(list->items.size());
    int32_t start = validIndex(*list, after) ? after + 1 : 0;
    for (int32_t step = 0; step < count; ++step) {
        int32_t index = (start + step) % count;
        if (strncasecmp(list->items[index].c_str(), prefix.c_str(), prefix.size()) == 0) return index;
    }
    return kNoItem;
}

int32_t listSetSelection(WindowHandle handle, int32_t index) {
    Window* list = liveOfKind(handle, WindowKind::listBox);
    if (!list) return kNoItem;
    list->selection = validIndex(*list, index) ? index : kNoItem;
    notifyChanged(list, Change::state);
    return list->selection;
}

int32_t listSelection(WindowHandle handle) {
    Window* list = liveOfKind(handle, WindowKind::listBox);
    return list ? list->selection : kNoItem;
}

int32_t listTopIndex(WindowHandle handle) {
    Window* list = liveOfKind(handle, WindowKind::listBox);
    return list ? list->topIndex : 0;
}

void listSetTopIndex(WindowHandle handle, int32_t index) {
    Window* list = liveOfKind(handle, WindowKind::listBox);
    if (!list) return;
    int32_t count = static_cast<int32_t>(list->items.size());
    list->topIndex = std::clamp(index, 0, std::max(0, count - 1));
    notifyChanged(list, Change::state);
}

int32_t listVisibleRows(WindowHandle handle) {
    Window* list = liveOfKind(handle, WindowKind::listBox);
    if (!list) return 0;
    int32_t border = list->style & kControlBorder ? 2 : 0;
    return std::max(1, (list->rect.height() - border) / kListItemHeight);
}

const BitmapResource* pictureImage(WindowHandle handle) {
    Window* picture = liveOfKind(handle, WindowKind::picture);
    return picture ? picture->image : nullptr;
}

bool makeDragList(WindowHandle handle) {
    Window* list = liveOfKind(handle, WindowKind::listBox);
    if (!list) return false;
    list->dragList = true;
    return true;
}

uint32_t dragListMessage() { return registerMessage(kDragListMessageName); }

int32_t listItemFromPoint(WindowHandle handle, Point screenPoint, bool autoScroll) {
    Window* list = liveOfKind(handle, WindowKind::listBox);
    if (!list) return kNoItem;
    Point point = screenToClient(list, screenPoint);
    Rect client = clientRect(*list);
    int32_t count = static_cast<int32_t>(list->items.size());
    int32_t rows = listVisibleRows(list);
    if (point.y < 0) {
        if (autoScroll && list->topIndex > 0) listSetTopIndex(list, list->topIndex - 1);
        return kNoItem;
    }
    if (point.y >= client.height()) {
        if (autoScroll && list->topIndex + rows < count) listSetTopIndex(list, list->topIndex + 1);
        return kNoItem;
    }
    if (point.x < 0 || point.x >= client.width()) return kNoItem;
    int32_t index = list->topIndex + point.y / kListItemHeight;
    return index < count ? index : kNoItem;
}

void drawInsertMark(WindowHandle, WindowHandle handle, int32_t item) {
    Window* list = liveOfKind(handle, WindowKind::listBox);
    if (!list) return;
    list->insertMark = validIndex(*list, item) ? item : kNoItem;
    notifyChanged(list, Change::state);
}

int32_t listInsertMark(WindowHandle handle) {
    Window* list = liveOfKind(handle, WindowKind::listBox);
    return list ? list->insertMark : kNoItem;
}

}  // namespace kivo::ui
