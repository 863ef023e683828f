// The filter's progress reports as a bar on standard error, drawn only when
// standard error is a terminal (never into a log or a pipe), or in a window
// of its own in the interactive mode.
#pragma once

#include <cstdint>
#include <string>

namespace kivo::hostkit {

// Starts a bar for one run, labelled with the input's name.
void beginProgress(const std::string& label);
// The filter record's progressProc: done of total units.
void reportProgress(int32_t done, int32_t total);
// Erases the bar before other output; the next report draws it again.
void clearProgress();
void endProgress();
// Shows the bars of the runs after this in a window (progress/ProgressWindow.h).
void useProgressWindow(bool inWindow);

}  // namespace kivo::hostkit
