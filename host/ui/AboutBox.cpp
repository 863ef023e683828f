/*
 * Runs the about box as a modal dialog and reports a failure to open it. The dialog procedure
 * centres the box when it starts, then ends it on a left click or on Esc; other messages go back
 * unhandled.
 */
#include "ui/AboutBox.h"

#include "state/FilterLibrary.h"
#include "kivo/ui/Dialog.h"
#include "kivo/ui/Messages.h"
#include "kivo/ui/Placement.h"
#include "resources/ResourceIds.h"
#include "ui/MainDialog.h"

namespace kivo::filter {

namespace {

intptr_t aboutBoxProcedure(ui::WindowHandle box, uint32_t message, ui::WParam wParam, ui::LParam) {
    switch (message) {
    case ui::kMessageInitDialog:
        ui::centreOverParent(box);
        return 1;
    case ui::kMessageLeftButtonDown:
        ui::endDialog(box, 1);
        return 1;
    case ui::kMessageCommand:  // Esc
        if (ui::lowWord(wParam) == ui::kIdCancel) ui::endDialog(box, 2);
        return 1;
    default:
        return 0;
    }
}

}  // namespace

void showAboutBox(ui::WindowHandle owner) {
    // The procedure ends the box with 1 or 2, so -1 can only mean that it did not open.
    if (ui::dialogBox(thisLibrary(), kAboutBoxId, owner, aboutBoxProcedure, 0) == -1) showErrorBox(ui::lastError());
}

}  // namespace kivo::filter
