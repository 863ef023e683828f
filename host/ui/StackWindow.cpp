/*
 * Runs the stack window, whose two lists show the effects on offer and the Stack itself. The
 * window procedure turns buttons, double clicks and drags into edits, and each edit has to keep
 * the Stack, the effect panels, the Current Stack list and the main dialog's combo in the same
 * order, since they are matched by index. After a handled command or drag notification the
 * procedure records the state for undo. The window handle is shared through dialogBinding(), and
 * the list functions work only while it is set.
 */
#include "ui/StackWindow.h"

#include <algorithm>
#include <string>

#include "state/FilterLibrary.h"
#include "kivo/ui/Controls.h"
#include "kivo/ui/Dialog.h"
#include "kivo/ui/Messages.h"
#include "kivo/ui/Placement.h"
#include "modules/EffectCatalogue.h"
#include "resources/ResourceIds.h"
#include "stack/EffectStack.h"
#include "ui/DialogBinding.h"
#include "ui/EffectPanels.h"
#include "ui/MainDialog.h"
#include "ui/StackFileDialogs.h"
#include "ui/StackHistory.h"

namespace kivo::filter {

namespace {

// Put back at the top of Available Effects in this order, so that the list
// begins One, Two, Three.
constexpr const char* kSimplifiersToTop[] = {"Simplifier Three", "Simplifier Two", "Simplifier One"};

void setCaptionFromStackName() { ui::setWindowText(dialogBinding().stackWindow, stackName()); }

// Marks the Stack as no longer the named one and schedules a new preview. The caption is not
// updated here: the window procedure does it after a command, and the drop code does it for a
// drag.
void editedStack() {
    stackName() = kCustomStackName;
    restartRefreshTimer(dialogBinding().mainDialog, kRefreshDelay);
}

// Right only while the placeholder is in the list, as its last row. Without it this is the row of
// the last effect, so a drag must remove the placeholder exactly once, on whichever path it ends.
int32_t placeholderIndex() { return ui::listCount(currentStackList()) - 1; }

void removePlaceholder() { ui::listDeleteString(currentStackList(), placeholderIndex()); }

// Answers a drag-list notification: whether a drag may begin, the cursor
// while dragging.
intptr_t onDragNotification(const ui::DragListInfo& info) {
    DialogBinding& binding = dialogBinding();
    ui::WindowHandle list = currentStackList();
    switch (info.notification) {
    case ui::kDragBegin: {
        if (stackSize() == 0) return 0;
        // The extra row gives a drop target behind the last effect: with three effects in rows 0
        // to 2, dropping on row 3 moves an effect to the end. It cannot be dragged itself, which
        // the test below sees to.
        ui::listAddString(list, kDragPlaceholder);
        const int32_t from = ui::listItemFromPoint(list, info.cursor, true);
        if (from == ui::kNoItem || from == placeholderIndex()) {
            removePlaceholder();
            return 0;
        }
        binding.dragFrom = from;
        binding.dragMoved = false;
        return 1;
    }
    case ui::kDragging:
        ui::drawInsertMark(binding.stackWindow, list, ui::listItemFromPoint(list, info.cursor, true));
        binding.dragMoved = true;
        return ui::kDragCursorMove;
    case ui::kDragDropped: {
        // A press and release without movement ends here as a plain click, and the Stack keeps its
        // order.
        if (!binding.dragMoved) {
            removePlaceholder();
            return 0;
        }
        const int32_t from = binding.dragFrom;
        int32_t to = ui::listItemFromPoint(list, info.cursor, false);
        // The drop row means "insert before this row", so both the dragged row and the one after
        // it would leave the order unchanged.
        if (to == ui::kNoItem || to == from || to == from + 1) {
            removePlaceholder();
            ui::drawInsertMark(binding.stackWindow, list, ui::kNoItem);
            return 0;
        }
        // movePanels takes the drop row as counted with the dragged item still in place, so it has
        // to come before to is lowered.
        movePanels(from, to);
        ui::drawInsertMark(binding.stackWindow, list, ui::kNoItem);
        const std::string text = ui::listItemText(list, from);
        ui::listDeleteString(list, from);
        // Deleting the dragged row moves the later ones up by one. Moving A before C in A, B, C
        // has from 0 and to 2; once A is gone, C is in row 1, and inserting there gives B, A, C.
        // moveEffect takes this lowered index too.
        if (from < to) --to;
        moveEffect(dialogGlobals(), from, to);
        ui::listInsertString(list, to, text);
        ui::listSetSelection(list, to);
        // The placeholder is still the last row here, because the text was inserted before it.
        removePlaceholder();
        editedStack();
        setCaptionFromStackName();
        syncEffectCombo();
        ui::listSetSelection(list, ui::kNoItem);
        return 0;
    }
    case ui::kDragCancelled:
        removePlaceholder();
        ui::drawInsertMark(binding.stackWindow, list, ui::kNoItem);
        return 0;
    default: return 0;
    }
}

// Runs a command of the window; answers whether it was one to act on.
bool runCommand(int32_t id, uint16_t code) {
    switch (id) {
    case kAvailableEffectsList:
        if (code != ui::kListDoubleClicked) return false;
        // A double click appends and leaves the selection in Current Stack alone, whereas the Add
        // button clears it.
        addChosenEffect(std::nullopt, false);
        return true;
    case kCurrentStackList:
        if (code != ui::kListDoubleClicked) return false;
        removeChosenEffect();
        return true;
    default: break;
    }
    if (code != ui::kButtonClicked) return false;
    switch (id) {
    case kAddButton: addChosenEffect(std::nullopt, true); return true;
    case kInsertButton: {
        const int32_t selected = ui::listSelection(currentStackList());
        // With nothing selected in Current Stack, Insert does the same as Add.
        addChosenEffect(selected == ui::kNoItem ? std::nullopt : std::optional<int32_t>(selected), true);
        return true;
    }
    case kRemoveButton: removeChosenEffect(); return true;
    case kLoadStackButton: loadStackFromFile(); return true;
    case kSaveStackButton: saveStackToFile(); return true;
    // The overload without arguments, defined below, which also clears the panels and lists. The
    // one taking the globals empties only the Stack.
    case kClearStackButton: clearStack(); return true;
    default: return false;
    }
}

intptr_t stackWindowProcedure(ui::WindowHandle window, uint32_t message, ui::WParam wParam, ui::LParam lParam) {
    DialogBinding& binding = dialogBinding();
    if (message == ui::kMessageInitDialog) {
        // Stored before anything else, because the list functions called below find their controls
        // through it.
        binding.stackWindow = window;
        ui::makeDragList(ui::getDialogItem(window, kCurrentStackList));
        ui::placeRightOf(window, binding.mainDialog);
        fillStackLists();
        setCaptionFromStackName();
        return 1;
    }
    // Messages that come before the window is bound, or after closeStackWindow has cleared the
    // binding, are ignored.
    if (window != binding.stackWindow) return 0;
    // The close box hides the window as the menu does; Esc stays ignored.
    if (message == ui::kMessageClose) {
        toggleStackWindow();
        return 1;
    }
    if (message == ui::dragListMessage()) {
        setCaptionFromStackName();
        const intptr_t answer = onDragNotification(*reinterpret_cast<const ui::DragListInfo*>(lParam));
        // Runs on every notification, but recordStackState adds nothing while text and name are
        // unchanged, so a drag gives one state at most.
        recordStackState();
        return answer;
    }
    if (message == ui::kMessageKeyDown || message == ui::kMessageKeyUp)
        return ui::sendMessage(binding.mainDialog, message, wParam, lParam);
    if (message == ui::kMessageCommand && runCommand(ui::lowWord(wParam), ui::highWord(wParam))) {
        recordStackState();
        // Tested again because a command can end the run, as showReplacedStack does when the new
        // Stack fails, and the window may then be gone.
        if (binding.stackWindow) {
            setCaptionFromStackName();
            ui::setActiveWindow(binding.stackWindow);
        }
    }
    return 0;
}

}  // namespace

void openStackWindow(ui::WindowHandle mainDialog) {
    ui::createDialog(thisLibrary(), kStackWindowId, mainDialog, stackWindowProcedure,
                     reinterpret_cast<ui::LParam>(&dialogGlobals()));
}

void closeStackWindow() {
    DialogBinding& binding = dialogBinding();
    ui::WindowHandle window = binding.stackWindow;
    // Cleared before the window is destroyed, so that messages sent during destruction fail the
    // procedure's window test.
    binding.stackWindow = nullptr;
    ui::destroyWindow(window);
}

ui::WindowHandle availableEffectsList() { return ui::getDialogItem(dialogBinding().stackWindow, kAvailableEffectsList); }
ui::WindowHandle currentStackList() { return ui::getDialogItem(dialogBinding().stackWindow, kCurrentStackList); }

void fillStackLists() {
    ui::WindowHandle available = availableEffectsList();
    // The list takes the catalogue's order, and the loop below then changes only the place of the
    // simplifiers. A name that is not found is passed over.
    for (const auto& entry : dialogGlobals().catalogue->entries) ui::listAddString(available, entry.first);
    for (const char* name : kSimplifiersToTop) {
        const int32_t found = ui::listFindString(available, -1, name);
        if (found == ui::kNoItem) continue;
        const std::string text = ui::listItemText(available, found);
        ui::listDeleteString(available, found);
        ui::listInsertString(available, 0, text);
    }
    listStackEffects();
}

// Only appends, so the list must be empty before the call, as it is in a new window or after
// listResetContent.
void listStackEffects() {
    for (const Effect* effect : stackEffects()) ui::listAddString(currentStackList(), effect->name);
}

void showReplacedStack(const std::function<int16_t()>& replace, bool showFirst) {
    // The panels go while the effects they belong to still exist; replace() may remove those
    // effects.
    dropAllPanels();
    ui::listResetContent(currentStackList());
    FilterGlobals& globals = dialogGlobals();
    // On an error the run ends with that code, and the panels and list stay empty.
    if (int16_t error = replace()) {
        endRunWith(error);
        return;
    }
    listStackEffects();
    if (globals.showAllPanels) {
        createAllPanels();
    } else {
        // Undo and redo keep the selected position as far as the new Stack allows: index 4 with
        // three effects becomes 2. The inner max keeps the upper limit at 0 for an empty Stack.
        globals.selectedIndex = showFirst ? 0 : std::clamp(globals.selectedIndex, 0, std::max(0, stackSize() - 1));
        showSelectedPanel(globals.selectedIndex);
        syncEffectCombo();
    }
    restartRefreshTimer(dialogBinding().mainDialog, kRefreshDelay);
    setCaptionFromStackName();
}

void clearStackWindowSelections() {
    ui::listSetSelection(availableEffectsList(), ui::kNoItem);
    ui::listSetSelection(currentStackList(), ui::kNoItem);
}

void addChosenEffect(std::optional<int32_t> before, bool clearStackSelection) {
    ui::WindowHandle available = availableEffectsList();
    const int32_t chosen = ui::listSelection(available);
    if (chosen == ui::kNoItem) return;
    const std::string name = ui::listItemText(available, chosen);
    FilterGlobals& globals = dialogGlobals();
    const int32_t sizeBefore = stackSize();
    const int32_t index = before ? insertEffect(globals, dialogRecord(), *before, name)
                                 : appendEffect(globals, dialogRecord(), name);
    if (stackSize() == sizeBefore) return;  // the effect could not be created
    if (addPanel(index)) {
        // An index of -1 adds the row at the end.
        ui::listInsertString(currentStackList(), before ? index : -1, name);
        // In selected-only mode an effect inserted at or before the selected one pushes it down a
        // place. With index 2 selected and an insertion at 1, the selection becomes 3 and still
        // means the same effect.
        if (before && !globals.showAllPanels && globals.selectedIndex >= index) {
            ++globals.selectedIndex;
            unplaceAll();
        }
        ui::listSetSelection(available, ui::kNoItem);
        if (clearStackSelection) ui::listSetSelection(currentStackList(), ui::kNoItem);
        // The first effect of an empty Stack becomes the selected one, and its panel is built
        // afresh through the selected-only path.
        if (!globals.showAllPanels && stackSize() == 1) {
            globals.selectedIndex = 0;
            dropAllPanels();
            showSelectedPanel(0);
        }
        syncEffectCombo();
    }
    editedStack();
}

void removeChosenEffect() {
    // The selected row serves directly as the Stack index, because outside a drag the list holds
    // just the Stack's effects in order.
    const int32_t index = ui::listSelection(currentStackList());
    if (index == ui::kNoItem) return;
    removeEffectAndPanel(index);
    editedStack();
}

void clearStack() {
    // An already empty Stack needs no new preview, so only its name is reset. Otherwise the panels
    // are dropped before their effects, and the combo is refilled once the Stack is empty.
    if (stackSize() > 0) {
        dropAllPanels();
        ui::listResetContent(currentStackList());
        clearStack(dialogGlobals());
        fillEffectCombo();
        ui::comboSetSelection(effectCombo(), dialogGlobals().selectedIndex);
        restartRefreshTimer(dialogBinding().mainDialog, kRefreshDelay);
    }
    stackName() = kCustomStackName;
}

}  // namespace kivo::filter
