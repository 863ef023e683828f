/*
 * Turns the module files into a map from effect name to factory, and undoes it at the end of the
 * run. loadModules hands each file to loadModule, which adds entries to globals.catalogue and
 * keeps the library handle in the shared moduleList; unloadModules empties both. The caller must
 * create the catalogue before loading, and the libraries must stay loaded as long as the factories
 * are in use.
 */
#include "modules/EffectCatalogue.h"

#include <algorithm>

#include "state/FilterLibrary.h"
#include "kivo/resources/DescriptionCheck.h"
#include "kivo/system/FileSearch.h"
#include "kivo/ui/MessageBox.h"

namespace kivo::filter {

std::vector<system::LibraryHandle>& moduleList() {
    static std::vector<system::LibraryHandle> modules;
    return modules;
}

void loadModules(FilterGlobals& globals) {
    // Clearing releases nothing, so the handles of an earlier run must already have gone through
    // unloadModules.
    moduleList().clear();
    globals.catalogueCount = 0;
    const std::string folder = filterFolder() + "/" + kModulesFolderName;
    auto files = system::findFiles(folder, kModulePattern);
    if (!files || files->empty()) {
        ui::messageBox(nullptr, "Failed to load any Kivo Plugins", "Kivo Error", ui::kButtonsOk);
        return;
    }
    for (const std::string& file : *files) loadModule(globals, folder, file);
}

void loadModule(FilterGlobals& globals, const std::string& folder, const std::string& fileName) {
    system::LibraryHandle library = system::loadLibrary(folder + "/" + fileName);
    if (!library) return;
    auto addPlugins = reinterpret_cast<AddPluginsProc>(system::findExport(library, kAddPluginsExport));
    if (!addPlugins) {
        ui::messageBox(nullptr, "Failed to Load Plugin", "Failed to Load Plugin", ui::kButtonsOk);
        system::releaseLibrary(library);
        return;
    }
    // A damaged description would crash the effect's listing or panel: the
    // effect is left out, and a table that reaches outside the module leaves
    // all of it out.
    const resources::EffectDescriptions descriptions = resources::effectDescriptions(library);
    const PluginList* list = nullptr;
    // A module with a bad table is not asked for its plugins; the count of 0 leads it to the
    // release below.
    int32_t count = descriptions.tableProblem.empty() ? addPlugins(&list) : 0;
    if (!descriptions.tableProblem.empty()) {
        ui::messageBox(nullptr, fileName + ": " + descriptions.tableProblem + "; the module is left out", "Kivo Error",
                       ui::kButtonsOk);
    } else {
        for (const resources::DamagedDescription& damaged : descriptions.damaged)
            ui::messageBox(nullptr, fileName + ": a damaged description: " + damaged.problem + "; the effect is left out",
                           "Kivo Error", ui::kButtonsOk);
    }
    // The sign is tested before the cast, since a negative count would become a huge size_t. A
    // count of 5 with 3 entries reads 3.
    if (count > 0 && list) {
        // Read no further than the list actually holds.
        size_t n = std::min(static_cast<size_t>(count), list->size());
        // A name registered twice keeps the later factory.
        for (size_t i = 0; i < n; ++i)
            if (!descriptions.damage((*list)[i].name))
                globals.catalogue->entries[(*list)[i].name] = {(*list)[i].factory, library};
        moduleList().push_back(library);
    } else {
        system::releaseLibrary(library);
    }
    // Taken from the map, so a repeated name counts once.
    globals.catalogueCount = static_cast<uint32_t>(globals.catalogue->entries.size());
}

// The pointer stays good while its entry is in the map, as adding others does not move it;
// unloadModules ends it.
const CatalogueEntry* lookUp(const EffectCatalogue* catalogue, const std::string& name) {
    if (!catalogue) return nullptr;
    auto found = catalogue->entries.find(name);
    return found == catalogue->entries.end() ? nullptr : &found->second;
}

void unloadModules(FilterGlobals& globals) {
    delete globals.catalogue;
    globals.catalogue = nullptr;
    for (system::LibraryHandle module : moduleList()) system::releaseLibrary(module);
    moduleList().clear();
}

}  // namespace kivo::filter
