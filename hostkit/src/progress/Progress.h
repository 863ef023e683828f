// The filter's progress reports as a bar on standard error, drawn only when
// standard error is a terminal (never into a log or a pipe), in a window of
// its own in the interactive mode, or handed to an editor's own progress bar.
#pragma once

#include <cstdint>
#include <functional>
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
// Hands the percentages of the runs after this to receiver, each change
// once, instead of drawing a bar (an empty receiver draws bars again).
void reportProgressTo(std::function<void(int percent)> receiver);

}  // namespace kivo::hostkit
