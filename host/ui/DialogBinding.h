// The process-wide state of the filter's dialogs: one main dialog at a time,
// the stack window beside it, the run they serve, and what the preview, the
// mouse and a drag in the Current Stack list keep between messages.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "state/FilterGlobals.h"
#include "kivo/framework/Effect.h"
#include "kivo/ui/Mouse.h"
#include "kivo/ui/Window.h"
#include "ui/StackHistory.h"

namespace kivo::filter {

// The before view: the unprocessed picture while a key or the right button
// is held, with the processed one kept aside.
struct BeforeView {
    bool shown = false;
    bool viewChanged = false;  // zoomed or dragged while shown
    bool refreshDue = false;   // the refresh timer fell due while shown
    std::vector<uint8_t> processed;
};

// A control of the main dialog that follows its growth: its rectangle at
// the dialog's smallest size and the edges it keeps (ui::Anchor).
struct AnchoredControl {
    ui::WindowHandle control;
    ui::Rect base;
    uint32_t anchors;
};

struct DialogBinding {
    ui::WindowHandle mainDialog = nullptr;
    ui::WindowHandle stackWindow = nullptr;  // null while closed
    CallContext* run = nullptr;
    ui::Rect previewFrame;  // control 1003, in the main dialog's client coordinates
    std::vector<AnchoredControl> anchored;
    ui::Size growth;  // how far the main dialog is larger than its smallest size
    ui::Rect dialogRect;  // where the main dialog stood at its last change of size, on the screen
    bool erasePending = false;
    int16_t lastMouseX = 0, lastMouseY = 0;
    int32_t heightLimit = 0;  // the main dialog stays strictly shorter than this
    ui::CursorHandle openHand = nullptr;    // over the preview
    ui::CursorHandle closedHand = nullptr;  // while dragging it
    // The host's buffers: the whole image, and the preview the size of previewBox.
    PixelMap image{}, preview{};
    PixelMask imageMask{}, previewMask{};
    // A drag in Current Stack: the item it started from, and whether it moved.
    int32_t dragFrom = -1;
    bool dragMoved = false;
    StackHistory history;
    BeforeView before;
};

DialogBinding& dialogBinding();

// The run the open dialog serves.
FilterGlobals& dialogGlobals();
FilterRecord& dialogRecord();

// The Stack's effects; effectAt answers null outside the Stack.
std::vector<Effect*>& stackEffects();
int32_t stackSize();
Effect* effectAt(int32_t index);

// Panel window to its effect, for the panel procedure.
std::map<ui::WindowHandle, Effect*>& panelMap();

// A message box owned by owner; the other window of the pair is disabled
// while it is up, so that no Stack edit can start from there.
int messageBoxBeside(ui::WindowHandle owner, ui::WindowHandle other, const std::string& text,
                     const std::string& caption, unsigned style);

}  // namespace kivo::filter
