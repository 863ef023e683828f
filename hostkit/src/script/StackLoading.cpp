/*
 * Builds the steps for ScriptRunner directly, each with a readable source text for its failure
 * message.
 */
#include "script/StackLoading.h"

#include "kivo/ui/Messages.h"

namespace kivo::hostkit::script {

namespace {

Step step(Action action, std::string source) {
    Step made;
    made.action = action;
    made.source = std::move(source);
    return made;
}

Step click(int32_t id) {
    Step made = step(Action::click, "click " + std::to_string(id));
    made.control.id = id;
    return made;
}

// An empty caption selects the dialog being driven, shown as "main" in messages.
Step window(const std::string& caption) {
    Step made = step(Action::window, "window " + (caption.empty() ? std::string("main") : caption));
    made.text = caption;
    return made;
}

}  // namespace

Script stackLoadingScript(const std::string& stackFile, const std::vector<std::string>& names) {
    Step file = step(Action::file, "file (the Stack file)");
    file.text = stackFile;
    Step expect = step(Action::expectList, "expect list " + std::to_string(kCurrentStackList) + " (the Stack's effects)");
    expect.control.id = kCurrentStackList;
    expect.items = names;
    // The file answer precedes the click because the file dialog opens during that click. The
    // empty window step then returns to the main dialog for OK.
    return {window("stack"), file, click(kLoadStackButton), expect, window(""), click(ui::kIdOk)};
}

}  // namespace kivo::hostkit::script
