// Applying the Stack to an image buffer, and the memory check on OK.
#pragma once

#include <string>
#include <vector>

#include "state/FilterGlobals.h"
#include "kivo/framework/Effect.h"
#include "kivo/system/PhysicalMemory.h"
#include "kivo/ui/Window.h"

namespace kivo::filter {

// Runs every effect in order on map, in place; answers 0 or the first
// non-zero result (the remaining effects are not run).
int16_t applyStack(FilterRecord* record, PixelMap& map, const std::vector<Effect*>& effects);

// The bytes a Stack of these effect names needs for a W × H image of P planes.
uint64_t estimateStackMemory(const std::vector<std::string>& effectNames, uint64_t width, uint64_t height,
                             uint64_t planes);

enum class MemoryDecision { apply, cancelRun, stay };

// On OK: estimates the Stack's need and warns when the host or the machine is
// short, letting the user apply, cancel the run, or stay in the dialog.
MemoryDecision checkMemory(const FilterGlobals& globals, const FilterRecord& record, ui::WindowHandle owner,
                           const system::PhysicalMemory& memory);

}  // namespace kivo::filter
