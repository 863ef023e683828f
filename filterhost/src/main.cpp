// filterhost: the host program that stands in for an image editor.
#include <cstdio>
#include <exception>
#include <string>
#include <variant>
#include <vector>

#include "cli/Arguments.h"
#include "cli/Commands.h"
#include "cli/ExitStatus.h"
#include "cli/Say.h"
#include "panel/PanelViewer.h"

#ifndef KIVO_VERSION
// Used when the build defines no version of its own; a definition from outside must be a string
// literal too, because runCommand prints it with %s.
#define KIVO_VERSION "unknown"
#endif

namespace kivo::filterhost {
namespace {

int runCommand(const Command& command) {
    if (auto* help = std::get_if<HelpCommand>(&command)) {
        if (help->version)
            std::printf("filterhost %s\n", KIVO_VERSION);
        else
            std::fputs(usage(help->topic).c_str(), stdout);
        return kExitSuccess;
    }
    if (auto* run = std::get_if<RunCommand>(&command)) return runFilters(*run);
    if (auto* about = std::get_if<AboutCommand>(&command)) return showAboutBox(*about);
    if (auto* panel = std::get_if<PanelCommand>(&command)) return showPanel(panel->plugin, panel->effect, panel->png);
    if (auto* effects = std::get_if<EffectsCommand>(&command)) return listModuleEffects(*effects);
    // What is left must be a ListCommand: std::get throws on any other alternative, so a command
    // type added without its own branch above would end in main as an internal error.
    return listFilterFolder(std::get<ListCommand>(command));
}

}  // namespace
}  // namespace kivo::filterhost

int main(int argc, char** argv) {
    using namespace kivo::filterhost;
    try {
        // Skips argv[0], so the command word is the first element. Parsing and running share the
        // try block, so a UsageError that escapes a running command also ends as bad arguments.
        return runCommand(parseArguments(std::vector<std::string>(argv + 1, argv + argc)));
    } catch (const UsageError& error) {
        say(error.what());
        std::fputs("run 'filterhost --help' for the usage\n", stderr);
        return kExitBadArguments;
    } catch (const std::exception& error) {
        say(std::string("internal error: ") + error.what());
        return kExitInternalError;
    }
}
