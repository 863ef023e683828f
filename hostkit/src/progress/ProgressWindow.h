// The progress of a run in a window of its own, for the interactive mode: a
// small dialog captioned with the input's file name, a bar with the
// percentage and a Cancel button, shown once the filter first reports
// progress and gone at the end of the run. Cancel, Esc and the close box
// make the host's abort test answer true.
#pragma once

#include <cstdint>
#include <string>

namespace kivo::hostkit {

void openProgressWindow(const std::string& label);
// Draws percent (0..100) and lets the view show it.
void showProgressWindow(int percent);
void closeProgressWindow();

// Lets the view deliver the user's input to a window that is up; answers
// whether the run opened last was cancelled in its window.
bool progressWindowCancelled();

// The window's caption for an input: "Applying the Stack to NAME", the file
// name shortened in the middle to at most maxNameLength characters.
std::string progressCaption(const std::string& input, size_t maxNameLength);

}  // namespace kivo::hostkit
