/*
 * Carries one filter run through the host's calls, with the state between them in the globals and
 * record that CallContext points to. DoPrepare resets the pointers; DoStart builds the catalogue,
 * modules and Stack and does the image work itself. A successful start leaves them for DoFinish,
 * which saves and unloads; a start that fails after building them ends in discardRun.
 */
#include "entry/StageHandlers.h"

#include "entry/ImagePass.h"
#include "kivo/ui/MessageBox.h"
#include "modules/EffectCatalogue.h"
#include "persistence/DataFile.h"
#include "stack/EffectStack.h"
#include "ui/Dialogs.h"

namespace kivo::filter {

void initialiseGlobals(FilterGlobals& globals) {
    globals = FilterGlobals{};
    globals.memoryWarnings = true;
    globals.showDialog = false;
    globals.stackWindowShown = true;
    globals.showAllPanels = true;
    globals.preview.previewScale = 1.0;
    globals.selectedIndex = -1;
}

void discardRun(FilterGlobals& globals) {
    destroyStack(globals);
    unloadModules(globals);
}

// Only records the wish: DoStart opens the dialog and then clears the flag, so a start without a
// new parameters call runs without it.
void DoParameters(CallContext& context) { context.globals->showDialog = true; }

void DoPrepare(CallContext& context) {
    FilterGlobals& globals = *context.globals;
    FilterRecord& record = *context.record;
    // Whatever these named belongs to an earlier run that already released it.
    globals.stack = nullptr;
    globals.catalogue = nullptr;
    globals.stackText = nullptr;
    globals.parsePos = 0;
    *context.result = 0;
    // Read before the fields are zeroed below; the 64-bit figure wins when it is positive.
    globals.hostMaxSpace = record.maxSpace64 > 0 ? record.maxSpace64 : record.maxSpace;
    record.bufferSpace = 0;
    record.maxSpace = 0;
    record.maxSpace64 = 0;
}

void DoStart(CallContext& context) {
    FilterGlobals& globals = *context.globals;
    FilterRecord& record = *context.record;
    // Both refusals come before anything is allocated, so they return without discardRun.
    if (record.imageMode == kModeGreyScale) {
        *context.result = kResultUnsupportedMode;
        return;
    }
    if (record.imageSize.h <= kNarrowestImage) {
        ui::messageBox(nullptr,
                       "The current image is too small for Kivo to process. Please enlarge the image canvas size",
                       "Error", ui::kButtonsOk);
        *context.result = kResultCancelled;
        return;
    }
    globals.catalogue = new EffectCatalogue;
    // May set the count and text that the restore below works from, so it must come first.
    readDataFile(globals);
    loadModules(globals);
    globals.stack = new EffectStack;
    if (globals.catalogueCount > 0 && globals.stackCount != 0) {
        if (int16_t error = restoreStack(globals, record)) {
            *context.result = error;
            discardRun(globals);
            return;
        }
    }
    globals.stackCount = static_cast<uint32_t>(globals.stack->effects.size());
    *context.result = 0;

    if (globals.showDialog) {
        runMainDialog(context);
        globals.showDialog = false;
    }
    if (*context.result == 0) {
        requestFinalPass(record);
        *context.result = record.advanceState();
        // An abort replaces even an error from advanceState.
        if (record.abortProc && record.abortProc()) *context.result = kResultCancelled;
        if (*context.result == 0) runImagePass(context);
        if (*context.result == 0) return;  // the Stack, catalogue and modules stay for finish
    }
    discardRun(globals);
}

// Empty rectangles ask the host for no further pass, since DoStart has already done the image
// work.
void DoContinue(CallContext& context) {
    FilterRecord& record = *context.record;
    record.inRect = record.outRect = record.maskRect = Rect16{0, 0, 0, 0};
}

void DoFinish(CallContext& context) {
    FilterGlobals& globals = *context.globals;
    // The text must be current before writeDataFile puts it in the file, and is freed only
    // afterwards.
    saveStackText(globals, true);
    writeDataFile(globals);
    delete globals.stackText;
    globals.stackText = nullptr;
    unloadModules(globals);
}

}  // namespace kivo::filter
