// One-shot timers per window and id, on a clock that can be replaced.
//
// A timer fires once: its window receives the timer message with the id,
// and the timer is gone. Setting a timer that exists restarts it. The clock
// is a manual one by default (it moves only when advanced, for tests and the
// scripted mode); the GTK view installs the real one.
#pragma once

#include <cstdint>
#include <functional>

#include "kivo/ui/Window.h"

namespace kivo::ui {

KIVO_UI_API void setTimer(WindowHandle window, uintptr_t id, uint32_t milliseconds);
KIVO_UI_API void killTimer(WindowHandle window, uintptr_t id);

// Milliseconds on the current clock.
KIVO_UI_API int64_t clockNow();
// Installs a clock answering milliseconds; an empty one restores the manual clock.
using Clock = std::function<int64_t()>;
KIVO_UI_API void setClock(Clock clock);

// When the next timer is due (clock milliseconds), or -1 when none is set.
KIVO_UI_API int64_t nextTimerDue();
// Fires, in order of their due times, every timer due by now.
KIVO_UI_API void fireDueTimers();

}  // namespace kivo::ui
