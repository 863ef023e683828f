// The host program's version information, found by the filter through
// dlopen(nullptr) in the program's resource table (the program is linked
// with its symbols exported).
#include "kivo/resources/Resources.h"

#ifndef KIVO_VERSION
#define KIVO_VERSION "unknown"
#endif

namespace {

const VersionString kVersionStrings[] = {
    {"InternalName", "filterhost"},
    {"OriginalFilename", "filterhost"},
    {"FileDescription", "Kivo.Stack host program: runs filter plug-ins on image files"},
    {"ProductName", "Kivo.Stack"},
    {"FileVersion", KIVO_VERSION},
    {"ProductVersion", KIVO_VERSION},
};

const VersionInfo kVersionInfo = {sizeof kVersionStrings / sizeof kVersionStrings[0], kVersionStrings};

const ResourceEntry kResources[] = {
    {kivo::resources::kTypeVersion, kivo::resources::kVersionInfoId, &kVersionInfo},
};

}  // namespace

KIVO_RESOURCE_TABLE = {sizeof kResources / sizeof kResources[0], kResources};
