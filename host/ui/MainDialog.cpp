// The main dialog's procedure: opening, the preview's refresh timer, zoom,
// dragging the picture, the combo, the menu, OK through the memory check,
// and Cancel.
#include "ui/MainDialog.h"

#include <algorithm>
#include <optional>

#include "state/FilterLibrary.h"
#include "entry/ImagePass.h"
#include "kivo/system/PhysicalMemory.h"
#include "kivo/ui/Controls.h"
#include "kivo/ui/Dialog.h"
#include "kivo/ui/Drawing.h"
#include "kivo/ui/Layout.h"
#include "kivo/ui/Menu.h"
#include "kivo/ui/MessageBox.h"
#include "kivo/ui/Messages.h"
#include "kivo/ui/Placement.h"
#include "kivo/ui/SystemMetrics.h"
#include "kivo/ui/Timer.h"
#include "resources/ResourceIds.h"
#include "stack/ApplyStack.h"
#include "ui/DialogBinding.h"
#include "ui/Dialogs.h"
#include "ui/EffectPanels.h"
#include "ui/PreviewGeometry.h"
#include "ui/StackHistory.h"
#include "ui/StackWindow.h"

namespace kivo::filter {

namespace {

constexpr const char* kEmptyStackItem = "---Empty Stack---";
// What the host pads the requested buffers with.
constexpr int16_t kBufferPadding = 255;

enum DialogEnd : intptr_t { kEndApply = 1, kEndCancel = 2 };

// Held, the key shows the image before the Stack.
constexpr uint32_t kBeforeKey = 'B';
struct Shortcut {
    uint32_t key, modifiers;
    int32_t command;
};
constexpr Shortcut kShortcuts[] = {
    {'0', ui::kModifierControl, kMenuFitImage},
    {'1', ui::kModifierControl, kMenuActualSize},
    {'Z', ui::kModifierControl, kMenuUndo},
    {'Z', ui::kModifierControl | ui::kModifierShift, kMenuRedo},
};

// The controls that follow the dialog's growth and the edges they keep:
// the preview frame stretches with the dialog; OK and Cancel keep the top
// right corner; the zoom text and buttons keep their place under the
// middle of the preview; the combo and its label keep the right edge below
// the preview; the panels' marker, and the panels with it, the left edge
// below the preview.
struct ControlAnchors {
    int32_t id;
    uint32_t anchors;
};
constexpr ControlAnchors kControlAnchors[] = {
    {kPreviewFrame, ui::kAnchorLeft | ui::kAnchorTop | ui::kAnchorRight | ui::kAnchorBottom},
    {ui::kIdOk, ui::kAnchorTop | ui::kAnchorRight},
    {ui::kIdCancel, ui::kAnchorTop | ui::kAnchorRight},
    {kZoomText, ui::kAnchorBottom},
    {kZoomInButton, ui::kAnchorBottom},
    {kZoomOutButton, ui::kAnchorBottom},
    {kSelectedEffectLabel, ui::kAnchorRight | ui::kAnchorBottom},
    {kSelectedEffectCombo, ui::kAnchorRight | ui::kAnchorBottom},
    {kPanelOriginMarker, ui::kAnchorLeft | ui::kAnchorBottom},
};

// The dialog's enlargement, kept for its next opening while the library
// stays loaded in the same host (the same host window).
struct KeptGrowth {
    intptr_t hostWindow = 0;
    ui::Size growth;
};
KeptGrowth& keptGrowth() {
    static KeptGrowth kept;
    return kept;
}

PreviewState& previewState() { return dialogGlobals().preview; }

ImageExtent imageExtent() { return kivo::filter::imageExtent(dialogRecord()); }

ui::WindowHandle mainItem(int32_t id) { return ui::getDialogItem(dialogBinding().mainDialog, id); }

void setRunResult(int16_t result) { *dialogBinding().run->result = result; }

void enableOkAndCancel(bool enable) {
    ui::enableWindow(mainItem(ui::kIdOk), enable);
    ui::enableWindow(mainItem(ui::kIdCancel), enable);
}

// A child control's rectangle in the main dialog's client coordinates.
ui::Rect clientRectOf(ui::WindowHandle control) {
    const ui::Rect screen = ui::getWindowRect(control);
    ui::WindowHandle dialog = dialogBinding().mainDialog;
    const ui::Point topLeft = ui::screenToClient(dialog, {screen.left, screen.top});
    const ui::Point bottomRight = ui::screenToClient(dialog, {screen.right, screen.bottom});
    return {topLeft.x, topLeft.y, bottomRight.x, bottomRight.y};
}

void invalidatePreview() { ui::invalidateRect(dialogBinding().mainDialog, &dialogBinding().previewFrame, false); }

void showResampledPicture() {
    DialogBinding& binding = dialogBinding();
    resample(previewState(), binding.image, binding.preview);
    invalidatePreview();
}

// Asks the host for the whole image as input and an output buffer the size
// of previewBox, all planes; answers the host's result.
int16_t requestPreviewBuffers() {
    FilterRecord& record = dialogRecord();
    const Rect16& box = previewState().previewBox;
    record.inRect = Rect16{0, 0, record.imageSize.v, record.imageSize.h};
    record.outRect = Rect16{0, 0, static_cast<int16_t>(box.bottom - box.top), static_cast<int16_t>(box.right - box.left)};
    record.inLoPlane = record.outLoPlane = 0;
    record.inHiPlane = record.outHiPlane = static_cast<int16_t>(record.planes - 1);
    record.inputRate = record.maskRate = KIVO_FIXED_ONE;
    record.inputPadding = record.outputPadding = record.maskPadding = kBufferPadding;
    return record.advanceState();
}

// The maps of the buffers the host delivered.
void takePreviewBuffers() {
    DialogBinding& binding = dialogBinding();
    const FilterRecord& record = dialogRecord();
    binding.image = inputPixelMap(record, binding.imageMask);
    binding.preview = outputPixelMap(record, binding.previewMask);
}

// The mouse and keys of the preview, where the pointer rests.
void showViewToolTips() {
    ui::setToolTip(mainItem(kPreviewFrame),
                   "Drag to move the picture; the wheel zooms one step about the pointer.\n"
                   "Double-click: fit the whole image, or 100 % where it fits.\n"
                   "Hold B or the right button: the image before the Stack.\n"
                   "Ctrl+0 fit, Ctrl+1 100 %, Ctrl+Z undo, Ctrl+Shift+Z redo.");
    ui::setToolTip(mainItem(kZoomInButton), "Zoom in one step (or turn the wheel over the picture)");
    ui::setToolTip(mainItem(kZoomOutButton), "Zoom out one step (or turn the wheel over the picture)");
    ui::setToolTip(mainItem(kZoomText), "Ctrl+0 or a double-click fits the image; Ctrl+1 shows it at 100 %");
}

// The preview frame (control 1003) and the box inside it.
void measurePreviewFrame() {
    DialogBinding& binding = dialogBinding();
    const ui::Rect frame = clientRectOf(mainItem(kPreviewFrame));
    binding.previewFrame = frame;
    previewState().previewBox = Rect16{static_cast<int16_t>(frame.top + 1), static_cast<int16_t>(frame.left + 1),
                                       static_cast<int16_t>(frame.bottom - 1), static_cast<int16_t>(frame.right - 1)};
}

// The dialog resizable from its template's size up, its controls anchored.
void anchorControls(ui::WindowHandle dialog) {
    DialogBinding& binding = dialogBinding();
    for (const ControlAnchors& item : kControlAnchors) {
        ui::WindowHandle control = mainItem(item.id);
        binding.anchored.push_back({control, clientRectOf(control), item.anchors});
    }
    const ui::Rect rect = ui::getWindowRect(dialog);
    ui::setResizable(dialog, rect.width(), rect.height());
}

// Places the controls and the panels for growth beyond the smallest size.
void layOutFor(ui::Size growth) {
    DialogBinding& binding = dialogBinding();
    const int32_t shift = growth.height - binding.growth.height;
    binding.growth = growth;
    for (const AnchoredControl& item : binding.anchored) {
        const ui::Rect rect = ui::anchoredRect(item.base, item.anchors, growth);
        ui::moveWindow(item.control, rect.left, rect.top, rect.width(), rect.height());
    }
    FilterGlobals& globals = dialogGlobals();
    globals.panelOrigin[1] += shift;
    globals.panelOriginCopy[1] += shift;
    shiftAllPanels(shift);
    measurePreviewFrame();
}

void openMainDialog(ui::WindowHandle dialog) {
    DialogBinding& binding = dialogBinding();
    FilterGlobals& globals = dialogGlobals();
    binding.mainDialog = dialog;
    binding.heightLimit = ui::screenMetric(ui::kMetricVirtualScreenHeight);
    binding.openHand = ui::loadCursor(thisLibrary(), kOpenHandCursorId);
    binding.closedHand = ui::loadCursor(thisLibrary(), kClosedHandCursorId);
    anchorControls(dialog);
    if (keptGrowth().hostWindow == hostWindow()) {
        const ui::Rect rect = ui::getWindowRect(dialog);
        const ui::Size growth = keptGrowth().growth;
        ui::setWindowSize(dialog, rect.width() + growth.width,
                          std::min(rect.height() + growth.height, std::max(rect.height(), binding.heightLimit - 1)));
    }
    ui::Point position = ui::centredOverParent(dialog);

    const ui::Rect marker = clientRectOf(mainItem(kPanelOriginMarker));
    globals.panelOrigin[0] = globals.panelOriginCopy[0] = marker.left;
    globals.panelOrigin[1] = globals.panelOriginCopy[1] = marker.bottom;

    if (globals.stackWindowShown) {
        openStackWindow(dialog);
        if (binding.stackWindow) position = ui::placeCompanionBeside(dialog, position, binding.stackWindow);
    } else {
        setMainMenuText(kMenuStackWindow, "Show Tools Menu");
    }

    measurePreviewFrame();
    ui::setWindowPosition(dialog, position.x, position.y);
    binding.dialogRect = ui::getWindowRect(dialog);

    globals.showAllPanels = true;
    globals.selectedIndex = -1;
    if (stackSize() > 0) createAllPanels();

    resetView(previewState(), imageExtent());
    const int16_t result = requestPreviewBuffers();
    setRunResult(result);
    updateZoomButtons();
    if (result != 0) {
        ui::endDialog(dialog, kEndCancel);
        return;
    }
    takePreviewBuffers();
    resample(previewState(), binding.image, binding.preview);
    showZoomText();
    restartRefreshTimer(dialog, kRefreshDelay);
    setMainMenuText(kMenuMemoryWarnings, globals.memoryWarnings ? "Hide Memory Warning" : "Show Memory Warning");
    showViewToolTips();
    startStackHistory();
}

void onRefreshTimer() {
    DialogBinding& binding = dialogBinding();
    ui::killTimer(binding.mainDialog, kRefreshTimer);
    // The before view stays until it is let go; the preview is computed then.
    if (binding.before.shown) {
        binding.before.refreshDue = true;
        return;
    }
    recordStackState();
    enableOkAndCancel(false);
    resample(previewState(), binding.image, binding.preview);
    runPreview(dialogRecord(), stackEffects(), previewState(), imageExtent(), binding.preview);
    enableOkAndCancel(true);
    setRunResult(0);
    invalidatePreview();
}

// A new view of the image: the zoom controls follow, the unprocessed
// picture is shown at once and the processed one after the refresh delay.
void showNewView() {
    DialogBinding& binding = dialogBinding();
    updateZoomButtons();
    binding.erasePending = true;
    binding.before.viewChanged = true;
    showZoomText();
    showResampledPicture();
    restartRefreshTimer(binding.mainDialog, kRefreshDelay);
}

// The user resized the dialog: the controls and panels follow, the stack
// window keeps beside it, the host delivers a preview buffer the size of the
// new box and the view keeps its scale and centre. Where the host cannot, the dialog goes back to the size
// it had; where it cannot even then, the dialog ends as at opening.
void onSize() {
    DialogBinding& binding = dialogBinding();
    ui::WindowHandle dialog = binding.mainDialog;
    const ui::Rect rect = ui::getWindowRect(dialog);
    const ui::Size smallest = ui::minimumSize(dialog);
    const ui::Size growth{std::max(0, rect.width() - smallest.width), std::max(0, rect.height() - smallest.height)};
    const ui::Size before = binding.growth;
    if (growth.width == before.width && growth.height == before.height) return;
    layOutFor(growth);
    if (binding.stackWindow) ui::keepCompanionBeside(binding.dialogRect, rect, binding.stackWindow);
    binding.dialogRect = rect;
    keptGrowth() = {hostWindow(), growth};
    if (!binding.preview.data) return;  // still opening: the buffers come next
    int16_t result = requestPreviewBuffers();
    if (result != 0) {
        layOutFor(before);
        keptGrowth().growth = before;
        ui::setWindowSize(dialog, smallest.width + before.width, smallest.height + before.height);
        result = requestPreviewBuffers();
    }
    if (result != 0) {
        binding.preview = PixelMap{};
        endRunWith(result);
        return;
    }
    takePreviewBuffers();
    setScale(previewState(), imageExtent(), previewState().previewScale);
    showNewView();
}

void onZoom(bool in) {
    if (in)
        zoomIn(previewState(), imageExtent());
    else
        zoomOut(previewState(), imageExtent());
    showNewView();
}

void showScale(double scale, std::optional<ui::Point> about) {
    if (about)
        scaleAbout(previewState(), imageExtent(), scale, *about);
    else
        setScale(previewState(), imageExtent(), scale);
    showNewView();
}

// The wheel: one step of the zoom ladder about the pointer.
void onWheel(int16_t turn, ui::Point point) {
    if (turn == 0 || !dialogBinding().previewFrame.contains(point)) return;
    const PreviewState& state = previewState();
    const double scale = turn > 0 ? scaleAfterZoomIn(state, imageExtent()) : scaleAfterZoomOut(state, imageExtent());
    if (scale != state.previewScale) showScale(scale, point);
}

// A double-click on the picture: 100 % about the point when the whole image
// is fitted, else the fit.
void onDoubleClick(ui::Point point) {
    if (!pictureRect(previewState()).contains(point)) return;
    const double fit = fitScale(previewState(), imageExtent());
    if (previewState().previewScale == fit)
        showScale(1.0, point);
    else
        showScale(fit, std::nullopt);
}

// The before view: the unprocessed picture while a key or the right button
// is held. The processed picture is kept aside and put back when it is let
// go, unless the view changed meanwhile (its preview is then on its way) or
// a refresh fell due (it is computed then).
void showBefore(bool show) {
    DialogBinding& binding = dialogBinding();
    BeforeView& before = binding.before;
    if (show == before.shown) return;
    before.shown = show;
    uint8_t* buffer = static_cast<uint8_t*>(binding.preview.data);
    const size_t size = static_cast<size_t>(binding.preview.rowStride) * (binding.preview.bottom - binding.preview.top);
    if (show) {
        before.processed.assign(buffer, buffer + size);
        before.viewChanged = before.refreshDue = false;
        showResampledPicture();
        return;
    }
    if (before.refreshDue) {
        onRefreshTimer();
    } else if (!before.viewChanged) {
        std::copy(before.processed.begin(), before.processed.end(), buffer);
        invalidatePreview();
    }
    before.processed.clear();
}

void onEffectChosen() {
    const int32_t chosen = ui::comboSelection(effectCombo());
    if (chosen == ui::kNoItem || stackSize() == 0) return;
    FilterGlobals& globals = dialogGlobals();
    dropPanel(globals.selectedIndex);
    globals.selectedIndex = chosen;
    showSelectedPanel(chosen);
}

void toggleMemoryWarnings() {
    FilterGlobals& globals = dialogGlobals();
    setMainMenuText(kMenuMemoryWarnings, globals.memoryWarnings ? "Show Memory Warning" : "Hide Memory Warning");
    globals.memoryWarnings = !globals.memoryWarnings;
}

void endWith(intptr_t end) {
    enableOkAndCancel(false);
    ui::endDialog(dialogBinding().mainDialog, end);
}

// The memory check's boxes are the main dialog's; no Stack edit may start
// from the stack window while one is up.
void onOk() {
    const DialogBinding& binding = dialogBinding();
    const bool wasDisabled = ui::enableWindow(binding.stackWindow, false);
    const MemoryDecision decision =
        checkMemory(dialogGlobals(), dialogRecord(), binding.mainDialog, system::physicalMemory());
    switch (decision) {
    case MemoryDecision::apply: endWith(kEndApply); break;
    case MemoryDecision::cancelRun:
        setRunResult(kResultCancelled);
        endWith(kEndApply);
        break;
    case MemoryDecision::stay:
        if (!wasDisabled) ui::enableWindow(binding.stackWindow, true);
        break;
    }
}

void onCancel() { endRunWith(kResultCancelled); }

void setCursorFor(ui::Point point) {
    const DialogBinding& binding = dialogBinding();
    ui::setCursor(binding.previewFrame.contains(point) ? binding.openHand : ui::standardCursor(ui::StandardCursor::arrow));
}

void onMouse(uint32_t message, ui::Point point) {
    DialogBinding& binding = dialogBinding();
    ui::WindowHandle dialog = binding.mainDialog;
    switch (message) {
    case ui::kMessageMouseMove:
        if (ui::getCapture() != dialog) {
            setCursorFor(point);
            return;
        }
        ui::killTimer(dialog, kRefreshTimer);
        panBy(previewState(), imageExtent(), static_cast<int16_t>(binding.lastMouseX - point.x),
              static_cast<int16_t>(binding.lastMouseY - point.y));
        binding.before.viewChanged = true;
        showResampledPicture();
        binding.lastMouseX = static_cast<int16_t>(point.x);
        binding.lastMouseY = static_cast<int16_t>(point.y);
        restartRefreshTimer(dialog, kRefreshDelay);
        return;
    case ui::kMessageLeftButtonDown:
        if (!binding.previewFrame.contains(point)) return;
        binding.lastMouseX = static_cast<int16_t>(point.x);
        binding.lastMouseY = static_cast<int16_t>(point.y);
        ui::setCapture(dialog);
        ui::setCursor(binding.closedHand);
        return;
    case ui::kMessageLeftButtonUp:
        ui::releaseCapture();
        setCursorFor(point);
        return;
    case ui::kMessageLeftButtonDoubleClick: onDoubleClick(point); return;
    case ui::kMessageRightButtonDown:
        if (binding.previewFrame.contains(point)) showBefore(true);
        return;
    case ui::kMessageRightButtonUp: showBefore(false); return;
    default: return;
    }
}

void onCommand(int32_t id, uint16_t code) {
    if (id == kSelectedEffectCombo) {
        if (code == ui::kComboSelectionChanged) onEffectChosen();
        return;
    }
    if (code != ui::kButtonClicked) return;
    switch (id) {
    case ui::kIdOk: onOk(); break;
    case ui::kIdCancel: onCancel(); break;
    case kZoomInButton: onZoom(true); break;
    case kZoomOutButton: onZoom(false); break;
    case kMenuStackWindow: toggleStackWindow(); break;
    case kMenuDisplayMode: setDisplayMode(); break;
    case kMenuMemoryWarnings: toggleMemoryWarnings(); break;
    case kMenuUndo: undoStackEdit(); break;
    case kMenuRedo: redoStackEdit(); break;
    case kMenuFitImage: showScale(fitScale(previewState(), imageExtent()), std::nullopt); break;
    case kMenuActualSize: showScale(1.0, std::nullopt); break;
    default: break;
    }
}

// The dialog's keys: the shortcuts of its menu items, and the before view
// while B is held. Answers whether the key is one of them.
bool onKey(uint32_t message, uint32_t key, uint32_t modifiers) {
    if (key == kBeforeKey && (message == ui::kMessageKeyUp || modifiers == 0)) {
        showBefore(message == ui::kMessageKeyDown);
        return true;
    }
    if (message != ui::kMessageKeyDown) return false;
    for (const Shortcut& shortcut : kShortcuts) {
        if (shortcut.key != key || shortcut.modifiers != modifiers) continue;
        onCommand(shortcut.command, ui::kButtonClicked);
        return true;
    }
    return false;
}

void paint(ui::WindowHandle dialog) {
    DialogBinding& binding = dialogBinding();
    ui::Rect invalid;
    ui::DrawingContext* context = ui::beginPaint(dialog, &invalid);
    if (binding.preview.data)
        paintPreview(dialogRecord(), previewState(), binding.preview, context, binding.previewFrame,
                     binding.erasePending);
    ui::endPaint(dialog);
}

intptr_t mainDialogProcedure(ui::WindowHandle dialog, uint32_t message, ui::WParam wParam, ui::LParam lParam) {
    if (message == ui::kMessageInitDialog) {
        openMainDialog(dialog);
        return 1;
    }
    if (dialog != dialogBinding().mainDialog) return 0;
    switch (message) {
    case ui::kMessagePaint: paint(dialog); return 0;
    case ui::kMessageSize: onSize(); return 0;
    case ui::kMessageTimer:
        if (wParam == kRefreshTimer) onRefreshTimer();
        return 0;
    case ui::kMessageCommand: onCommand(ui::lowWord(wParam), ui::highWord(wParam)); return 0;
    case ui::kMessageMouseMove:
    case ui::kMessageLeftButtonDown:
    case ui::kMessageLeftButtonUp:
    case ui::kMessageLeftButtonDoubleClick:
    case ui::kMessageRightButtonDown:
    case ui::kMessageRightButtonUp: onMouse(message, ui::pointFromParam(lParam)); return 0;
    case ui::kMessageMouseWheel:
        onWheel(static_cast<int16_t>(ui::highWord(wParam)), ui::pointFromParam(lParam));
        return 0;
    case ui::kMessageKeyDown:
    case ui::kMessageKeyUp:
        return onKey(message, static_cast<uint32_t>(wParam), static_cast<uint32_t>(lParam)) ? 1 : 0;
    default: return 0;
    }
}

}  // namespace

void restartRefreshTimer(ui::WindowHandle window, uint32_t milliseconds) {
    ui::killTimer(window, kRefreshTimer);
    ui::setTimer(window, kRefreshTimer, milliseconds);
}

void updateZoomButtons() {
    ui::enableWindow(mainItem(kZoomInButton), canZoomIn(previewState(), imageExtent()));
    ui::enableWindow(mainItem(kZoomOutButton), canZoomOut(previewState(), imageExtent()));
}

void showZoomText() { ui::setWindowText(mainItem(kZoomText), zoomText(previewState())); }

void toggleStackWindow() {
    FilterGlobals& globals = dialogGlobals();
    if (globals.stackWindowShown) {
        closeStackWindow();
        setMainMenuText(kMenuStackWindow, "Show The Stack Window");
        globals.stackWindowShown = false;
    } else {
        openStackWindow(dialogBinding().mainDialog);
        setMainMenuText(kMenuStackWindow, "Hide The Stack Window");
        globals.stackWindowShown = true;
    }
}

ui::WindowHandle effectCombo() { return mainItem(kSelectedEffectCombo); }

void fillEffectCombo() {
    ui::WindowHandle combo = effectCombo();
    ui::comboResetContent(combo);
    if (stackSize() == 0) ui::comboAddString(combo, kEmptyStackItem);
    for (const Effect* effect : stackEffects()) ui::comboAddString(combo, effect->name);
}

void syncEffectCombo() {
    if (dialogGlobals().showAllPanels) return;
    fillEffectCombo();
    ui::comboSetSelection(effectCombo(), dialogGlobals().selectedIndex);
}

void showEffectChooser(bool show) {
    ui::showWindow(mainItem(kSelectedEffectLabel), show);
    ui::showWindow(effectCombo(), show);
}

void setMainMenuText(int32_t itemId, const char* text) {
    ui::setMenuItemText(ui::getMenu(dialogBinding().mainDialog), itemId, text);
}

void endRunWith(int16_t result) {
    enableOkAndCancel(false);
    setRunResult(result);
    ui::endDialog(dialogBinding().mainDialog, kEndCancel);
}

void showErrorBox(uint32_t code) {
    ui::messageBox(nullptr, ui::errorMessageText(code), "Error", ui::kButtonsOk | ui::kIconInformation);
}

bool runMainDialog(CallContext& context) {
    DialogBinding& binding = dialogBinding();
    binding = DialogBinding{};
    binding.run = &context;
    const intptr_t end = ui::dialogBox(thisLibrary(), kMainDialogId, hostOwnerWindow(), mainDialogProcedure,
                                       reinterpret_cast<ui::LParam>(context.globals));
    if (!binding.mainDialog) showErrorBox(ui::lastError());
    forgetPanels();
    binding = DialogBinding{};
    ui::setCursor(ui::standardCursor(ui::StandardCursor::arrow));
    return end == kEndApply;
}

}  // namespace kivo::filter
