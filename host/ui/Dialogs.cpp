#include "ui/Dialogs.h"

#include "kivo/ui/MessageBox.h"

namespace kivo::filter {

namespace {

// Until the windowing layer carries the filter's dialog templates, no dialog
// can be created: say so, as for any dialog that fails to open, and leave the
// result as it is.
void reportDialogUnavailable() {
    ui::messageBox(nullptr, "The dialog cannot be created: no windowing layer is available.", "Error",
                   ui::kButtonsOk | ui::kIconError);
}

}  // namespace

void runAboutBox() { reportDialogUnavailable(); }

}  // namespace kivo::filter
