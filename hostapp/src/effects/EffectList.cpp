/*
 * Prints a tab-separated table to stdout, one line for each effect in the catalogue. The arguments
 * are read first, then the filter path is settled and checked, then ModuleCatalogue searches for
 * modules; a failure in one of these steps ends the command with an error status. Problems the
 * catalogue reports after a successful search are passed on, and the listing continues.
 */
#include "effects/EffectList.h"

#include <cstdio>
#include <filesystem>
#include <string>

#include "cli/Arguments.h"
#include "cli/ExitStatus.h"
#include "cli/Say.h"
#include "effects/ModuleCatalogue.h"

namespace kivo::hostapp {

namespace {

// The filter area the effects are made for, as the panel viewer's.
constexpr int32_t kFilterWidth = 800;
constexpr int32_t kFilterHeight = 600;

// Starts from the folder of the binary that holds effectListMain, not from the current directory.
std::string defaultFilter() {
    return system::folderOf(system::moduleFileName(reinterpret_cast<const void*>(&effectListMain))) +
           "/../plugin/KivoStack.8bf";
}

// The effect's Stack entry at its defaults, or nothing when it cannot be made.
std::optional<std::string> defaultEntry(const CatalogueEffect& entry) {
    Effect* effect = entry.factory(kFilterWidth, kFilterHeight, 0);
    if (!effect) return std::nullopt;
    // The order matters: the settings are cleared, then saved, then read as text, which is held in
    // a string of its own before destroy ends the effect.
    effect->clearSettings();
    effect->saveSettings();
    std::string text = effect->entryText();
    effect->destroy(1);
    return text;
}

}  // namespace

int effectListMain(int argc, char** argv) {
    std::string plugin;
    // Index 1 is the command word itself.
    for (int i = 2; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--help" || argument == "-h") {
            std::fputs(usage(kEffectsCommand).c_str(), stdout);
            return kExitSuccess;
        }
        if (argument == "--plugin" && i + 1 < argc) {
            plugin = argv[++i];
            continue;
        }
        // A "--plugin" in last place falls through to here.
        say(argument == "--plugin" ? "--plugin needs a value" : "unknown option " + argument);
        std::fputs(usage(kEffectsCommand).c_str(), stderr);
        return kExitBadArguments;
    }
    if (plugin.empty()) plugin = defaultFilter();
    if (!std::filesystem::is_regular_file(plugin)) {
        say(plugin + ": no such filter");
        return kExitPluginError;
    }
    ModuleCatalogue catalogue(plugin);
    if (!catalogue.searched()) {
        say("cannot search the modules folder " + catalogue.folder());
        return kExitPluginError;
    }
    for (const std::string& problem : catalogue.problems()) say(problem);
    std::printf("effect\tmodule\tStack entry at its defaults\n");
    for (const CatalogueEffect& entry : catalogue.effects()) {
        const std::optional<std::string> text = defaultEntry(entry);
        std::printf("%s\t%s\t%s\n", entry.name.c_str(), entry.module.c_str(),
                    text ? text->c_str() : "(the module makes no such effect)");
    }
    return kExitSuccess;
}

}  // namespace kivo::hostapp
