// Dialogs from templates, their modal loop, and the dialog-item helpers.
#include "kivo/ui/Dialog.h"

#include <algorithm>
#include <functional>

#include "Core.h"
#include "kivo/ui/Menu.h"
#include "kivo/ui/Messages.h"

namespace kivo::ui {

namespace {

// Builds dialogs from templates and runs them, modal or modeless. Both ways go through
// createFromTemplate, which makes the record, sizes it, adds the controls and then sends the
// init-dialog message. runModal wraps that with disabling the owner, a loop run by the view or by
// the automation driver, and the clean-up. endDialog only marks a dialog as ended; a modal one is
// destroyed by runModal after its loop, a modeless one by its creator. The item helpers find a
// control by id among the dialog's children and then work on its record.
const DialogTemplate* findTemplate(void* library, int32_t templateId) {
    auto* found = static_cast<const DialogTemplate*>(resources::findResource(library, resources::kTypeDialog, templateId));
    if (!found) setLastError(kErrorResourceNotFound);
    return found;
}

// A combo box takes the fixed closed height, whatever height its template gives.
Rect itemRect(const DialogItemTemplate& item) {
    int32_t heightUnits = item.kind == static_cast<uint32_t>(WindowKind::comboBox) ? kComboClosedHeightUnits : item.height;
    return dialogRectToPixels(item.x, item.y, item.width, heightUnits);
}

void createControls(Window* dialog, const DialogTemplate& dialogTemplate, void* library) {
    Window* previous = nullptr;
    for (uint32_t i = 0; i < dialogTemplate.itemCount; ++i) {
        const DialogItemTemplate& item = dialogTemplate.items[i];
        Window* control = createWindowRecord(static_cast<WindowKind>(item.kind), dialog, nullptr);
        control->id = item.id;
        control->style = item.style;
        control->text = item.text ? item.text : "";
        control->rect = itemRect(item);
        control->visible = !(item.style & kControlHidden);
        control->enabled = !(item.style & kControlDisabled);
        // The buddy is the control created just before this one, so the order of items in the
        // template matters; an up-down that comes first gets none.
        if (control->kind == WindowKind::upDown && (item.style & kControlAutoBuddy)) control->buddy = previous;
        auto* bitmap = control->kind == WindowKind::picture
                           ? static_cast<const BitmapResource*>(
                                 resources::findResource(library, resources::kTypeBitmap, item.imageId))
                           : nullptr;
        if (bitmap && bitmap->width > 0 && bitmap->height > 0) {
            // The pixels are copied so that the picture does not depend on the library staying
            // loaded. image points into that copy, so the two have to be replaced together.
            control->imagePixels.assign(bitmap->pixels, bitmap->pixels + size_t(bitmap->width) * bitmap->height);
            control->image = {bitmap->width, bitmap->height, control->imagePixels.data()};
        }
        announceCreated(control);
        previous = control;
    }
}

// Builds the dialog and its controls and sends it the init-dialog message;
// null when parent is not a live window.
Window* createFromTemplate(const DialogTemplate& dialogTemplate, void* library, WindowHandle parentOrOwner,
                           WindowProc procedure, LParam parameter, bool modal) {
    Window* relative = live(parentOrOwner);
    if (parentOrOwner && !relative) {
        setLastError(kErrorInvalidWindow);
        return nullptr;
    }
    // The child style counts only with a parent. Otherwise the dialog is top-level, and the given
    // window, if there is one, becomes its owner.
    bool child = (dialogTemplate.style & kStyleChild) && relative;
    Window* dialog = createWindowRecord(WindowKind::dialog, child ? relative : nullptr, child ? nullptr : relative);
    dialog->style = dialogTemplate.style;
    dialog->text = dialogTemplate.caption ? dialogTemplate.caption : "";
    dialog->procedure = procedure;
    dialog->modal = modal;
    dialog->enabled = !(dialogTemplate.style & kStyleDisabled);
    // Loaded before the insets are taken, because nonClientInsets adds the menu bar's height.
    if (!child && dialogTemplate.menuId) dialog->menu.reset(loadMenu(library, dialogTemplate.menuId));

    Rect client = dialogRectToPixels(dialogTemplate.x, dialogTemplate.y, dialogTemplate.width, dialogTemplate.height);
    Insets insets = nonClientInsets(*dialog);
    Point origin{client.left, client.top};
    // The template's position is relative to the owner's client area, while a top-level rectangle
    // is in screen coordinates: (15, 20) with an owner origin of (200, 100) gives (215, 120). A
    // child's position is already relative to its parent.
    if (!child && relative) {
        Point ownerOrigin = clientOrigin(*relative);
        origin = {origin.x + ownerOrigin.x, origin.y + ownerOrigin.y};
    }
    // The template gives the client size, so the frame is added around it before the limit
    // applies.
    int32_t width = std::min(kMaxWindowExtent, client.width() + insets.left + insets.right);
    int32_t height = std::min(kMaxWindowExtent, client.height() + insets.top + insets.bottom);
    dialog->rect = {origin.x, origin.y, origin.x + std::max(0, width), origin.y + std::max(0, height)};
    resizeCanvas(*dialog);
    announceCreated(dialog);
    createControls(dialog, dialogTemplate, library);

    // The procedure may end or destroy the dialog here, so each step below checks live() again.
    sendMessage(dialog, kMessageInitDialog, 0, parameter);
    if (live(dialog) && (modal || (dialogTemplate.style & kStyleVisible))) showWindow(dialog, true);
    // Comes after showing, since nextFocusable passes over controls in a hidden window. A focus
    // set during the init message is kept, and with no control to choose setFocus(nullptr) changes
    // nothing.
    if (live(dialog) && !child && !dialog->focus) setFocus(nextFocusable(dialog, nullptr, false));
    if (live(dialog) && !child && dialog->visible) setActiveWindow(dialog);
    // A child is painted with the next paint of its window, so that a window
    // of many children is not walked once for each of them.
    if (!child) flushPaints();
    // Null when the procedure destroyed the dialog during its own creation.
    return live(dialog);
}

intptr_t runModal(const DialogTemplate& dialogTemplate, void* library, WindowHandle owner, WindowProc procedure,
                  LParam parameter) {
    // Every way out below has to pass through enableOwnerAfter, or the owner would stay disabled.
    Window* disabledOwner = disableOwnerFor(owner);
    Window* dialog = createFromTemplate(dialogTemplate, library, owner, procedure, parameter, true);
    if (!dialog) {
        enableOwnerAfter(disabledOwner);
        return -1;
    }
    // The procedure may already have called endDialog during the init message; then no loop is
    // run.
    if (!dialog->ended) {
        // A local copy, so the driver in use stays intact if the one in the core state is replaced
        // while it runs. The lambda refers to this copy, so drive must not be called after this
        // block.
        automation::ModalDriver driver = core().modalDriver;
        std::function<void()> drive;
        if (driver)
            drive = [&driver, dialog] {
                driver(dialog);
                if (live(dialog) && !dialog->ended) closeUndrivenDialog(dialog);
            };
        // With neither a view nor a driver nothing runs here, and the check below cancels the
        // dialog, so the call still returns.
        if (WindowView* view = core().view)
            view->runModalLoop(dialog, drive);
        else if (drive)
            drive();
    }
    if (live(dialog) && !dialog->ended) closeUndrivenDialog(dialog);
    // Read before destroyWindow frees the record. A dialog destroyed during the loop gives -1.
    intptr_t result = live(dialog) ? dialog->result : -1;
    enableOwnerAfter(disabledOwner);
    destroyWindow(dialog);
    // Destroying the active dialog leaves no window active, so the owner is activated after it.
    if (Window* ownerWindow = live(owner)) setActiveWindow(ownerWindow);
    return result;
}

}  // namespace

Rect dialogRectToPixels(int32_t x, int32_t y, int32_t width, int32_t height) {
    int32_t left = dialogUnitsToPixelsX(x);
    int32_t top = dialogUnitsToPixelsY(y);
    return {left, top, left + dialogUnitsToPixelsX(width), top + dialogUnitsToPixelsY(height)};
}

void closeUndrivenDialog(Window* dialog) {
    // The procedure gets the chance to end the dialog with a result of its own, or to destroy it;
    // only if it does neither is -1 forced.
    sendMessage(dialog, kMessageCommand, makeWParam(static_cast<uint16_t>(kIdCancel), kButtonClicked), 0);
    if (live(dialog) && !dialog->ended) {
        dialog->ended = true;
        dialog->result = -1;
    }
}

intptr_t dialogBox(void* library, int32_t templateId, WindowHandle owner, WindowProc procedure, LParam parameter) {
    const DialogTemplate* found = findTemplate(library, templateId);
    return found ? runModal(*found, library, owner, procedure, parameter) : -1;
}

intptr_t dialogBoxIndirect(const DialogTemplate& dialogTemplate, WindowHandle owner, WindowProc procedure,
                           LParam parameter) {
    return runModal(dialogTemplate, nullptr, owner, procedure, parameter);
}

WindowHandle createDialog(void* library, int32_t templateId, WindowHandle parent, WindowProc procedure,
                          LParam parameter) {
    const DialogTemplate* found = findTemplate(library, templateId);
    return found ? createFromTemplate(*found, library, parent, procedure, parameter, false) : nullptr;
}

WindowHandle createDialogIndirect(const DialogTemplate& dialogTemplate, WindowHandle parent, WindowProc procedure,
                                  LParam parameter) {
    return createFromTemplate(dialogTemplate, nullptr, parent, procedure, parameter, false);
}

// Nothing is destroyed here, so a procedure can call this and go on using the dialog. A modal one
// stays up until its loop notices the mark; a modeless one is hidden at once.
void endDialog(WindowHandle handle, intptr_t result) {
    Window* dialog = liveOfKind(handle, WindowKind::dialog);
    if (!dialog) return;
    dialog->ended = true;
    dialog->result = result;
    if (!dialog->modal) showWindow(dialog, false);
}

// A destroyed dialog counts as ended, so a loop that polls this also stops then.
bool dialogEnded(WindowHandle handle) {
    Window* dialog = live(handle);
    return !dialog || dialog->ended;
}

// Looks at direct children only, in creation order; with duplicate ids the first one wins.
WindowHandle getDialogItem(WindowHandle dialog, int32_t id) {
    Window* window = live(dialog);
    if (!window) return nullptr;
    for (Window* child : window->children)
        if (child->id == id) return child;
    return nullptr;
}

void setDialogItemText(WindowHandle dialog, int32_t id, const std::string& text) {
    setWindowText(getDialogItem(dialog, id), text);
}

// A missing control gives an empty string, and a limit beyond the text's length returns all of it.
// The limit counts chars of the std::string.
std::string getDialogItemText(WindowHandle dialog, int32_t id, size_t maxCharacters) {
    return getWindowText(getDialogItem(dialog, id)).substr(0, maxCharacters);
}

// An unchanged state returns early, so the view is not notified for nothing.
void checkDialogButton(WindowHandle dialog, int32_t id, int32_t state) {
    Window* button = live(getDialogItem(dialog, id));
    if (!button || button->check == state) return;
    button->check = state;
    notifyChanged(button, Change::state);
}

int32_t isDialogButtonChecked(WindowHandle dialog, int32_t id) {
    Window* button = live(getDialogItem(dialog, id));
    return button ? button->check : kUnchecked;
}

// With first 10, last 12 and check 11, button 11 is checked and 10 and 12 are cleared. A check
// outside the range clears them all. Other kinds of control with ids in the range are left alone.
void checkRadioButton(WindowHandle dialog, int32_t first, int32_t last, int32_t check) {
    Window* window = live(dialog);
    if (!window) return;
    for (Window* child : window->children)
        if (child->kind == WindowKind::radioButton && child->id >= first && child->id <= last)
            checkDialogButton(window, child->id, child->id == check ? kChecked : kUnchecked);
}

}  // namespace kivo::ui
