/*
 * Creates, places and removes the effects' panels inside the main dialog and keeps its height in
 * step with them. In all mode the panels stand below one another from the panel origin in Stack
 * order; in selected-only mode one panel stands at the origin. A recorded position of -1, -1 means
 * not placed yet. Showing a panel yields its height and hiding it the negated height, and these
 * signed values drive both the shifting of later panels and the growth of the dialog. What would
 * reach the height limit is undone.
 */
#include "ui/EffectPanels.h"

#include <algorithm>

#include "kivo/resources/Resources.h"
#include "kivo/ui/Controls.h"
#include "kivo/ui/Dialog.h"
#include "kivo/ui/Menu.h"
#include "kivo/ui/MessageBox.h"
#include "kivo/ui/Messages.h"
#include "modules/EffectCatalogue.h"
#include "resources/ResourceIds.h"
#include "stack/EffectStack.h"
#include "ui/DialogBinding.h"
#include "ui/MainDialog.h"
#include "ui/StackWindow.h"

namespace kivo::filter {

namespace {

constexpr const char* kCannotAddText =
    "Adding this effect will produce a Stack too large to view on the screen.\nEither click 'Effects->Show "
    "Selected Effect Only' or,\nswitch to a higher screen resolution.";
constexpr const char* kCannotViewText =
    "The current stack is too large to view all at once.\nTo view the entire stack either remove one or more "
    "effects, or switch to a higher screen resolution.";

int32_t windowHeight(ui::WindowHandle window) { return window ? ui::getWindowRect(window).height() : 0; }

ui::Point panelOrigin() {
    const FilterGlobals& globals = dialogGlobals();
    return {globals.panelOrigin[0], globals.panelOrigin[1]};
}

// The main dialog's height at its smallest, without the user's enlargement:
// what the panels are measured against.
int32_t mainDialogHeight() { return ui::minimumSize(dialogBinding().mainDialog).height; }

// Where the panel of effect index goes in all mode: under the one before.
ui::Point slotOf(int32_t index) {
    // The first effect has no predecessor, since effectAt(-1) is null, and goes to the origin.
    const Effect* previous = effectAt(index - 1);
    return previous ? bottomLeft(*previous) : panelOrigin();
}

// Moves the panels of the effects from first on by shift (not placed ones
// take the origin).
void shiftPanelsFrom(int32_t first, int32_t shift) {
    for (int32_t j = first; j < stackSize(); ++j) placeAt(*effectAt(j), panelOrigin(), shift, false);
}

// Selected-only mode, with the combo naming the effects.
void enterSelectedOnlyMode() {
    // Changes the flag, the chooser and the menu text only; the caller has to bring the panels in
    // line.
    dialogGlobals().showAllPanels = false;
    showEffectChooser(true);
    setMainMenuText(kMenuDisplayMode, "Show All Effects");
}

}  // namespace

int32_t showAt(Effect& effect, ui::Point origin, bool moveNow) {
    // Has to be set first: placeAt moves and measures a panel only if it counts as shown.
    effect.panelShown = 1;
    return placeAt(effect, origin, 0, moveNow);
}

// Answers the panel's height, or the shift itself when the panel is hidden. With moveNow a shown
// panel is moved without recording the position, so the effect stays unplaced for a later change
// to all mode.
int32_t placeAt(Effect& effect, ui::Point origin, int32_t shift, bool moveNow) {
    if (moveNow && effect.panelShown == 1) {
        ui::setWindowPosition(effect.panel, origin.x, origin.y);
        return windowHeight(effect.panel);
    }
    // An unplaced effect takes the origin and ignores the shift. A placed one moves by it: top 200
    // with a shift of 80 becomes 280.
    if (effect.panelX < 0 && effect.panelY < 0) {
        effect.panelX = origin.x;
        effect.panelY = origin.y;
    } else {
        effect.panelY += shift;
    }
    if (effect.panelShown == 0) return shift;
    ui::setWindowPosition(effect.panel, effect.panelX, effect.panelY);
    return windowHeight(effect.panel);
}

// A hidden panel has no height, so its own corner is the answer and the next panel takes the same
// spot. A shown panel of height 80 at top 200 gives 280.
ui::Point bottomLeft(const Effect& effect) {
    if (effect.panelShown == 1 && effect.panel) return {effect.panelX, effect.panelY + windowHeight(effect.panel)};
    return {effect.panelX, effect.panelY};
}

void moveTo(Effect& effect, ui::Point position) {
    // An unplaced effect, at -1, stays unplaced instead of gaining a position here.
    if (effect.panelX <= 0 || effect.panelY <= 0) return;
    effect.panelX = position.x;
    effect.panelY = position.y;
    if (effect.panelShown) ui::setWindowPosition(effect.panel, position.x, position.y);
}

void unplace(Effect& effect) { effect.panelX = effect.panelY = -1; }

PanelMeasure measurePanel(const Effect& effect) {
    const int32_t height = effect.panelShown == 1 ? windowHeight(effect.panel) : 0;
    return {height, {effect.panelX, effect.panelY}};
}

// The height is measured before the window goes and comes back negated, ready for growMainDialog
// and shiftPanelsFrom. A panel that is not shown gives 0, so calling this twice does no harm to
// the sums. The recorded position is kept.
int32_t hidePanel(Effect& effect) {
    if (!effect.panel || effect.panelShown != 1) return 0;
    const int32_t height = measurePanel(effect).height;
    ui::destroyWindow(effect.panel);
    effect.panel = nullptr;
    effect.panelShown = 0;
    return -height;
}

// An effect missing from the catalogue, or one without a template, simply gets no panel and
// measures 0. The effect travels as the parameter of the init message, where panelProcedure links
// it to the new window.
void createPanel(Effect& effect) {
    const CatalogueEntry* entry = lookUp(dialogGlobals().catalogue, effect.name);
    if (!entry) return;
    auto* panelTemplate = static_cast<const DialogTemplate*>(
        resources::findResource(entry->module, resources::kTypeDialog, effect.dialogId()));
    if (!panelTemplate) return;
    ui::createDialogIndirect(*panelTemplate, dialogBinding().mainDialog, panelProcedure,
                             reinterpret_cast<ui::LParam>(&effect));
}

intptr_t panelProcedure(ui::WindowHandle panel, uint32_t message, ui::WParam wParam, ui::LParam lParam) {
    auto& map = panelMap();
    if (message == ui::kMessageInitDialog) {
        auto* effect = reinterpret_cast<Effect*>(lParam);
        map[panel] = effect;
        return effect->initPanel(panel, wParam, lParam);
    }
    auto found = map.find(panel);
    // Messages that arrive before the init message or after the destroy message find no effect and
    // go unhandled.
    if (found == map.end()) return 0;
    if (message == ui::kMessageDestroy) {
        map.erase(found);
        return 0;
    }
    int answer = 0;
    return answerPanelMessage(*found->second, message, wParam, lParam, &answer) ? answer : 0;
}

// The panels change the main dialog's smallest height, and its height by as
// much; the user's enlargement gives way where the dialog would reach the
// height limit.
void growMainDialog(int32_t change) {
    const DialogBinding& binding = dialogBinding();
    ui::WindowHandle dialog = binding.mainDialog;
    const ui::Size smallest = ui::minimumSize(dialog);
    const int32_t smallestHeight = smallest.height + change;
    ui::setResizable(dialog, smallest.width, smallestHeight);
    const ui::Rect rect = ui::getWindowRect(dialog);
    int32_t height = rect.height() + change;
    if (height > smallestHeight && height >= binding.heightLimit)
        height = std::max(smallestHeight, binding.heightLimit - 1);
    ui::setWindowSize(dialog, rect.width(), height);
}

// Recorded positions and real windows are moved separately, because a panel in selected-only mode
// can be on screen without a recorded position. The window's place is therefore read from the
// screen and converted to the dialog's client coordinates.
void shiftAllPanels(int32_t shift) {
    ui::WindowHandle dialog = dialogBinding().mainDialog;
    for (Effect* effect : stackEffects()) {
        if (effect->panelX >= 0 || effect->panelY >= 0) effect->panelY += shift;
        if (!effect->panel) continue;
        const ui::Rect screen = ui::getWindowRect(effect->panel);
        const ui::Point at = ui::screenToClient(dialog, {screen.left, screen.top});
        ui::setWindowPosition(effect->panel, at.x, at.y + shift);
    }
}

void dropPanel(int32_t index) {
    if (Effect* effect = effectAt(index)) growMainDialog(hidePanel(*effect));
}

int32_t dropPanelAndCloseGap(int32_t index) {
    Effect* effect = effectAt(index);
    if (!effect) return index;
    const FilterGlobals& globals = dialogGlobals();
    const int32_t height = hidePanel(*effect);
    // The height is zero or negative here, so later panels move up. In selected-only mode the
    // selected panel stands alone and leaves no gap to close.
    if (globals.showAllPanels || index != globals.selectedIndex) shiftPanelsFrom(index + 1, height);
    if (height != 0) growMainDialog(height);
    return index;
}

namespace {

// Newest first, which the windowing layer unlists at once.
int32_t hideAllPanels() {
    int32_t total = 0;
    const std::vector<Effect*>& effects = stackEffects();
    for (auto effect = effects.rbegin(); effect != effects.rend(); ++effect) total += hidePanel(**effect);
    return total;
}

}  // namespace

void dropAllPanels() { growMainDialog(hideAllPanels()); }

void showSelectedPanel(int32_t index) {
    Effect* effect = effectAt(index);
    if (!effect) return;
    createPanel(*effect);
    // Placed with moveNow, so the origin is not recorded as this effect's slot in the full list.
    growMainDialog(showAt(*effect, panelOrigin(), true));
}

void unplaceAll() {
    for (Effect* effect : stackEffects()) unplace(*effect);
}

// The effect must already be in the Stack at index. In selected-only mode no panel is made, and
// the later effects just lose positions that no longer hold. A false answer means that the effect
// has been removed again.
bool addPanel(int32_t index) {
    Effect* effect = effectAt(index);
    if (!effect) return false;
    if (!dialogGlobals().showAllPanels) {
        for (int32_t j = index + 1; j < stackSize(); ++j) unplace(*effectAt(j));
        return true;
    }
    createPanel(*effect);
    const int32_t height = showAt(*effect, slotOf(index), false);
    shiftPanelsFrom(index + 1, height);
    // The limit is strict: with a limit of 600, a dialog of 500 accepts a panel of 80, but one of
    // 520 does not.
    if (mainDialogHeight() + height < dialogBinding().heightLimit) {
        growMainDialog(height);
        return true;
    }
    // Hiding answers the negated height, which takes the later panels back to where they were.
    // This comes before the removal, while index still names the new effect.
    shiftPanelsFrom(index + 1, hidePanel(*effect));
    removeEffect(dialogGlobals(), index);
    const DialogBinding& binding = dialogBinding();
    messageBoxBeside(binding.mainDialog, binding.stackWindow, kCannotAddText, "Cannot Add Current Effect",
                     ui::kButtonsOk);
    return false;
}

bool createAllPanels() {
    // Old positions would survive placeAt, so they are cleared first and each panel takes the slot
    // under its predecessor.
    unplaceAll();
    int64_t total = 0;  // the panels of any number of effects
    for (int32_t i = 0; i < stackSize(); ++i) {
        Effect& effect = *effectAt(i);
        createPanel(effect);
        // Going upward matters, because slotOf reads the panel just placed. With the origin at 200
        // and heights of 80 and 50, the tops are 200 and 280, and a third panel starts at 330.
        total += showAt(effect, slotOf(i), false);
    }
    if (mainDialogHeight() + total < dialogBinding().heightLimit) {
        growMainDialog(static_cast<int32_t>(total));
        return true;
    }
    // The dialog has not grown yet, so the total answered here is dropped; passing it on would
    // shrink the dialog below its true size.
    hideAllPanels();
    FilterGlobals& globals = dialogGlobals();
    // All mode keeps -1 as its selection, but a single panel needs a real index.
    if (globals.selectedIndex < 0) globals.selectedIndex = 0;
    showSelectedPanel(globals.selectedIndex);
    enterSelectedOnlyMode();
    syncEffectCombo();
    const DialogBinding& binding = dialogBinding();
    messageBoxBeside(binding.mainDialog, binding.stackWindow, kCannotViewText, "Cannot View Entire Stack",
                     ui::kButtonsOk);
    return false;
}

// Has to run before the Stack itself is reordered, as both indices refer to the old order. The
// target is the gap before which the effect is inserted, so the Stack's size means the end.
void movePanels(int32_t from, int32_t to) {
    Effect* moved = effectAt(from);
    if (!moved) return;
    if (!dialogGlobals().showAllPanels) {
        // Just one panel is visible in this mode, so the selection follows the move and the
        // positions are left for createAllPanels to rebuild.
        adjustSelection(from, to);
        unplaceAll();
        return;
    }
    if (from < to) {
        const int32_t height = measurePanel(*moved).height;
        // Heights of 80, 50 and 40 at 200, 280 and 330, moving 0 to 3: the second goes to 200, the
        // third to 250, and the moved one follows at 290.
        for (int32_t j = from + 1; j < to; ++j) placeAt(*effectAt(j), panelOrigin(), -height, false);
        moveTo(*moved, bottomLeft(*effectAt(to - 1)));
    } else if (from > to) {
        // The target's place is taken before the loop shifts it. With the same heights, moving 2
        // to 0 puts the third panel at 200, the first at 240 and the second at 320.
        moveTo(*moved, measurePanel(*effectAt(to)).position);
        const int32_t height = measurePanel(*moved).height;
        for (int32_t j = to; j < from; ++j) placeAt(*effectAt(j), panelOrigin(), height, false);
    }
}

// Keeps the selection on the same effect. Moving the selected 1 to gap 3 gives 2, because its
// removal closes one place. With 1 selected, moving 0 to gap 2 gives 0, and moving 3 to gap 1
// gives 2.
int32_t selectionAfterMove(int32_t selected, int32_t from, int32_t to) {
    if (from == selected) return to < from ? to : to - 1;
    if (from < selected) return to > selected ? selected - 1 : selected;
    return to <= selected ? selected + 1 : selected;
}

void adjustSelection(int32_t from, int32_t to) {
    FilterGlobals& globals = dialogGlobals();
    globals.selectedIndex = selectionAfterMove(globals.selectedIndex, from, to);
}

void removeEffectAndPanel(int32_t index) {
    if (!effectAt(index)) return;
    FilterGlobals& globals = dialogGlobals();
    const int32_t selected = globals.selectedIndex;
    if (globals.showAllPanels) {
        // The panel goes before the effect, since its height and window are reached through the
        // effect.
        dropPanelAndCloseGap(index);
        removeEffect(globals, index);
        ui::listDeleteString(currentStackList(), index);
    } else {
        if (index == selected) {
            dropPanelAndCloseGap(index);
        } else {
            dropPanelAndCloseGap(selected);
            showSelectedPanel(selected);
        }
        removeEffect(globals, index);
        ui::listDeleteString(currentStackList(), index);
        if (stackSize() > 0) {
            if (index == selected) {
                // The selection falls back to the effect before, or stays at 0 when the first was
                // removed.
                globals.selectedIndex = selected > 0 ? selected - 1 : 0;
                showSelectedPanel(globals.selectedIndex);
            } else {
                // Removing an earlier effect lowers the index so that it still names the same
                // effect: with 2 selected, removing 0 gives 1.
                globals.selectedIndex = index < selected ? selected - 1 : selected;
            }
        }
        syncEffectCombo();
    }
    clearStackWindowSelections();
}

void setDisplayMode() {
    FilterGlobals& globals = dialogGlobals();
    if (globals.showAllPanels) {
        setMainMenuText(kMenuDisplayMode, "Show All Effects");
        globals.showAllPanels = false;
        // All mode leaves the selection at -1, which neither the list, the combo nor a single
        // panel can use.
        if (globals.selectedIndex < 0) {
            globals.selectedIndex = 0;
            ui::listSetSelection(currentStackList(), 0);
        }
        showEffectChooser(true);
        fillEffectCombo();
        ui::comboSetSelection(effectCombo(), globals.selectedIndex);
        if (stackSize() > 0) {
            dropAllPanels();
            showSelectedPanel(globals.selectedIndex);
        }
        return;
    }
    showEffectChooser(false);
    if (stackSize() > 0) {
        // The single panel is taken away first, so that createAllPanels measures the dialog
        // without any panels.
        dropPanel(globals.selectedIndex);
        // On failure createAllPanels has already put back selected-only mode with its panel,
        // chooser and menu text, so the lines below must not run.
        if (!createAllPanels()) return;
    }
    setMainMenuText(kMenuDisplayMode, "Show Selected Effect Only");
    globals.showAllPanels = true;
    globals.selectedIndex = -1;
}

// Clears the handles without destroying windows or resizing the dialog, unlike hidePanel. Recorded
// positions stay.
void forgetPanels() {
    for (Effect* effect : stackEffects()) {
        effect->panel = nullptr;
        effect->panelShown = 0;
    }
}

}  // namespace kivo::filter
