// Messages of filterhost to its user, on standard error.
#pragma once

#include <cstdio>
#include <string>

#include "progress/Progress.h"

namespace kivo::filterhost {

using hostkit::clearProgress;


// "filterhost: message", after erasing a progress bar.
inline void say(const std::string& message) {
    clearProgress();
    std::fprintf(stderr, "filterhost: %s\n", message.c_str());
}

}  // namespace kivo::filterhost
