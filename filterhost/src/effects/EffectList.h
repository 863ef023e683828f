// The effects listing: every effect of the modules beside the filter, from
// the description each module carries in its resource table (no effect is
// made): its module, each parameter in settings order with its codec,
// default, meaning and range, and its default settings text.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "modules/ModuleCatalogue.h"

namespace kivo::filterhost {

// The filter area the default settings are given for where a default is a
// share of it, as the panel viewer's.
inline constexpr int32_t kListingWidth = 800;
inline constexpr int32_t kListingHeight = 600;

// The listing of the catalogue's modules, by file name, each module's
// effects in its own order. Modules that describe no effect are named in
// problems.
std::string listEffects(const hostkit::ModuleCatalogue& catalogue, std::vector<std::string>& problems);

}  // namespace kivo::filterhost
