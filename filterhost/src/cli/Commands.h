// The commands of filterhost, each answering its exit status (cli/ExitStatus.h).
#pragma once

#include <optional>

#include "cli/Arguments.h"
#include "run/Plugin.h"

namespace kivo::filterhost {

using hostkit::FilterLibrary;


int runFilters(const RunCommand& command);
int listFilterFolder(const ListCommand& command);
int showAboutBox(const AboutCommand& command);
int listModuleEffects(const EffectsCommand& command);

// Loads the filter library at path into library; false after saying why it cannot.
bool loadFilterLibrary(const std::string& path, std::optional<FilterLibrary>& library);


}  // namespace kivo::filterhost
