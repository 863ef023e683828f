// Load Stack and Save Stack of the stack window: the file dialogs, the
// panels and lists around the file steps, and a box when a file cannot be
// read or written.
#pragma once

namespace kivo::filter {

void loadStackFromFile();
void saveStackToFile();

}  // namespace kivo::filter
