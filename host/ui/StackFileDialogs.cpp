#include "ui/StackFileDialogs.h"

#include <optional>
#include <string>

#include "state/FilterLibrary.h"
#include "kivo/ui/Controls.h"
#include "kivo/ui/FileDialog.h"
#include "kivo/ui/MessageBox.h"
#include "kivo/stacktext/StackText.h"
#include "persistence/StackFile.h"
#include "ui/DialogBinding.h"
#include "ui/EffectPanels.h"
#include "ui/MainDialog.h"
#include "ui/StackWindow.h"

namespace kivo::filter {

namespace {

// A file dialog owned by the stack window, with the main dialog disabled
// while it is up; the stack window is active again afterwards.
std::optional<std::string> askForFile(const ui::FileDialogRequest& request) {
    const DialogBinding& binding = dialogBinding();
    const bool wasDisabled = ui::enableWindow(binding.mainDialog, false);
    std::optional<std::string> path = request.kind == ui::FileDialogKind::open ? ui::getOpenFileName(request)
                                                                               : ui::getSaveFileName(request);
    if (!wasDisabled) ui::enableWindow(binding.mainDialog, true);
    ui::setActiveWindow(binding.stackWindow);
    return path;
}

void reportFileError(const std::string& text) {
    const DialogBinding& binding = dialogBinding();
    messageBoxBeside(binding.stackWindow, binding.mainDialog, text, "Kivo: error", ui::kButtonsOk);
}

// What both file dialogs offer: Stack files in Data beside the filter.
ui::FileDialogRequest stackFileRequest(ui::FileDialogKind kind) {
    ui::FileDialogRequest request;
    request.kind = kind;
    request.owner = dialogBinding().stackWindow;
    request.filters = {{"Kivo Stack Files", "*.STK"}};
    request.initialFolder = filterFolder() + "/" + stacktext::kDataFolderName;
    return request;
}

}  // namespace

void loadStackFromFile() {
    ui::FileDialogRequest request = stackFileRequest(ui::FileDialogKind::open);
    request.fileMustExist = true;
    const std::optional<std::string> path = askForFile(request);
    if (!path) return;
    // The file is read whole before anything changes, so that a file that
    // cannot be read leaves the Stack as it was.
    const std::optional<std::string> content = readStackFileContent(*path);
    if (!content) {
        reportFileError("cannot open Stack file " + *path);
        return;
    }
    showReplacedStack([&] { return replaceStack(dialogGlobals(), dialogRecord(), *content, *path); }, true);
}

void saveStackToFile() {
    if (stackSize() == 0) return;
    ui::FileDialogRequest request = stackFileRequest(ui::FileDialogKind::save);
    request.overwritePrompt = true;
    request.createPrompt = true;
    // Offered as the chooser's default; the name written follows the Stack
    // file rule (".stk" appended unless the name holds it).
    request.defaultExtension = "stk";
    const std::optional<std::string> path = askForFile(request);
    if (!path) return;
    if (!saveStackFile(dialogGlobals(), *path)) reportFileError("cannot save to Stack file " + withStackExtension(*path));
}

}  // namespace kivo::filter
