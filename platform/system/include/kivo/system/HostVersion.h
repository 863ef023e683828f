// The version information of the host program this code runs in.
#pragma once

#include <string>

namespace kivo::system {

// The InternalName string of the host program's version information, or ""
// when the program carries none.
std::string hostInternalName();

}  // namespace kivo::system
