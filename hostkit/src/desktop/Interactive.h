// The interactive view: the windowing layer shown in real GTK windows.
#pragma once

namespace kivo::hostkit {

// Starts the GTK view once; false when there is no display.
bool enableInteractiveView();

// Without a session bus there is no settings daemon for the file dialogs to
// store their settings in, and every attempt prints a warning: unless a
// settings backend is chosen already, GSETTINGS_BACKEND becomes "memory".
// enableInteractiveView does this before it starts the view.
void chooseSettingsBackend();

// How many modal dialogs the interactive view has run so far.
int interactiveDialogsRun();

}  // namespace kivo::hostkit
