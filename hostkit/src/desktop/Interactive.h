// The interactive view: the windowing layer shown in real GTK windows.
#pragma once

namespace kivo::hostkit {

// Starts the GTK view once; false when there is no display.
bool enableInteractiveView();

// How many modal dialogs the interactive view has run so far.
int interactiveDialogsRun();

}  // namespace kivo::hostkit
