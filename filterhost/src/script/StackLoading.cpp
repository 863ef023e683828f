/*
 * Writes a script as text and has parseScript read it: it names a stack file, clicks the load
 * button, expects the current stack to list the given names in order, then clicks OK in the main
 * window.
 */
#include "script/StackLoading.h"

#include <variant>

#include "kivo/ui/Messages.h"
#include "script/ScriptParser.h"

namespace kivo::filterhost::script {

Script stackLoadingScript(const std::string& stackFile, const std::vector<std::string>& names) {
    std::string list;
    for (const std::string& name : names) list += " " + quotedWord(name);
    const std::string text = "window stack\n"
                             "file " + quotedWord(stackFile) + "\n" +
                             "click " + std::to_string(kLoadStackButton) + "\n" +
                             "expect list " + std::to_string(kCurrentStackList) + list + "\n" +
                             "window main\n"
                             "click " + std::to_string(ui::kIdOk) + "\n";
    // std::get throws if the parser answers with anything but a Script.
    return std::get<Script>(parseScript(text));
}

}  // namespace kivo::filterhost::script
