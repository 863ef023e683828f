// The progress of a run in a window of its own, for the interactive mode:
// a small frame window with the input's name and a bar, shown once the
// filter first reports progress and gone at the end of the run.
#pragma once

#include <cstdint>
#include <string>

namespace kivo::hostkit {

void openProgressWindow(const std::string& label);
// Draws percent (0..100) and lets the view show it.
void showProgressWindow(int percent);
void closeProgressWindow();

}  // namespace kivo::hostkit
