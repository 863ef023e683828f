// The user's cancel: Ctrl-C (SIGINT), or Cancel in the progress window
// (progress/ProgressWindow.h), makes the host's abort check answer true. The handler is one-shot, so a second Ctrl-C ends a filter that never
// looks at the abort check.
#pragma once

#include <cstdint>

namespace kivo::hostkit {

void installInterruptHandler();
bool interrupted();
// Sets or clears the flag (tests; a signal sets it too).
void setInterrupted(bool value);

// The filter record's abortProc: a Ctrl-C, or a cancel in the progress window.
uint8_t hostAbortProc();

}  // namespace kivo::hostkit
