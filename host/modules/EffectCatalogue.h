// The effect catalogue: every effect name the loaded modules registered, with
// its factory and the module that registered it. Filled at every start from
// the modules in KivoPlgs beside the filter, destroyed with the modules at the
// end of the run.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "state/FilterGlobals.h"
#include "kivo/framework/Effect.h"
#include "kivo/system/Library.h"

namespace kivo::filter {

struct CatalogueEntry {
    EffectFactory factory;
    system::LibraryHandle module;
};

// Names in plain byte order, unique.
struct EffectCatalogue {
    std::map<std::string, CatalogueEntry> entries;
};

// The libraries that registered at least one effect this run, in load order.
std::vector<system::LibraryHandle>& moduleList();

// Fills globals.catalogue from every module file of the modules folder.
void loadModules(FilterGlobals& globals);
void loadModule(FilterGlobals& globals, const std::string& folder, const std::string& fileName);

// The entry of a name, or null.
const CatalogueEntry* lookUp(const EffectCatalogue* catalogue, const std::string& name);

// Destroys the catalogue, then releases every module in load order. Every
// Effect must already be destroyed: its code lives in its module.
void unloadModules(FilterGlobals& globals);

}  // namespace kivo::filter
