// Load Stack and Save Stack of the stack window: the file dialogs, the
// panels and lists around the file steps, and a box when a file cannot be
// read or written.
#pragma once

#include "kivo/ui/FileDialog.h"

namespace kivo::filter {

// What both file dialogs offer: Stack files in Data beside the filter.
ui::FileDialogRequest stackFileRequest();

void loadStackFromFile();
void saveStackToFile();

}  // namespace kivo::filter
