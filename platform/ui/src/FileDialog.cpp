// The open and save file dialogs: the chooser picks a path, the dialog adds
// the default extension and asks its prompts.
#include "kivo/ui/FileDialog.h"

#include <sys/stat.h>

#include "Core.h"

namespace kivo::ui {

namespace {

// One chooser for the whole process, null until setFileChooser installs one.
FileChooser& currentChooser() {
    static FileChooser chooser = nullptr;
    return chooser;
}

// The automation's next queued answer, else the chooser's; cancel when
// there is neither.
std::optional<std::string> choose(const FileDialogRequest& request) {
    auto& answers = core().fileDialogAnswers;
    if (!answers.empty()) {
        // An empty optional in the queue is an answer too: it cancels the dialog and does not fall
        // through to the chooser.
        std::optional<std::string> answer = answers.front();
        answers.pop_front();
        return answer;
    }
    FileChooser chooser = currentChooser();
    return chooser ? chooser(request) : std::nullopt;
}

// Only regular files count, after following links; a directory, or a path that stat cannot reach,
// is treated as not existing.
bool fileExists(const std::string& path) {
    struct stat status{};
    return stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

std::string withDefaultExtension(const std::string& path, const std::string& extension) {
    size_t slash = path.rfind('/');
    size_t dot = path.rfind('.');
    // The dot must stand in the last path component: "/a.b/file" with "txt" becomes
    // "/a.b/file.txt", while "file." and ".file" count as having an extension and stay as they
    // are.
    bool hasExtension = dot != std::string::npos && (slash == std::string::npos || dot > slash);
    return hasExtension || extension.empty() ? path : path + "." + extension;
}

// Whether the chosen path stands, asking the request's prompts.
bool acceptChoice(const FileDialogRequest& request, const std::string& path) {
    bool exists = fileExists(path);
    const std::string& caption = request.title.empty() ? (request.kind == FileDialogKind::save ? "Save As" : "Open")
                                                       : request.title;
    // The second button, No, is the default, so a box answered by default does not approve
    // replacing the file.
    if (request.kind == FileDialogKind::save && request.overwritePrompt && exists)
        return messageBox(request.owner, path + " already exists.\nDo you want to replace it?", caption,
                          kButtonsYesNo | kIconWarning | kDefaultButton2) == kAnswerYes;
    // Asked for either kind of dialog and ahead of the fileMustExist test, so with both set a Yes
    // accepts a missing file.
    if (request.createPrompt && !exists)
        return messageBox(request.owner, path + "\nThis file does not exist.\nDo you want to create it?", caption,
                          kButtonsYesNo | kIconQuestion) == kAnswerYes;
    if (request.kind == FileDialogKind::open && request.fileMustExist && !exists) {
        messageBox(request.owner, path + "\nFile not found.\nCheck the file name and try again.", caption,
                   kButtonsOk | kIconWarning);
        return false;
    }
    return true;
}

// Takes the request by value, because the kind is overwritten to match the function called. It is
// logged once per dialog, however often the choice is repeated.
std::optional<std::string> runFileDialog(FileDialogRequest request, FileDialogKind kind) {
    request.kind = kind;
    core().fileDialogLog.push_back(request);
    Window* disabledOwner = disableOwnerFor(request.owner);
    std::optional<std::string> chosen;
    // A refused path goes back to choose(), which uses up a further queued answer or asks the
    // chooser again; the loop ends on a cancel or an accepted path. The extension is added before
    // the check, so the prompts concern the path that is returned.
    while (true) {
        chosen = choose(request);
        if (!chosen) break;
        *chosen = withDefaultExtension(*chosen, request.defaultExtension);
        if (acceptChoice(request, *chosen)) break;
    }
    // Both ways out of the loop pass here, so the owner is enabled again after a cancel as well.
    enableOwnerAfter(disabledOwner);
    return chosen;
}

}  // namespace

std::optional<std::string> getOpenFileName(const FileDialogRequest& request) {
    return runFileDialog(request, FileDialogKind::open);
}

std::optional<std::string> getSaveFileName(const FileDialogRequest& request) {
    return runFileDialog(request, FileDialogKind::save);
}

// Returns the old chooser so that the caller can put it back. With a null chooser a dialog cancels
// unless an answer is queued.
FileChooser setFileChooser(FileChooser chooser) {
    FileChooser previous = currentChooser();
    currentChooser() = chooser;
    return previous;
}

// Answers are used in the order they were queued; an empty optional stands for cancelling.
void automation::answerNextFileDialog(std::optional<std::string> path) {
    core().fileDialogAnswers.push_back(std::move(path));
}

const std::vector<FileDialogRequest>& automation::shownFileDialogs() { return core().fileDialogLog; }

}  // namespace kivo::ui
