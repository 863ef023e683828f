// The open and save file dialogs.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "kivo/ui/Window.h"

namespace kivo::ui {

struct FileFilter {
    std::string description;  // "Stack Files (*.stk)"
    std::string pattern;      // "*.stk"; several separated by ";"; matched ignoring case
};

enum class FileDialogKind { open, save };

struct FileDialogRequest {
    FileDialogKind kind = FileDialogKind::open;
    WindowHandle owner = nullptr;
    std::string title;
    std::vector<FileFilter> filters;
    std::string initialFolder;
    std::string defaultExtension;  // added to a name without one, e.g. "stk"
    bool overwritePrompt = false;  // save: ask before replacing an existing file
    bool createPrompt = false;     // open and save: ask before naming a file that does not exist
    bool fileMustExist = false;    // open: refuse a file that does not exist
};

// Shows the dialog with its owner disabled; answers the chosen path, or
// nothing when the user cancels. The prompts are message boxes; answering
// No to one shows the dialog again.
KIVO_UI_API std::optional<std::string> getOpenFileName(const FileDialogRequest& request);
KIVO_UI_API std::optional<std::string> getSaveFileName(const FileDialogRequest& request);

// Who picks the file: the GTK view's chooser, or the automation's answers.
// Answers the path chosen or nothing for cancel. Returns the previous one.
using FileChooser = std::optional<std::string> (*)(const FileDialogRequest& request);
KIVO_UI_API FileChooser setFileChooser(FileChooser chooser);

}  // namespace kivo::ui
