#include "ui/Dialogs.h"

#include "ui/AboutBox.h"

namespace kivo::filter {

void runAboutBox() { showAboutBox(hostOwnerWindow()); }

}  // namespace kivo::filter
