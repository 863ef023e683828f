// The main dialog ("Kivo.Pro 3"): the preview with its zoom controls, the
// "Selected Effect" combo, the menu, and the effect panels below. What the
// panels and the stack window use of it.
#pragma once

#include <cstdint>

#include "kivo/ui/Window.h"

namespace kivo::filter {

// Timer 0 of the main dialog recomputes the preview, 400 ms after the last change.
inline constexpr uintptr_t kRefreshTimer = 0;
inline constexpr uint32_t kRefreshDelay = 400;
void restartRefreshTimer(ui::WindowHandle window, uint32_t milliseconds);

// The zoom buttons' states and the zoom percentage.
void updateZoomButtons();
void showZoomText();

// The combo: the Stack's names (or "---Empty Stack---"); syncEffectCombo
// refills it and selects selectedIndex, in selected-only mode only.
ui::WindowHandle effectCombo();
void fillEffectCombo();
void syncEffectCombo();
// Shows or hides the combo and its label.
void showEffectChooser(bool show);

void setMainMenuText(int32_t itemId, const char* text);
// Effects > Hide/Show The Stack Window: closes or opens the stack window,
// the item's text following.
void toggleStackWindow();

// Ends the dialog and the run with result, as Cancel does: nothing applied.
void endRunWith(int16_t result);

// A box with the system's text for an error code, caption "Error".
void showErrorBox(uint32_t code);

}  // namespace kivo::filter
