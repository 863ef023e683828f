// The interactive view: the windowing layer shown in real GTK windows.
#pragma once

namespace kivo::hostapp {

// Starts the GTK view once; false when there is no display.
bool enableInteractiveView();

// How many modal dialogs the interactive view has run so far.
int interactiveDialogsRun();

}  // namespace kivo::hostapp
