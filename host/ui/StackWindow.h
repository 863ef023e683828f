// The stack window: the tool window beside the main dialog that lists every
// available effect and the Stack, adds, inserts, removes, reorders (by
// dragging in Current Stack), clears, loads and saves Stacks. Every edit
// keeps the Stack, the panels and Current Stack in step and restarts the
// preview's refresh timer. Its caption is the Stack's name.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include "kivo/ui/Window.h"

namespace kivo::filter {

// Placeholder item at the end of Current Stack while a drag is under way:
// it stands for the place after the last effect.
inline constexpr const char* kDragPlaceholder = "                               .";

// Opens the window owned by the main dialog, right of it; closing forgets it.
void openStackWindow(ui::WindowHandle mainDialog);
void closeStackWindow();

// The lists while the window is open, else null (every list operation on
// null does nothing).
ui::WindowHandle availableEffectsList();
ui::WindowHandle currentStackList();

void fillStackLists();
// Current Stack receives the Stack's names in order.
void listStackEffects();
void clearStackWindowSelections();
// Replaces the Stack as Load Stack does: the panels and Current Stack go,
// replace() builds the new Stack (a non-zero answer ends the run with it),
// then the lists, the panels (in selected-only mode the first effect's with
// showFirst, else the selected one's as far as the Stack reaches) and the
// caption follow, and the preview refreshes.
void showReplacedStack(const std::function<int16_t()>& replace, bool showFirst);

// The edits: the effect chosen in Available Effects at the end, or before
// Current Stack item `before`; the selected Current Stack item removed; the
// whole Stack emptied.
void addChosenEffect(std::optional<int32_t> before, bool clearStackSelection);
void removeChosenEffect();
void clearStack();

}  // namespace kivo::filter
