// filterhost effects [--plugin FILE.8bf]: every effect of the modules beside
// the filter, from the description each module carries in its resource
// table (no effect is made): its module, each parameter in settings order
// with its codec, default, meaning and range, and its default settings text.
//
// Without --plugin the filter is the one the build lays out beside the
// program (../plugin/KivoStack.8bf).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kivo::filterhost {

inline constexpr const char* kEffectsCommand = "effects";

// The filter area the default settings are given for where a default is a
// share of it, as the panel viewer's.
inline constexpr int32_t kListingWidth = 800;
inline constexpr int32_t kListingHeight = 600;

// The listing of the modules (*.plug) of folder, by file name, each module's
// effects in its own order. Modules that cannot be loaded or describe no
// effect are described in problems. Throws std::runtime_error when the
// folder cannot be searched.
std::string listEffects(const std::string& folder, std::vector<std::string>& problems);

// Runs the command line whose first argument is kEffectsCommand; answers
// the exit status.
int effectListMain(int argc, char** argv);

}  // namespace kivo::filterhost
