// The steps a user takes to apply a Stack file in the filter's dialog: Load
// Stack in the stack window, the file chosen in its file dialog, a look at
// the Current Stack list, then OK. Built as steps, not as a script's text:
// nothing in a path or a name needs quoting.
#pragma once

#include <string>
#include <vector>

#include "script/Script.h"

namespace kivo::hostkit::script {

// Control ids of the filter's windows that these steps use.
inline constexpr int32_t kLoadStackButton = 1084;
inline constexpr int32_t kCurrentStackList = 1073;

// names: the effects the file holds, in order, as the list is to show them.
Script stackLoadingScript(const std::string& stackFile, const std::vector<std::string>& names);

}  // namespace kivo::hostkit::script
